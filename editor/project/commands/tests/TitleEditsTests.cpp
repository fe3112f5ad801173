#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/CaptionStyle.h"
#include "editor/project/commands/TitleEdits.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project::commands {
namespace {

using testing::ClipAtFrames;
using testing::ExpectNoStep;
using testing::ExpectPush;
using testing::ExpectRoundTrip;
using testing::Frames;
using testing::kApplied;
using testing::kNoChange;
using testing::kRefused;
using testing::kSecond;

struct Fixture : testing::SequenceFixture {
    Sequence& Live() { return *project.FindSequence(sequence); }
    std::uint64_t AddVideoTrack(bool locked = false) {
        Track& track = *command_detail::AppendTrack(project, Live(), TrackKind::Video);
        track.MutableData().locked = locked;
        return track->id;
    }
    std::uint64_t Put(std::uint64_t track, ClipKind kind, std::int64_t first, std::int64_t count) {
        Clip clip = ClipAtFrames(project.TakeId(), first, count, testing::kRate25, kind);
        clip.sourceId = kind == ClipKind::Video ? media : 0;
        clip.sourceIn = 0;
        clip.sourceOut = clip.timelineDuration;
        if (kind == ClipKind::Title) {
            clip.title.text = L"Old";
            clip.name = L"Old";
        }
        EXPECT_TRUE(Live().FindTrack(track)->Insert(clip));
        return clip.id;
    }
    const Clip& Get(std::uint64_t clip) { return *Seq().FindClip(clip); }
    std::uint64_t TrackOf(std::uint64_t clip) { return (*Seq().FindTrackOfClip(clip))->id; }
};

TEST(TitleEditTest, AddingPlacesAFrameAlignedTitleNamedAfterItsText) {
    struct Case {
        const char* label;
        int track;  // 0 V1, 1 A1, 2 a locked V2, 3 no such track, 4 a new track
        std::int64_t time;
        std::int64_t duration;
        std::wstring text;
        int push;
        std::int64_t start;
        std::int64_t length;
        std::wstring name;
    };
    const Case cases[] = {
        {"a duration of 0 lasts five seconds", 0, Frames(10), 0, L"Hello", kApplied, Frames(10), 5 * kSecond,
         L"Hello"},
        {"a negative time starts at 0", 0, -kSecond, kSecond, L"Hello", kApplied, 0, kSecond, L"Hello"},
        {"a time inside a frame starts at that frame", 0, Frames(10) + 5, kSecond, L"Hello", kApplied,
         Frames(10), kSecond, L"Hello"},
        {"an empty text names the clip Title", 0, 0, kSecond, L"", kApplied, 0, kSecond, L"Title"},
        {"an audio track is refused", 1, 0, kSecond, L"Hello", kRefused, 0, 0, L""},
        {"a locked track is refused", 2, 0, kSecond, L"Hello", kRefused, 0, 0, L""},
        {"a missing track is refused", 3, 0, kSecond, L"Hello", kRefused, 0, 0, L""},
        {"a new track goes on top", 4, 0, kSecond, L"Hello", kApplied, 0, kSecond, L"Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::uint64_t locked = f.AddVideoTrack(true);
        const std::uint64_t tracks[] = {f.v1, f.a1, locked, 9999, 0};
        auto slot = std::make_shared<std::uint64_t>(0);
        ProjectCommandPtr command =
            AddTitle(f.sequence, tracks[c.track], c.time, c.duration, TitlePreset::LowerThird, c.text, slot,
                     c.track == 4, -1, EditMode::Overwrite);
        EXPECT_EQ(command->Label(), c.track == 4 ? L"Add Track and Title" : L"Add Title");
        ExpectPush(f, std::move(command), c.push);
        if (c.push != kApplied) {
            EXPECT_EQ(*slot, 0u);
            continue;
        }
        const Clip& title = f.Get(*slot);
        EXPECT_EQ(title.kind, ClipKind::Title);
        EXPECT_EQ(title.timelineStart, c.start);
        EXPECT_EQ(title.timelineDuration, c.length);
        EXPECT_EQ(title.name, c.name);
        EXPECT_EQ(title.title, MakeTitle(TitlePreset::LowerThird, 1920, 1080, c.text));
        EXPECT_EQ(f.TrackOf(*slot), c.track == 4 ? f.Seq()->videoTracks.back()->id : f.v1);
    }
}

TEST(TitleEditTest, WithoutATrackTitlesGoAboveWhatOccupiesTheirTime) {
    struct Case {
        const char* label;
        int active;  // index of the active video track
        bool lockV2;
        bool lockV3;
        ClipKind onV1;    // what V1 holds
        std::int64_t at;  // frame of V1's clip
        int expected;     // index of the track the title lands on; 3 = a new V4
    };
    const Case cases[] = {
        {"the active track above the clip", 2, false, false, ClipKind::Video, 0, 2},
        {"the lowest track above when the active one is below", 0, false, false, ClipKind::Video, 0, 1},
        {"locked rows are passed over", 0, true, false, ClipKind::Video, 0, 2},
        {"a new top track when every row above is locked", 0, true, true, ClipKind::Video, 0, 3},
        {"a bottom track with a video clip elsewhere counts as occupied", 0, false, false, ClipKind::Video,
         250, 1},
        {"a bottom track with only titles does not", 0, false, false, ClipKind::Title, 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::uint64_t v2 = f.AddVideoTrack(c.lockV2);
        const std::uint64_t v3 = f.AddVideoTrack(c.lockV3);
        const std::uint64_t tracks[] = {f.v1, v2, v3};
        f.Live().MutableData().activeVideoTrack = tracks[c.active];
        f.Put(f.v1, c.onV1, c.at, 50);
        auto slot = std::make_shared<std::uint64_t>(0);
        ExpectRoundTrip(f, AddTitle(f.sequence, 0, 0, kSecond, TitleText{}, slot));
        ASSERT_EQ(f.Seq()->videoTracks.size(), c.expected == 3 ? 4u : 3u);
        EXPECT_EQ(f.TrackOf(*slot), f.Seq()->videoTracks[static_cast<std::size_t>(c.expected)]->id);
    }
    Fixture alone;
    alone.Put(alone.v1, ClipKind::Video, 250, 25);
    auto slot = std::make_shared<std::uint64_t>(0);
    ExpectRoundTrip(alone, AddTitle(alone.sequence, 0, 0, kSecond, TitleText{}, slot));
    ASSERT_EQ(alone.Seq()->videoTracks.size(), 2u);
    EXPECT_EQ(alone.TrackOf(*slot), alone.Seq()->videoTracks[1]->id);
}

TEST(TitleEditTest, EditsMergePerFieldAndChangeOnlyTheirField) {
    Fixture f;
    const std::uint64_t title = f.Put(f.v1, ClipKind::Title, 0, 50);
    TitleText bold;
    bold.bold = true;
    bold.text = L"Ignored";
    TitleText italic = bold;
    italic.italic = true;

    ASSERT_EQ(f.Push(SetTitleText(f.sequence, title, L"One")), kApplied);
    ASSERT_EQ(f.PushAfter(100, SetTitleText(f.sequence, title, L"One two")), kApplied);
    EXPECT_EQ(f.stack.commands.size(), 1u);
    ASSERT_EQ(f.PushAfter(100, SetTitleStyle(f.sequence, title, bold)), kApplied);
    ASSERT_EQ(f.PushAfter(100, SetTitleStyle(f.sequence, title, italic)), kApplied);
    EXPECT_EQ(f.stack.commands.size(), 2u);
    EXPECT_EQ(f.Get(title).title.text, L"One two");
    EXPECT_EQ(f.Get(title).name, L"One two");
    EXPECT_TRUE(f.Get(title).title.bold && f.Get(title).title.italic);
    EXPECT_TRUE(f.Undo());
    EXPECT_FALSE(f.Get(title).title.bold);
    EXPECT_EQ(f.Get(title).title.text, L"One two");

    ExpectNoStep(f, SetTitleText(f.sequence, title, L"One two"), kNoChange);
    ExpectRoundTrip(f, SetTitleText(f.sequence, title, L""));
    EXPECT_EQ(f.Get(title).title.text, L"");
    EXPECT_EQ(f.Get(title).name, L"Title");

    TitleAnimation animation = f.Get(title).title.animation;
    animation.enabled = !animation.enabled;
    ExpectRoundTrip(f, SetTitleAnimation(f.sequence, title, animation, TitleAnimationEditField::Switch));
    EXPECT_EQ(f.Get(title).title.animation, animation);
    ExpectNoStep(f, SetTitleAnimation(f.sequence, title, animation, TitleAnimationEditField::Switch),
                 kNoChange);
}

TEST(TitleEditTest, UpdatingSnapsTheDurationAndKeepsTheStart) {
    Fixture f;
    const std::uint64_t title = f.Put(f.v1, ClipKind::Title, 10, 50);
    const TitleText present = f.Get(title).title;
    EXPECT_FALSE(UpdateTitle(f.sequence, title, 0, present));
    EXPECT_FALSE(UpdateTitle(0, title, kSecond, present));
    ExpectNoStep(f, UpdateTitle(f.sequence, title, Frames(1) - 1, present), kRefused);
    ExpectNoStep(f, UpdateTitle(f.sequence, title, Frames(50) + 9, present), kNoChange);

    ExpectRoundTrip(f, UpdateTitle(f.sequence, title, Frames(30) + 9, TitlePreset::Subtitle, L"New", {}));
    const Clip& updated = f.Get(title);
    EXPECT_EQ(updated.timelineStart, Frames(10));
    EXPECT_EQ(updated.timelineDuration, Frames(30));
    EXPECT_EQ(updated.name, L"New");
    TitleText expected = MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"New");
    expected.animation = {};
    EXPECT_EQ(updated.title, expected);

    // The title form compares the name too.
    f.Live().FindClip(title)->name = L"Renamed";
    ExpectRoundTrip(f, UpdateTitle(f.sequence, title, Frames(30), expected));
    EXPECT_EQ(f.Get(title).name, L"New");
}

TEST(TitleEditTest, LabelsNameTheEdit) {
    EXPECT_EQ(SetTitleText(1, 2, L"x")->Label(), L"Edit Title Text");
    EXPECT_EQ(SetTitleStyle(1, 2, {})->Label(), L"Edit Title Style");
    EXPECT_EQ(SetTitleAnimation(1, 2, {}, TitleAnimationEditField::Whole)->Label(), L"Edit Title Animation");
    EXPECT_EQ(UpdateTitle(1, 2, 3, TitleText{})->Label(), L"Edit Title");
    EXPECT_EQ(UpdateTitle(1, 2, 3, TitlePreset::Plain, L"x", {})->Label(), L"Edit Title");
}

TEST(TitleEditTest, CaptionLookGoesOnUnlockedTitlesOnly) {
    Fixture f;
    const std::uint64_t video = f.Put(f.v1, ClipKind::Video, 0, 25);
    const std::uint64_t title = f.Put(f.v1, ClipKind::Title, 25, 25);
    const std::uint64_t v2 = f.AddVideoTrack();
    const std::uint64_t lockedTitle = f.Put(v2, ClipKind::Title, 0, 25);
    f.Live().FindTrack(v2)->MutableData().locked = true;

    EXPECT_EQ(ApplyCaptionStyleToTitles(f.sequence, {title})->Label(), L"Apply Caption Style to 1 Title");
    EXPECT_EQ(ApplyCaptionStyleToTitles(f.sequence, {})->Label(), L"Apply Caption Style to 0 Titles");
    ExpectNoStep(f, ApplyCaptionStyleToTitles(f.sequence, {video}), kNoChange);
    ExpectNoStep(f, ApplyCaptionStyleToTitles(f.sequence, {video, lockedTitle}), kRefused);
    ExpectRoundTrip(f, ApplyCaptionStyleToTitles(f.sequence, {lockedTitle, video, title}));
    EXPECT_EQ(f.Get(title).title, CaptionTitleFor(BroadcastCaptionStyle(), L"Old", 1920, 1080));
    EXPECT_EQ(f.Get(title).name, L"Old");
    ExpectNoStep(f, ApplyCaptionStyleToTitles(f.sequence, {title}), kNoChange);

    ExpectNoStep(f, SetTitleText(f.sequence, video, L"x"), kRefused);
    ExpectNoStep(f, SetTitleText(f.sequence, lockedTitle, L"x"), kRefused);
    ExpectNoStep(f, SetTitleStyle(f.sequence, lockedTitle, TitleText{}), kRefused);
}

}  // namespace
}  // namespace kvr::project::commands
