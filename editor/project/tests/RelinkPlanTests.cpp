#include "editor/project/RelinkPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::ClipKind;
using kvr::project::MediaItem;
using kvr::project::MediaPathDelta;
using kvr::project::PlanRelink;
using kvr::project::Project;
using kvr::project::RelinkOutcome;
using kvr::project::RelinkPlan;
using kvr::project::TrackKind;
using kvr::project::testing::MakeClip;
using kvr::project::testing::MakeMedia;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeSequenceOf;
using kvr::project::testing::MakeTrack;

constexpr int64_t kSecond = 254'016'000'000;

// A recorded 25 fps 1920x1080 clip with stereo sound and a known identity.
MediaItem Recorded() {
    MediaItem item = MakeMedia(7, "/old/take2.mov", L"Take 2");
    item.duration = 10 * kSecond;
    item.videoStreams = 1;
    item.audioStreams = 1;
    item.frameRate = {25, 1};
    item.width = 1920;
    item.height = 1080;
    item.channelCount = 2;
    item.identityHigh = 11;
    item.identityLow = 22;
    item.fileSize = 1000;
    item.sourceWriteStamp = 5;
    item.sourceChangeStamp = 6;
    item.offline = true;
    return item;
}

// The same file found again elsewhere, unchanged.
MediaItem Probed(const char* path = "/new/take2.mov") {
    MediaItem probed = Recorded();
    probed.id = 0;
    probed.path = path;
    probed.offline = false;
    return probed;
}

Project ProjectWith(const MediaItem& item) {
    Project project;
    project.AppendMediaForProjectIO(item);
    project.AppendMediaForProjectIO(MakeMedia(8, "/other/used.mov", L"B-roll"));
    return project;
}

