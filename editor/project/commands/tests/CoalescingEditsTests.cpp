#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/commands/CoalescingEdits.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project {
namespace {

using namespace command_detail;
using testing::Describe;

struct Fixture : testing::SequenceFixture {
    std::uint64_t clip = AddMovieClip();
};

// Sets the clip's opacity to the value, so that each command of a burst changes the document.
SequenceEdit::Edit SetOpacity(std::uint64_t clip, double value) {
    return [clip, value](Project&, Sequence& sequence) {
        sequence.FindTrackOfClip(clip)->FindClip(clip)->opacity.constant = value;
        return EditResult::Changed;
    };
}

using Make = std::function<ProjectCommandPtr(std::uint64_t sequence, SequenceEdit::Edit)>;

TEST(CoalescingEditTest, ABurstWithTheSameKeysInsideTheWindowIsOneUndoStep) {
    const auto parameter = [](ParamId param, std::int64_t time) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<ParameterEdit>(L"Set Opacity", s, 1, param, time, std::move(e));
        };
    };
    const auto effect = [](const wchar_t* name) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<EffectParameterEdit>(L"Set", s, 1, 2, name, 0, std::move(e));
        };
    };
    const auto gain = [](std::vector<std::uint64_t> ids, bool raise) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<GainNudgeEdit>(L"Clip Volume", s, ids, raise, std::move(e));
        };
    };
    const auto background = [](std::vector<std::uint64_t> ids) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<BackgroundEdit>(L"Set Background", s, ids, std::move(e));
        };
    };
    const auto blank = [](std::vector<std::uint64_t> ids) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<BlankColorEdit>(L"Set Blank Color", s, ids, std::move(e));
        };
    };
    const auto title = [](TitleEditField field, std::uint32_t sub) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<TitleEdit>(L"Edit Title", s, 1, field, std::move(e), sub);
        };
    };
    const auto transcript = [](std::uint64_t clip) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<TranscriptEdit>(L"Edit Transcript", s, clip, std::move(e));
        };
    };
    const auto transcribe = [](std::uint64_t key) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<TranscribeEdit>(L"Transcribe", s, std::move(e), key);
        };
    };
    const auto transition = [](std::uint64_t id, const wchar_t* name) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<TransitionParameterEdit>(L"Set", s, 5, id, name, std::move(e));
        };
    };
    const auto height = [](std::uint64_t track) -> Make {
        return [=](std::uint64_t s, SequenceEdit::Edit e) {
            return std::make_unique<TrackHeightEdit>(L"Set Track Height", s, track, std::move(e));
        };
    };
    struct Step {
        Make make;
        std::uint64_t gapMs;  // after the previous push
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        std::size_t undoSteps;
    };
    const Case cases[] = {
        {"parameter 300 ms apart",
         {{parameter(ParamId::Opacity, 0), 0}, {parameter(ParamId::Opacity, 0), 300}},
         1},
        {"parameter 500 ms apart",
         {{parameter(ParamId::Opacity, 0), 0}, {parameter(ParamId::Opacity, 0), 500}},
         2},
        {"another parameter", {{parameter(ParamId::Opacity, 0), 0}, {parameter(ParamId::Scale, 0), 100}}, 2},
        {"another time", {{parameter(ParamId::Opacity, 0), 0}, {parameter(ParamId::Opacity, 9), 100}}, 2},
        {"a drag goes on as long as each step is close",
         {{parameter(ParamId::Opacity, 0), 0},
          {parameter(ParamId::Opacity, 0), 350},
          {parameter(ParamId::Opacity, 0), 350},
          {parameter(ParamId::Opacity, 0), 350}},
         1},
        {"effect parameter, same name", {{effect(L"Radius"), 0}, {effect(L"Radius"), 100}}, 1},
        {"effect parameter, name differs in letter case",
         {{effect(L"Radius"), 0}, {effect(L"radius"), 100}},
         2},
        {"gain up, up, down",
         {{gain({1, 2}, true), 0}, {gain({1, 2}, true), 100}, {gain({1, 2}, false), 100}},
         2},
        {"gain on the clips in another order", {{gain({1, 2}, true), 0}, {gain({2, 1}, true), 100}}, 2},
        {"background, same clips", {{background({1, 2}), 0}, {background({1, 2}), 100}}, 1},
        {"background, clips in another order", {{background({1, 2}), 0}, {background({2, 1}), 100}}, 2},
        {"background then blank colour", {{background({1}), 0}, {blank({1}), 100}}, 2},
        {"blank colour, same clips", {{blank({1}), 0}, {blank({1}), 100}}, 1},
        {"title, same field",
         {{title(TitleEditField::Text, 0), 0}, {title(TitleEditField::Text, 0), 100}},
         1},
        {"title, another animation setting",
         {{title(TitleEditField::Animation, 1), 0}, {title(TitleEditField::Animation, 2), 100}},
         2},
        {"transcript, same clip", {{transcript(3), 0}, {transcript(3), 100}}, 1},
        {"transcript, another clip", {{transcript(3), 0}, {transcript(4), 100}}, 2},
        {"transcribe with merge key 0", {{transcribe(0), 0}, {transcribe(0), 100}}, 2},
        {"transcribe with one merge key", {{transcribe(7), 0}, {transcribe(7), 100}}, 1},
        {"transition, same parameter",
         {{transition(4, L"Softness"), 0}, {transition(4, L"Softness"), 100}},
         1},
        {"transition, another transition",
         {{transition(4, L"Softness"), 0}, {transition(6, L"Softness"), 100}},
         2},
        {"track height, same track", {{height(5), 0}, {height(5), 100}}, 1},
        {"track height, another track", {{height(5), 0}, {height(6), 100}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::string before = Describe(f.project);
        std::vector<std::shared_ptr<int>> runs;
        double value = 10;
        for (const Step& step : c.steps) {
            ProjectCommandPtr command = step.make(f.sequence, SetOpacity(f.clip, value));
            value += 10;
            runs.push_back(testing::CountRuns(*command));
            EXPECT_EQ(f.PushAfter(step.gapMs, std::move(command)), 0);
        }
        const std::string after = Describe(f.project);
        EXPECT_EQ(f.stack.commands.size(), c.undoSteps);
        for (std::size_t i = 0; i < c.undoSteps; ++i) EXPECT_TRUE(f.Undo());
        EXPECT_EQ(Describe(f.project), before);
        for (std::size_t i = 0; i < c.undoSteps; ++i) EXPECT_TRUE(f.Redo());
        EXPECT_EQ(Describe(f.project), after);
        for (const auto& count : runs) EXPECT_EQ(*count, 1);
    }
}

TEST(CoalescingEditTest, OnlyTheParameterEditsLimitPlaybackToTheirClip) {
    Fixture f;
    const Clip clip = *f.Seq().FindClip(f.clip);
    const PlaybackChangeSet clipOnly{
        false, {{f.sequence, clip.timelineStart, clip.timelineStart + clip.timelineDuration}}};
    struct Case {
        const char* label;
        std::function<ProjectCommandPtr(std::uint64_t, SequenceEdit::Edit)> make;
        PlaybackChangeSet expected;
    };
    const Case cases[] = {
        {"parameter",
         [&](std::uint64_t s, SequenceEdit::Edit e) {
             return std::make_unique<ParameterEdit>(L"Set", s, f.clip, ParamId::Opacity, 0, std::move(e));
         },
         clipOnly},
        {"effect parameter",
         [&](std::uint64_t s, SequenceEdit::Edit e) {
             return std::make_unique<EffectParameterEdit>(L"Set", s, f.clip, 1, L"Radius", 0, std::move(e));
         },
         clipOnly},
        {"background",
         [&](std::uint64_t s, SequenceEdit::Edit e) {
             return std::make_unique<BackgroundEdit>(L"Set", s, std::vector<std::uint64_t>{f.clip},
                                                     std::move(e));
         },
         PlaybackChangeSet{true, {}}},
        {"track height",
         [&](std::uint64_t s, SequenceEdit::Edit e) {
             return std::make_unique<TrackHeightEdit>(L"Set", s, f.v1, std::move(e));
         },
         PlaybackChangeSet{}},
    };
    double value = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(f.Push(c.make(f.sequence, SetOpacity(f.clip, value++))), 0);
        EXPECT_EQ(f.stack.pendingChanges, c.expected);
        ASSERT_TRUE(f.Undo());
        EXPECT_EQ(f.stack.pendingChanges, c.expected);
    }
}

