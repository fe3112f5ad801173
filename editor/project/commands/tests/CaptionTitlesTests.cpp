#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/CaptionStyle.h"
#include "editor/project/TitleSpan.h"
#include "editor/project/commands/CaptionClipEdits.h"
#include "editor/project/commands/TranscriptTitles.h"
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

std::int64_t EndOf(const Clip& clip) {
    return clip.timelineStart + clip.timelineDuration;
}

std::int64_t Ms(std::int64_t ms) {
    return ms * (kSecond / 1000);
}

// Three cues: "Hello world", "second line" and "third", broken before the second and the third.
Transcript ThreeCues() {
    Transcript transcript;
    const auto word = [&](const wchar_t* text, std::int64_t from, std::int64_t to) {
        transcript.words.push_back({Ms(from), Ms(to), text, 1.0f, false});
    };
    word(L"Hello", 100, 500);
    word(L"world", 500, 900);
    word(L"second", 1300, 1700);
    word(L"line", 1700, 2100);
    word(L"third", 2500, 3200);
    transcript.breakTicks = {Ms(1300), Ms(2500)};
    return transcript;
}

// A transcript clip on T1 playing ThreeCues from the clip's start.
struct Fixture : testing::SequenceFixture {
    std::uint64_t t1 = 0;
    std::uint64_t transcript = 0;

    explicit Fixture(std::int64_t start = Frames(25), std::int64_t duration = 4 * kSecond) {
        t1 = (*command_detail::AppendTrack(project, Live(), TrackKind::Transcript))->id;
        Clip clip;
        clip.id = project.TakeId();
        clip.kind = ClipKind::Transcript;
        clip.transcript = ThreeCues();
        clip.timelineStart = start;
        clip.timelineDuration = duration;
        clip.sourceIn = 0;
        clip.sourceOut = duration;
        transcript = clip.id;
        EXPECT_TRUE(Live().FindTrack(t1)->Insert(clip));
    }

    Sequence& Live() { return *project.FindSequence(sequence); }
    const Clip& Get(std::uint64_t clip) { return *Seq().FindClip(clip); }
    std::vector<Clip> ClipsOn(std::uint64_t track) {
        std::vector<Clip> clips;
        for (const auto& clip : Seq().FindTrack(track)->Clips()) clips.push_back(*clip);
        return clips;
    }
    std::vector<TranscriptCueView> Cues() {
        return SegmentTranscriptDocument(Get(transcript).transcript,
                                         ResolveTranscriptRules(Seq(), Get(transcript).transcript))
            .cues;
    }
    void LiveCaptionsOn(std::uint64_t track) {
        Live().MutableData().captionsEnabled = true;
        Live().MutableData().captionSourceTrack = track;
    }
    bool LiveCaptions() { return Seq()->captionsEnabled; }
};

TitleText Plain() {
    TitleText style;
    style.fontSize = 40;
    return style;
}

TEST(TranscriptTitlesTest, EachCueBecomesAFrameAlignedTitleAndASecondRunOverwrites) {
    Fixture f;
    const std::vector<TranscriptCueView> cues = f.Cues();
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(MakeTitlesFromTranscript(f.sequence, f.transcript, f.v1, Plain())->Label(), L"Make Titles");
    ExpectRoundTrip(f, MakeTitlesFromTranscript(f.sequence, f.transcript, f.v1, Plain()));
    const std::vector<Clip> titles = f.ClipsOn(f.v1);
    ASSERT_EQ(titles.size(), 3u);
    const std::wstring texts[] = {L"Hello world", L"second line", L"third"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Clip& title = titles[i];
        const std::int64_t cueStart = Frames(25) + cues[i].startTick;
        EXPECT_EQ(title.kind, ClipKind::Title);
        EXPECT_TRUE(title.enabled);
        EXPECT_EQ(title.title.text, texts[i]);
        EXPECT_EQ(title.name, texts[i]);
        EXPECT_EQ(title.title.fontSize, 40);
        EXPECT_EQ(vy::SnapToFrame(title.timelineStart, testing::kRate25), title.timelineStart);
        EXPECT_EQ(vy::SnapToFrame(EndOf(title), testing::kRate25), EndOf(title));
        EXPECT_GE(title.timelineStart, cueStart);
        EXPECT_LT(title.timelineStart, cueStart + Frames(1));
        EXPECT_EQ(title.sourceOut - title.sourceIn, title.timelineDuration);
    }
    ExpectRoundTrip(f, MakeTitlesFromTranscript(f.sequence, f.transcript, f.v1, Plain()));
    const std::vector<Clip> again = f.ClipsOn(f.v1);
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(again[i].id, titles[i].id);
        EXPECT_EQ(again[i].timelineStart, titles[i].timelineStart);
    }
}

