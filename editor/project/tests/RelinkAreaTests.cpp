#include "editor/project/RelinkArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::MediaItem;
using kvr::project::MediaPathDelta;
using kvr::project::RelinkAreaDifferenceText;
using kvr::project::RelinkAreaOutcome;
using kvr::project::RelinkAreaReport;
using kvr::project::RelinkAreaState;
using kvr::project::SummarizeRelinkArea;
using kvr::project::testing::MakeMedia;

constexpr int64_t kSecond = 254'016'000'000;
const MediaPathDelta kDelta{"/Volumes/Old", "/Volumes/Footage"};

std::vector<RelinkAreaOutcome> Outcomes(const std::vector<RelinkAreaState>& states) {
    std::vector<RelinkAreaOutcome> outcomes;
    for (size_t i = 0; i < states.size(); ++i) {
        outcomes.push_back(
            {i + 1, L"Item " + std::to_wstring(i + 1), "/Volumes/Footage/f.mov", states[i], L""});
    }
    return outcomes;
}

TEST(RelinkArea, TitlesAndMessagesFollowTheFirstCaseThatApplies) {
    using S = RelinkAreaState;
    struct Case {
        const char* label;
        std::vector<RelinkAreaState> states;
        bool available;
        std::wstring title;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {"nothing found, volume gone",
         {},
         false,
         L"No other offline media moved with it.",
         L"Anything still offline is stored somewhere else. Link one of those files to bring its own folder "
         L"back."},
        {"volume gone",
         {S::missing, S::missing, S::missing},
         false,
         L"/Volumes/Footage is no longer available, so 3 items were not found.",
         L"Reconnect the drive or share and link one of these files again."},
        {"volume gone, one item",
         {S::missing},
         false,
         L"/Volumes/Footage is no longer available, so 1 item was not found.",
         L"Reconnect the drive or share and link one of these files again."},
        {"none found",
         {S::missing, S::inUse, S::inUse},
         true,
         L"None of the other offline media is in /Volumes/Footage. 1 file is not there. 2 files are already "
         L"linked to "
         L"another item.",
         L"Link those files one at a time, from wherever they are now."},
        {"none found, all kinds",
         {S::missing, S::missing, S::unreadable, S::inUse},
         true,
         L"None of the other offline media is in /Volumes/Footage. 2 files are not there. 1 file could not "
         L"be read. 1 "
         L"file is already linked to another item.",
         L"Link those files one at a time, from wherever they are now."},
        {"one differing",
         {S::differs},
         true,
         L"1 more offline item was found in /Volumes/Footage, and it does not match what the project "
         L"recorded.",
         L"Linking replaces all of them and shortens any clip that no longer fits. Undo puts every one of "
         L"them back "
         L"in one step."},
        {"two matched, one differing, unavailable ignored",
         {S::matched, S::differs, S::matched},
         false,
         L"3 more offline items were found in /Volumes/Footage, and 1 of them does not match what the "
         L"project "
         L"recorded.",
         L"Linking replaces all of them and shortens any clip that no longer fits. Undo puts every one of "
         L"them back "
         L"in one step."},
        {"two differing",
         {S::differs, S::differs},
         true,
         L"2 more offline items were found in /Volumes/Footage, and 2 of them do not match what the project "
         L"recorded.",
         L"Linking replaces all of them and shortens any clip that no longer fits. Undo puts every one of "
         L"them back "
         L"in one step."},
        {"four matched, one missing",
         {S::matched, S::matched, S::missing, S::matched, S::matched},
         true,
         L"Linked 4 more files from /Volumes/Footage.",
         L"1 other item is still offline and was not found there."},
        {"one matched", {S::matched}, true, L"Linked 1 more file from /Volumes/Footage.", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RelinkAreaReport report = SummarizeRelinkArea(Outcomes(c.states), kDelta, c.available);
        EXPECT_EQ(report.title, c.title);
        EXPECT_EQ(report.message, c.message);
        EXPECT_EQ(report.outcomes.size(), c.states.size());
    }
}

TEST(RelinkArea, CountsAndFlagsComeFromTheStates) {
    using S = RelinkAreaState;
    std::vector<RelinkAreaOutcome> outcomes =
        Outcomes({S::matched, S::differs, S::differs, S::inUse, S::unreadable, S::missing, S::missing});
    outcomes.push_back({99, L"Odd", {}, static_cast<RelinkAreaState>(9), L""});
    const RelinkAreaReport report = SummarizeRelinkArea(outcomes, kDelta, true);
    EXPECT_EQ(report.oldRoot, kDelta.oldRoot);
    EXPECT_EQ(report.newRoot, kDelta.newRoot);
    EXPECT_EQ(report.matched, 1);
    EXPECT_EQ(report.differs, 2);
    EXPECT_EQ(report.inUse, 1);
    EXPECT_EQ(report.unreadable, 1);
    EXPECT_EQ(report.missing, 2);
    EXPECT_TRUE(report.canLink);
    EXPECT_TRUE(report.needsConfirmation);
    EXPECT_FALSE(report.destinationUnavailable);
    EXPECT_EQ(report.outcomes.size(), 8u);
    EXPECT_EQ(report.outcomes[7].mediaId, 99u);

    const RelinkAreaReport gone = SummarizeRelinkArea(Outcomes({S::missing}), kDelta, false);
    EXPECT_FALSE(gone.canLink);
    EXPECT_TRUE(gone.destinationUnavailable);
    EXPECT_FALSE(SummarizeRelinkArea(Outcomes({S::matched}), kDelta, false).destinationUnavailable);
}

TEST(RelinkArea, ListingHasOneLinePerOutcome) {
    std::vector<RelinkAreaOutcome> outcomes = {
        {1, L"Interview", "/a", RelinkAreaState::differs, L""},
        {2, L"Wide", "/b", RelinkAreaState::differs, L"It has no audio."},
        {3, L"Close", "/c", RelinkAreaState::matched, L""},
        {4, L"Used", "/d", RelinkAreaState::inUse, L""},
        {5, L"Broken", "/e", RelinkAreaState::unreadable, L""},
        {6, L"Gone", "/f", RelinkAreaState::missing, L""},
        {7, L"Odd", "/g", static_cast<RelinkAreaState>(-1), L""},
    };
    const RelinkAreaReport report = SummarizeRelinkArea(outcomes, kDelta, true);
    EXPECT_EQ(
        report.listing,
        L"Interview  does not match\nWide  It has no audio.\nClose  matches\nUsed  another item already uses "
        L"that file\nBroken  could not be read\nGone  is not there\nOdd  ");
    EXPECT_TRUE(SummarizeRelinkArea({}, kDelta, true).listing.empty());
}

// Recorded video with sound and a known identity.
MediaItem RecordedClip() {
    MediaItem item = MakeMedia(7, "/Volumes/Old/day1/a.mov", L"A");
    item.identityHigh = 1;
    item.identityLow = 2;
    item.fileSize = 1536;
    item.duration = 10 * kSecond;
    item.videoStreams = 1;
    item.audioStreams = 1;
    item.width = 1920;
    item.height = 1080;
    item.frameRate = {25, 1};
    item.channelCount = 2;
    item.sourceWriteStamp = 3;
    return item;
}

TEST(RelinkArea, DifferenceTextNamesEachDifferenceInOrder) {
    struct Case {
        const char* label;
        void (*change)(MediaItem&);
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"file name only", [](MediaItem& m) { m.path = "/Volumes/Footage/day1/b.mov"; },
         L"It has a different file name."},
        {"no identity", [](MediaItem& m) { m.identityHigh = m.identityLow = 0; },
         L"Its stable file identity could not be read."},
        {"modified", [](MediaItem& m) { m.sourceWriteStamp = 4; }, L"It was modified after it was imported."},
        {"other file, other size",
         [](MediaItem& m) {
             m.identityLow = 3;
             m.fileSize = 3 * 1048576;
         },
         L"It is a different file than the one that was imported. It is 3.00 MB on disk instead of 1.5 KB."},
        {"runs longer", [](MediaItem& m) { m.duration = 12 * kSecond + kSecond / 2; },
         L"It runs 12.5 seconds instead of 10.0."},
        {"still", [](MediaItem& m) { m.stillImage = true; }, L"It is a still image."},
        {"no video keeps size and rate out",
         [](MediaItem& m) {
             m.videoStreams = 0;
             m.width = 0;
         },
         L"It has no video."},
        {"no audio", [](MediaItem& m) { m.audioStreams = 0; }, L"It has no audio."},
        {"size then rate",
         [](MediaItem& m) {
             m.width = 1280;
             m.height = 720;
             m.frameRate = {30000, 1001};
         },
         L"Its size is 1280 x 720 instead of 1920 x 1080. Its frame rate is 29.970 instead of 25."},
        {"channels", [](MediaItem& m) { m.channelCount = 6; }, L"It has 6 audio channels instead of 2."},
        {"unknown channels are no difference", [](MediaItem& m) { m.channelCount = 0; },
         L"The project recorded no size or duration for it, so this cannot be confirmed automatically."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MediaItem recorded = RecordedClip();
        MediaItem candidate = recorded;
        candidate.path = "/Volumes/Footage/day1/a.mov";
        c.change(candidate);
        EXPECT_EQ(RelinkAreaDifferenceText(recorded, candidate), c.text);
    }
}

TEST(RelinkArea, DifferenceTextNamesTheFormerStill) {
    MediaItem recorded = MakeMedia(1, "/a/p.png");
    recorded.stillImage = true;
    MediaItem candidate = MakeMedia(0, "/b/p.png");
    EXPECT_EQ(RelinkAreaDifferenceText(recorded, candidate), L"It is a video rather than a still image.");
}

TEST(RelinkArea, NothingRecordedGivesTheFallbackSentence) {
    const MediaItem recorded = MakeMedia(1, "/a/clip.mov");
    MediaItem candidate = MakeMedia(0, "/b/clip.mov");
    candidate.fileSize = 99;
    candidate.duration = kSecond;
    candidate.identityHigh = 5;
    EXPECT_EQ(RelinkAreaDifferenceText(recorded, candidate),
              L"The project recorded no size or duration for it, so this cannot be confirmed automatically.");
}

TEST(RelinkArea, CountUsesTheSingularOnlyForOne) {
    using kvr::project::relink_area_detail::Count;
    EXPECT_EQ(Count(1, L"file", L"files"), L"1 file");
    EXPECT_EQ(Count(0, L"file", L"files"), L"0 files");
    EXPECT_EQ(Count(-1, L"file", L"files"), L"-1 files");
    EXPECT_EQ(Count(12, L"item was", L"items were"), L"12 items were");
}

}  // namespace