TEST(CoalescingEditTest, TheDefaultMotionAnchorIsPinnedToTheSourceCentre) {
    struct Case {
        const char* label;
        ClipKind kind;
        int mediaWidth;
        int mediaHeight;
        bool changed;
        double anchorX;
        double anchorY;
    };
    const Case cases[] = {
        {"video of 1280 x 720", ClipKind::Video, 1280, 720, true, 640, 360},
        {"video of 1 x 1", ClipKind::Video, 1, 1, true, 0.5, 0.5},
        {"video without a size already sits at the frame centre", ClipKind::Video, 0, 0, false, 960, 540},
        {"title already sits at the frame centre", ClipKind::Title, 1280, 720, false, 960, 540},
        {"audio is left alone", ClipKind::Audio, 1280, 720, false, 960, 540},
        {"transcript is left alone", ClipKind::Transcript, 1280, 720, false, 960, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        f.project.FindMedia(f.media)->width = c.mediaWidth;
        f.project.FindMedia(f.media)->height = c.mediaHeight;
        Sequence& sequence = *f.project.FindSequence(f.sequence);
        Clip clip = *sequence.FindClip(f.clip);
        clip.kind = c.kind;
        clip.motion.CenterIn(1920, 1080);
        ASSERT_TRUE(clip.motion.IsDefaultFor(1920, 1080));
        EXPECT_EQ(MaterializeDefaultMotionAnchor(f.project, sequence, clip), c.changed);
        EXPECT_EQ(clip.motion.anchorX.constant, c.anchorX);
        EXPECT_EQ(clip.motion.anchorY.constant, c.anchorY);
        if (c.changed) {
            EXPECT_FALSE(MaterializeDefaultMotionAnchor(f.project, sequence, clip));
        }
    }
}

TEST(CoalescingEditTest, AMovedPictureKeepsItsAnchor) {
    Fixture f;
    Sequence& sequence = *f.project.FindSequence(f.sequence);
    Clip clip = *sequence.FindClip(f.clip);
    clip.motion.CenterIn(1920, 1080);
    clip.motion.positionX.constant += 100;
    const Motion before = clip.motion;
    EXPECT_FALSE(MaterializeDefaultMotionAnchor(f.project, sequence, clip));
    EXPECT_EQ(clip.motion.anchorX, before.anchorX);
}

}  // namespace
}  // namespace kvr::project