TEST(TranscriptTitlesTest, OtherClipsUnderACueRefuseAndAMissingTrackIsMade) {
    Fixture f;
    Clip video = ClipAtFrames(f.project.TakeId(), 50, 10);
    video.sourceId = f.media;
    ASSERT_TRUE(f.Live().FindTrack(f.v1)->Insert(video));
    ExpectNoStep(f, MakeTitlesFromTranscript(f.sequence, f.transcript, f.v1, Plain()), kRefused);
    ExpectNoStep(f, MakeTitlesFromTranscript(f.sequence, f.v1, f.v1, Plain()), kRefused);
    ExpectNoStep(f, MakeTitlesFromTranscript(f.sequence, f.transcript, f.a1, Plain()), kRefused);

    ExpectRoundTrip(f, MakeTitlesFromTranscript(f.sequence, f.transcript, 9999, Plain()));
    ASSERT_EQ(f.Seq()->videoTracks.size(), 2u);
    EXPECT_EQ(f.ClipsOn(f.Seq()->videoTracks[1]->id).size(), 3u);
}

TEST(TranscriptTitlesTest, CueOverridesChooseTheCaptionLookOrAdjustTheStyle) {
    Fixture f;
    const std::vector<TranscriptCueView> cues = f.Cues();
    Transcript& transcript = f.Live().FindClip(f.transcript)->transcript;
    TranscriptCueStyleOverride preset;
    preset.sourceStart = cues[0].startTick;
    preset.preset = static_cast<std::uint8_t>(TranscriptCuePreset::Newsroom);
    TranscriptCueStyleOverride italic;
    italic.sourceStart = cues[1].startTick;
    italic.italic = {true, true};
    italic.align = 1;  // left
    transcript.cueStyleOverrides = {preset, italic};

    ExpectRoundTrip(f, MakeTitlesFromTranscript(f.sequence, f.transcript, f.v1, Plain()));
    const std::vector<Clip> titles = f.ClipsOn(f.v1);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].title, CaptionTitleFor(CaptionStyleForCue(BroadcastCaptionStyle(), &preset),
                                               L"Hello world", 1920, 1080));
    TitleText expected = Plain();
    expected.text = L"second line";
    expected.italic = true;
    expected.align = TextAlign::Left;
    EXPECT_EQ(titles[1].title, expected);
    expected.text = L"third";
    expected.italic = false;
    expected.align = Plain().align;
    EXPECT_EQ(titles[2].title, expected);
}

TEST(TranscriptTitlesTest, TheSpanFormTitlesPartOfACueAndLiveCaptionsGoOffOnlyForEnabledTitles) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        Fixture f;
        f.LiveCaptionsOn(f.t1);
        const std::vector<TranscriptCueView> cues = f.Cues();
        const std::int64_t cueStart = Frames(25) + cues[0].startTick;
        const std::int64_t cueEnd = Frames(25) + cues[0].endTick;
        // Frame-aligned at its end, as a caption clip's span is.
        const Clip::TimelineSpan half{cueStart,
                                      vy::SnapToFrame(cueStart + (cueEnd - cueStart) / 2, testing::kRate25)};
        bool made = false;
        ExpectRoundTrip(f, std::make_unique<command_detail::SequenceEdit>(
                               L"Titles", f.sequence,
                               [&](Project& p, Sequence& s) {
                                   made = MakeTitlesInto(p, s, f.transcript, f.v1, Plain(), half, enabled);
                                   return made ? command_detail::EditResult::Changed
                                               : command_detail::EditResult::Refused;
                               },
                               true));
        EXPECT_TRUE(made);
        const std::vector<Clip> titles = f.ClipsOn(f.v1);
        ASSERT_EQ(titles.size(), 1u);
        const Clip::TimelineSpan snapped = TitleSpanForCue(half, testing::kRate25);
        EXPECT_EQ(titles[0].timelineStart, snapped.start);
        EXPECT_EQ(EndOf(titles[0]), std::min(snapped.end, half.end));
        EXPECT_EQ(titles[0].enabled, enabled);
        EXPECT_EQ(f.LiveCaptions(), !enabled);
    }
}