TEST(RelinkPlan, RefusalsExplainThemselves) {
    const Project project = ProjectWith(Recorded());
    const MediaItem probed = Probed("/other/used.mov");
    struct Case {
        const char* label;
        uint64_t id;
        const MediaItem* probed;
        bool exists;
        RelinkOutcome outcome;
        std::wstring message;
        std::wstring detail;
    };
    const std::vector<Case> cases = {
        {"item gone", 99, &probed, true, RelinkOutcome::missing,
         L"That project item is no longer in the project.", L"Select the item again in the Project panel."},
        {"unreadable", 7, nullptr, true, RelinkOutcome::unreadable, L"used.mov could not be read.",
         L"Check that it is not open in another program, that you have permission to read it, and that it is "
         L"a "
         L"format KVR supports."},
        {"no file", 7, nullptr, false, RelinkOutcome::missing, L"There is no file at /other/used.mov.",
         L"Choose a file that is still there, or restore it from a backup and link again."},
        {"in use", 7, &probed, true, RelinkOutcome::inUse, L"used.mov is already linked to B-roll.",
         L"Choose a different file, or use B-roll in place of Take 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RelinkPlan plan = PlanRelink(project, c.id, c.probed, "/other/used.mov", c.exists);
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_FALSE(plan.ready);
        EXPECT_FALSE(plan.needsConfirmation);
        EXPECT_EQ(plan.clipsToShorten, 0);
        EXPECT_EQ(plan.message, c.message);
        EXPECT_EQ(plan.detail, c.detail);
    }
}

TEST(RelinkPlan, TheSameFileFoundAgainIsLinkedAtOnce) {
    MediaItem recorded = Recorded();
    recorded.name = L"Interview";
    const Project project = ProjectWith(recorded);
    const MediaItem found = Probed("/new/interview.mov");
    const RelinkPlan plan = PlanRelink(project, 7, &found, "/new/interview.mov", true);
    EXPECT_EQ(plan.outcome, RelinkOutcome::sameFile);
    EXPECT_TRUE(plan.ready);
    EXPECT_FALSE(plan.needsConfirmation);
    EXPECT_EQ(plan.message, L"Linked Interview to interview.mov.");
    EXPECT_TRUE(plan.detail.empty());

    MediaItem other = Probed("/new/interview.mov");
    other.identityLow = 23;
    EXPECT_EQ(PlanRelink(project, 7, &other, "/new/interview.mov", true).outcome, RelinkOutcome::matched);
    // Relinking an item to the path it already has is not a conflict with itself.
    const MediaItem samePath = Probed("/old/take2.mov");
    EXPECT_EQ(PlanRelink(project, 7, &samePath, "/old/take2.mov", true).outcome, RelinkOutcome::sameFile);
}

TEST(RelinkPlan, AShorterReplacementNamesTheClipsItShortens) {
    Project project = ProjectWith(Recorded());
    project.AppendSequenceForProjectIO(MakeSequenceOf(
        1, {MakeClip(10, ClipKind::Video, 7, 9 * kSecond), MakeClip(11, ClipKind::Video, 7, 7 * kSecond)}));
    project.AppendSequenceForProjectIO(MakeSequence(
        2, {{}, {MakeTrack(21, TrackKind::Audio, {MakeClip(20, ClipKind::Audio, 7, 8 * kSecond)})}, {}}));
    MediaItem probed = Probed();
    probed.duration = 10 * kSecond - kSecond * 204 / 100;  // 2.04 seconds shorter
    probed.identityLow = 0;
    const RelinkPlan plan = PlanRelink(project, 7, &probed, "/new/take2.mov", true);
    EXPECT_EQ(plan.outcome, RelinkOutcome::differs);
    EXPECT_TRUE(plan.ready);
    EXPECT_TRUE(plan.needsConfirmation);
    EXPECT_EQ(plan.clipsToShorten, 2);
    EXPECT_EQ(
        plan.message,
        L"take2.mov does not match Take 2. It is 2.0 seconds shorter. 2 clips read past the end of it.");
    EXPECT_EQ(plan.detail,
              L"Linking keeps every clip where it is and shortens the ones that no longer fit. Undo puts the "
              L"original link back.");
}

TEST(RelinkPlan, DifferencesAreListedInOrder) {
    struct Case {
        const char* label;
        void (*change)(MediaItem&);
        RelinkOutcome outcome;
        std::wstring differences;
        bool font = false;  // both sides start as font files
    };
    const std::vector<Case> cases = {
        {"frame rate",
         [](MediaItem& m) {
             m.frameRate = {30000, 1001};
         },
         RelinkOutcome::differs, L"Its frame rate is 29.970 instead of 25."},
        {"equal rate written differently",
         [](MediaItem& m) {
             m.frameRate = {50, 2};
         },
         RelinkOutcome::sameFile, L""},
        {"size", [](MediaItem& m) { m.width = 1280, m.height = 720; }, RelinkOutcome::differs,
         L"Its size is 1280 x 720 instead of 1920 x 1080."},
        {"channels", [](MediaItem& m) { m.channelCount = 6; }, RelinkOutcome::differs,
         L"It has 6 audio channels instead of 2."},
        {"no audio skips channels",
         [](MediaItem& m) {
             m.audioStreams = 0;
             m.channelCount = 0;
         },
         RelinkOutcome::incompatible, L"It has no audio."},
        {"no video skips duration, rate and size",
         [](MediaItem& m) {
             m.videoStreams = 0;
             m.duration = kSecond;
             m.frameRate = {30, 1};
             m.width = 0;
         },
         RelinkOutcome::incompatible, L"It has no video."},
        {"not a font", [](MediaItem& m) { m.fontFamilies.clear(); }, RelinkOutcome::incompatible,
         L"It is not a font.", true},
        {"modified size", [](MediaItem& m) { m.fileSize = 1001; }, RelinkOutcome::differs,
         L"It was modified after it was imported."},
        {"modified write stamp", [](MediaItem& m) { m.sourceWriteStamp = 9; }, RelinkOutcome::differs,
         L"It was modified after it was imported."},
        {"change stamp counts only at another path", [](MediaItem& m) { m.sourceChangeStamp = 9; },
         RelinkOutcome::sameFile, L""},
        {"unknown size is no difference", [](MediaItem& m) { m.fileSize = 0; }, RelinkOutcome::sameFile, L""},
        {"several",
         [](MediaItem& m) {
             m.frameRate = {24, 1};
             m.width = 640;
             m.channelCount = 1;
         },
         RelinkOutcome::differs,
         L"Its frame rate is 24 instead of 25. Its size is 640 x 1080 instead of 1920 x 1080. It has 1 audio "
         L"channels instead of 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaItem recorded = Recorded();
        MediaItem probed = Probed();
        if (c.font) recorded.fontFamilies = probed.fontFamilies = {L"Inter"};
        c.change(probed);
        const RelinkPlan plan = PlanRelink(ProjectWith(recorded), 7, &probed, "/new/take2.mov", true);
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_TRUE(plan.ready);
        if (c.differences.empty()) {
            EXPECT_EQ(plan.message, L"Linked Take 2 to take2.mov.");
        } else {
            EXPECT_EQ(plan.message, L"take2.mov does not match Take 2. " + c.differences);
            EXPECT_EQ(plan.detail,
                      L"Linking keeps every clip where it is. Undo puts the original link back.");
        }
    }
}

TEST(RelinkPlan, ChangeStampCountsForTheSamePath) {
    const Project project = ProjectWith(Recorded());
    MediaItem probed = Probed("/old/take2.mov");
    probed.sourceChangeStamp = 9;
    const RelinkPlan plan = PlanRelink(project, 7, &probed, "/old/take2.mov", true);
    EXPECT_EQ(plan.outcome, RelinkOutcome::differs);
    EXPECT_EQ(plan.message, L"take2.mov does not match Take 2. It was modified after it was imported.");
}

TEST(RelinkPlan, StillsAndNegativeDurationsShortenNoClips) {
    Project project = ProjectWith(Recorded());
    project.AppendSequenceForProjectIO(MakeSequenceOf(1, {MakeClip(10, ClipKind::Video, 7, 9 * kSecond)}));
    for (const auto& change : std::vector<void (*)(MediaItem&)>{
             [](MediaItem& m) { m.stillImage = true; }, [](MediaItem& m) { m.animatedImage = true; },
             [](MediaItem& m) { m.duration = -5; }, [](MediaItem& m) { m.duration = 0; }}) {
        MediaItem probed = Probed();
        probed.duration = kSecond;
        change(probed);
        EXPECT_EQ(PlanRelink(project, 7, &probed, "/new/take2.mov", true).clipsToShorten, 0);
    }
    MediaItem probed = Probed();
    probed.duration = kSecond;
    EXPECT_EQ(PlanRelink(project, 7, &probed, "/new/take2.mov", true).clipsToShorten, 1);
}

TEST(RelinkPlan, OneClipPastTheEndIsSingular) {
    Project project = ProjectWith(Recorded());
    project.AppendSequenceForProjectIO(MakeSequenceOf(1, {MakeClip(10, ClipKind::Video, 7, 9 * kSecond)}));
    MediaItem probed = Probed();
    probed.duration = 5 * kSecond;
    EXPECT_EQ(
        PlanRelink(project, 7, &probed, "/new/take2.mov", true).message,
        L"take2.mov does not match Take 2. It is 5.0 seconds shorter. 1 clip reads past the end of it.");
}

TEST(RelinkPlan, RateTextShowsDecimalsOnlyForFractions) {
    using kvr::project::relink_detail::RateText;
    EXPECT_EQ(RateText({25, 1}), L"25");
    EXPECT_EQ(RateText({30000, 1001}), L"29.970");
    EXPECT_EQ(RateText({24000, 1001}), L"23.976");
    EXPECT_EQ(RateText({50, 2}), L"25");
    EXPECT_EQ(RateText({30, 0}), L"0");
}

TEST(RelinkPlan, PathDeltaNeedsTwoDifferentRoots) {
    EXPECT_TRUE((MediaPathDelta{"/Volumes/A", "/Volumes/B"}.Valid()));
    EXPECT_FALSE((MediaPathDelta{"/Volumes/A", "/Volumes/A"}.Valid()));
    EXPECT_FALSE((MediaPathDelta{"", "/Volumes/B"}.Valid()));
    EXPECT_FALSE((MediaPathDelta{"/Volumes/A", ""}.Valid()));
    // Exact texts: no normalization.
    EXPECT_TRUE((MediaPathDelta{"/Volumes/A", "/Volumes/A/"}.Valid()));
}

}  // namespace