TEST(CaptionClipTest, ACaptionClipCoversTheTranscriptClipsFramesUpToTheSequenceEnd) {
    struct Case {
        const char* label;
        std::int64_t start;
        std::int64_t duration;
        std::int64_t sequenceEnd;  // a video clip's end; 0 = an empty sequence
        std::int64_t expectedStart;
        std::int64_t expectedEnd;
    };
    const Case cases[] = {
        {"mid-frame ends move out to frames", Frames(25) + 7, Frames(50), Frames(200), Frames(25),
         Frames(76)},
        {"cut at the sequence end", Frames(25), 4 * kSecond, Frames(60), Frames(25), Frames(60)},
        {"an empty sequence keeps the clip's end", Frames(25), 4 * kSecond, 0, Frames(25), Frames(125)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f(c.start, c.duration);
        if (c.sequenceEnd > 0) {
            Clip sound = ClipAtFrames(f.project.TakeId(), 0, c.sequenceEnd / Frames(1), testing::kRate25,
                                      ClipKind::Audio);
            sound.sourceId = f.media;
            ASSERT_TRUE(f.Live().FindTrack(f.a1)->Insert(sound));
        }
        auto slot = std::make_shared<std::uint64_t>(0);
        ProjectCommandPtr command =
            AddCaptionClip(f.sequence, f.transcript, {0, true, 0, std::nullopt}, slot);
        EXPECT_EQ(command->Label(), L"Add Captions");
        ExpectRoundTrip(f, std::move(command));
        const Clip& caption = f.Get(*slot);
        EXPECT_EQ(caption.kind, ClipKind::Caption);
        EXPECT_EQ(caption.name, L"Captions");
        EXPECT_EQ(caption.transcriptClip, f.transcript);
        EXPECT_EQ(caption.timelineStart, c.expectedStart);
        EXPECT_EQ(EndOf(caption), c.expectedEnd);
        EXPECT_EQ(caption.sourceOut, caption.timelineDuration);
        EXPECT_NE(caption.linkGroupId, 0u);
        EXPECT_EQ(caption.linkGroupId, f.Get(f.transcript).linkGroupId);
        EXPECT_EQ(CaptionClipsReading(f.Seq(), f.transcript), std::vector<std::uint64_t>{*slot});
        EXPECT_EQ(CaptionTranscriptOf(f.Seq(), caption), &f.Get(f.transcript));
    }
}

TEST(CaptionClipTest, PlacementStyleLockAndLiveCaptionsDecideTheAdd) {
    struct Case {
        const char* label;
        int track;  // 0 V1, 1 A1, 2 T1, 3 a locked V2, 4 V1 holding a clip, 5 a new track
        int style;  // 0 the sequence's, 1 a deleted style, 2 a new style
        bool lockTranscript;
        bool liveOnTranscriptTrack;
        int push;
    };
    const Case cases[] = {
        {"an empty video track", 0, 0, false, false, kApplied},
        {"an audio track", 1, 0, false, false, kRefused},
        {"a transcript track", 2, 0, false, false, kRefused},
        {"a locked video track", 3, 0, false, false, kRefused},
        {"over a clip", 4, 0, false, false, kRefused},
        {"a deleted style", 5, 1, false, false, kRefused},
        {"a new style", 5, 2, false, false, kApplied},
        {"a locked transcript track", 5, 0, true, false, kApplied},
        {"live captions on the same transcript track", 5, 0, false, true, kApplied},
        {"live captions on another transcript track", 5, 0, false, false, kApplied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        Track& v2 = *command_detail::AppendTrack(f.project, f.Live(), TrackKind::Video);
        v2.MutableData().locked = true;
        const std::uint64_t v2Id = v2->id;
        const std::uint64_t other =
            (*command_detail::AppendTrack(f.project, f.Live(), TrackKind::Transcript))->id;
        f.LiveCaptionsOn(c.liveOnTranscriptTrack ? f.t1 : other);
        if (c.track == 4) {
            Clip video = ClipAtFrames(f.project.TakeId(), 30, 10);
            video.sourceId = f.media;
            ASSERT_TRUE(f.Live().FindTrack(f.v1)->Insert(video));
        }
        CaptionClipPlacement placement;
        const std::uint64_t tracks[] = {f.v1, f.a1, f.t1, v2Id, f.v1, 0};
        placement.trackId = tracks[c.track];
        placement.newTrack = c.track == 5;
        if (c.style == 1) {
            placement.styleId = f.project.AddCaptionStyle(MakeCaptionStyle(CaptionStylePreset{}))->id;
            ASSERT_TRUE(f.project.RemoveCaptionStyle(placement.styleId));
        } else if (c.style == 2) {
            placement.newStyle = MakeCaptionStyle(CaptionStylePreset{});
        }
        f.Live().FindTrack(f.t1)->MutableData().locked = c.lockTranscript;
        const std::size_t tracksBefore = f.Seq().AllTracks().size();
        auto slot = std::make_shared<std::uint64_t>(0);
        ExpectPush(f, AddCaptionClip(f.sequence, f.transcript, placement, slot), c.push);
        if (c.push != kApplied) {
            EXPECT_EQ(*slot, 0u);
            EXPECT_EQ(f.Seq().AllTracks().size(), tracksBefore);
            EXPECT_EQ(f.Get(f.transcript).linkGroupId, 0u);
            continue;
        }
        const Clip& caption = f.Get(*slot);
        EXPECT_EQ(f.project.CaptionStyles().size(), c.style == 2 ? 1u : 0u);
        EXPECT_EQ(caption.style, c.style == 2 ? f.project.CaptionStyles().front().id : 0u);
        EXPECT_EQ(caption.linkGroupId == 0, c.lockTranscript);
        EXPECT_EQ(f.Get(f.transcript).linkGroupId == 0, c.lockTranscript);
        EXPECT_EQ(f.LiveCaptions(), !c.liveOnTranscriptTrack);
    }
    EXPECT_FALSE(AddCaptionClip(0, 1, {}, nullptr));
    EXPECT_FALSE(AddCaptionClip(1, 0, {}, nullptr));
}

TEST(CaptionClipTest, StyleSourceAndConversionEditTheCaptionClip) {
    Fixture f;
    auto slot = std::make_shared<std::uint64_t>(0);
    ASSERT_EQ(f.Push(AddCaptionClip(f.sequence, f.transcript, {f.v1, false, 0, std::nullopt}, slot)),
              kApplied);
    const std::uint64_t caption = *slot;
    const std::uint64_t style = f.project.AddCaptionStyle(MakeCaptionStyle(CaptionStylePreset{}))->id;

    EXPECT_EQ(SetCaptionClipStyle(f.sequence, caption, style)->Label(), L"Caption Style");
    ExpectNoStep(f, SetCaptionClipStyle(f.sequence, caption, 0), kNoChange);
    ExpectNoStep(f, SetCaptionClipStyle(f.sequence, caption, 4242), kRefused);
    ExpectRoundTrip(f, SetCaptionClipStyle(f.sequence, caption, style));
    EXPECT_EQ(f.Get(caption).style, style);
    ExpectRoundTrip(f, SetCaptionClipStyle(f.sequence, caption, 0));

    // A second transcript far from the caption clip may still be its source; an audio clip may not.
    Clip far = f.Get(f.transcript);
    far.id = f.project.TakeId();
    far.linkGroupId = 0;
    far.timelineStart = 20 * kSecond;
    ASSERT_TRUE(f.Live().FindTrack(f.t1)->Insert(far));
    Clip sound = ClipAtFrames(f.project.TakeId(), 0, 10, testing::kRate25, ClipKind::Audio);
    sound.sourceId = f.media;
    ASSERT_TRUE(f.Live().FindTrack(f.a1)->Insert(sound));
    EXPECT_EQ(SetCaptionClipSource(f.sequence, caption, far.id)->Label(), L"Caption Source");
    EXPECT_FALSE(SetCaptionClipSource(f.sequence, caption, 0));
    ExpectNoStep(f, SetCaptionClipSource(f.sequence, caption, sound.id), kRefused);
    ExpectNoStep(f, SetCaptionClipSource(f.sequence, caption, f.transcript), kNoChange);
    ExpectRoundTrip(f, SetCaptionClipSource(f.sequence, caption, far.id));

    // Converting while the two do not overlap is refused and keeps the caption clip.
    EXPECT_EQ(ConvertCaptionClipToTitles(f.sequence, caption)->Label(), L"Convert to Title Clips");
    ExpectNoStep(f, ConvertCaptionClipToTitles(f.sequence, caption), kRefused);
    EXPECT_EQ(f.Get(caption).kind, ClipKind::Caption);
    ExpectRoundTrip(f, SetCaptionClipSource(f.sequence, caption, f.transcript));
    ExpectRoundTrip(f, ConvertCaptionClipToTitles(f.sequence, caption));
    EXPECT_FALSE(f.Seq().FindClip(caption));
    const std::vector<Clip> titles = f.ClipsOn(f.v1);
    ASSERT_EQ(titles.size(), 3u);
    TitleText expected = CaptionTitleFor(BroadcastCaptionStyle(), L"Caption", 1920, 1080);
    expected.text = L"Hello world";
    EXPECT_EQ(titles[0].title, expected);
    EXPECT_FALSE(ConvertCaptionClipToTitles(f.sequence, 0));
    ExpectNoStep(f, ConvertCaptionClipToTitles(f.sequence, titles[0].id), kRefused);
}

}  // namespace
}  // namespace kvr::project::commands
