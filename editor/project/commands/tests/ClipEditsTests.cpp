#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/commands/ClipEdits.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project::commands {
namespace {

using testing::ClipAtFrames;
using testing::ExpectNoStep;
using testing::ExpectRoundTrip;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One clip of each kind that matters on V1 and A1, and a video clip on a locked V2.
struct Fixture : testing::SequenceFixture {
    std::uint64_t video = Add(v1, ClipKind::Video, 0);
    std::uint64_t title = Add(v1, ClipKind::Title, 25);
    std::uint64_t blank = Add(v1, ClipKind::Blank, 50);
    std::uint64_t visualization = Add(v1, ClipKind::Visualization, 75);
    std::uint64_t audio = Add(a1, ClipKind::Audio, 0);
    std::uint64_t locked = AddLocked();

    std::uint64_t Add(std::uint64_t track, ClipKind kind, std::int64_t frame) {
        Clip clip = ClipAtFrames(project.TakeId(), frame, 25, testing::kRate25, kind);
        clip.sourceId = media;
        clip.motion.CenterIn(1920, 1080);
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(track)->Insert(clip));
        return clip.id;
    }
    std::uint64_t AddLocked() {
        Sequence& s = *project.FindSequence(sequence);
        Track* track = command_detail::AppendTrack(project, s, TrackKind::Video);
        const std::uint64_t id = Add((*track)->id, ClipKind::Video, 0);
        project.FindSequence(sequence)->FindTrack((*track)->id)->MutableData().locked = true;
        return id;
    }
    std::vector<std::uint64_t> All() const { return {video, title, blank, visualization, audio, locked}; }
    const Clip& Get(std::uint64_t id) { return *Seq().FindClip(id); }
    std::string Look(std::uint64_t id) {
        std::ostringstream out;
        testing::DescribeLook(out, Get(id));
        return out.str();
    }
};

TEST(ClipCompositingTest, EachEditChangesTheClipKindsItAppliesTo) {
    using Ids = std::vector<std::uint64_t>;
    struct Case {
        const char* label;
        std::function<ProjectCommandPtr(std::uint64_t, Ids)> make;
        std::vector<ClipKind> changed;
    };
    const std::vector<ClipKind> every{ClipKind::Video, ClipKind::Title, ClipKind::Blank,
                                      ClipKind::Visualization, ClipKind::Audio};
    const std::vector<ClipKind> notTitle{ClipKind::Video, ClipKind::Blank, ClipKind::Visualization,
                                         ClipKind::Audio};
    UvTransformEdit enable;
    enable.enabled = true;
    const Case cases[] = {
        {"blend mode", [](std::uint64_t s, Ids ids) { return SetBlendMode(s, ids, BlendMode::Multiply); },
         every},
        {"scale mode", [](std::uint64_t s, Ids ids) { return SetScaleMode(s, ids, ScaleMode::AspectFit); },
         notTitle},
        {"scale filter", [](std::uint64_t s, Ids ids) { return SetScaleFilter(s, ids, ScaleFilter::Sharp); },
         notTitle},
        {"background",
         [](std::uint64_t s, Ids ids) {
             return SetClipBackground(s, ids, {1, 0, 0, 1});
         },
         notTitle},
        {"blank colour",
         [](std::uint64_t s, Ids ids) {
             return SetBlankColor(s, ids, {0, 1, 0, 1});
         },
         {ClipKind::Blank, ClipKind::Visualization}},
        {"unlink scale", [](std::uint64_t s, Ids ids) { return SetUniformScale(s, ids, false, 0); }, every},
        {"UV transform", [&](std::uint64_t s, Ids ids) { return SetUvTransform(s, ids, enable, 0); }, every},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(c.make(1, {}));
        Fixture f;
        std::vector<std::string> before;
        for (std::uint64_t id : f.All()) before.push_back(f.Look(id));
        ExpectRoundTrip(f, c.make(f.sequence, f.All()));
        for (std::size_t i = 0; i < f.All().size(); ++i) {
            const Clip& clip = f.Get(f.All()[i]);
            const bool expected = f.All()[i] != f.locked &&
                                  std::find(c.changed.begin(), c.changed.end(), clip.kind) != c.changed.end();
            EXPECT_EQ(f.Look(clip.id) != before[i], expected) << "clip kind " << static_cast<int>(clip.kind);
        }
        // Asking for what is already there changes nothing.
        ExpectNoStep(f, c.make(f.sequence, f.All()), 1);
    }
}

TEST(ClipCompositingTest, EditsThatFindNothingToChangeLeaveNoStep) {
    Fixture f;
    ExpectNoStep(f, SetBlankColor(f.sequence, {f.video}, {0, 1, 0, 1}), 1);
    ExpectNoStep(f, SetScaleMode(f.sequence, {f.title}, ScaleMode::Stretch), 1);
    ExpectNoStep(f, SetBlendMode(f.sequence, {f.locked, 999}, BlendMode::Screen), 1);
    EXPECT_FALSE(SetUvTransform(f.sequence, {f.video}, UvTransformEdit{}, 0));
}

TEST(ClipCompositingTest, ValuesThatAreNotFiniteAreRefused) {
    Fixture f;
    UvTransformEdit uv;
    uv.tileU = kNaN;
    const float inf = std::numeric_limits<float>::infinity();
    ExpectNoStep(f, SetUvTransform(f.sequence, {f.video}, uv, 0), 2);
    ExpectNoStep(f, SetClipBackground(f.sequence, {f.video}, {inf, 0, 0, 1}), 2);
    ExpectNoStep(f, SetBlankColor(f.sequence, {f.blank}, {0, 0, 0, std::nanf("")}), 2);
    ExpectNoStep(f, SetParameter(f.sequence, f.video, ParamId::Opacity, kNaN, 0), 2);
    ExpectNoStep(f, SetParameter(f.sequence, f.video, ParamId::Opacity, -HUGE_VAL, 0), 2);
}

TEST(ClipCompositingTest, AKeyedUvCurveGetsItsValueInAKeyAtTheTime) {
    Fixture f;
    const std::int64_t start = f.Get(f.blank).timelineStart;
    f.project.FindSequence(f.sequence)->FindClip(f.blank)->motion.uv.tileU.SetKeyValue(0, 1);
    UvTransformEdit uv;
    uv.tileU = 3;
    const Clip before = f.Get(f.blank);
    ExpectRoundTrip(f, SetUvTransform(f.sequence, {f.blank}, uv, start + testing::kSecond / 2));
    const Clip& after = f.Get(f.blank);
    ASSERT_EQ(after.motion.uv.tileU.keys.size(), 2u);
    EXPECT_EQ(after.motion.uv.tileU.KeyAt(testing::kSecond / 2)->value, 3);
    EXPECT_EQ(after.motion.uv.tileU.constant, before.motion.uv.tileU.constant);
    EXPECT_EQ(after.motion.uv.tileV, before.motion.uv.tileV);
    EXPECT_EQ(after.motion.uv.offsetU, before.motion.uv.offsetU);
}

TEST(ClipCompositingTest, UnlinkingKeepsTheWidthTheKeyedScaleGivesAtTheTime) {
    Fixture f;
    const std::int64_t start = f.Get(f.blank).timelineStart;
    vy::Curve& scale = f.project.FindSequence(f.sequence)->FindClip(f.blank)->motion.scale;
    scale.SetKeyValue(0, 100);
    scale.SetKeyValue(2 * testing::kSecond, 200);
    ExpectRoundTrip(f, SetUniformScale(f.sequence, {f.blank}, false, start + testing::kSecond));
    const Motion& motion = f.Get(f.blank).motion;
    EXPECT_FALSE(motion.uniformScale);
    EXPECT_DOUBLE_EQ(motion.scaleWidth.constant, motion.scale.Evaluate(testing::kSecond));
    EXPECT_DOUBLE_EQ(motion.scaleWidth.constant, 150);
    ExpectRoundTrip(f, SetUniformScale(f.sequence, {f.blank}, true, 0));
    EXPECT_TRUE(f.Get(f.blank).motion.uniformScale);
}

TEST(ClipCompositingTest, BackgroundDragsOnTheSameClipsMergeIntoOneStep) {
    Fixture f;
    EXPECT_EQ(f.PushAfter(0, SetClipBackground(f.sequence, {f.video, f.blank}, {1, 0, 0, 1})), 0);
    EXPECT_EQ(f.PushAfter(100, SetClipBackground(f.sequence, {f.video, f.blank}, {0, 1, 0, 1})), 0);
    EXPECT_EQ(f.stack.commands.size(), 1u);
    EXPECT_EQ(f.PushAfter(100, SetClipBackground(f.sequence, {f.blank, f.video}, {0, 0, 1, 1})), 0);
    EXPECT_EQ(f.stack.commands.size(), 2u);
    EXPECT_EQ(f.PushAfter(100, SetBlankColor(f.sequence, {f.blank}, {0, 0, 1, 1})), 0);
    EXPECT_EQ(f.PushAfter(100, SetBlankColor(f.sequence, {f.blank}, {0, 1, 1, 1})), 0);
    EXPECT_EQ(f.stack.commands.size(), 3u);
}

TEST(SetParameterTest, RefusesWhatTheClipCannotTake) {
    struct Case {
        const char* label;
        bool onLocked;
        std::uint64_t clip;  // 0: the video clip
        ParamId param;
    };
    const Case cases[] = {
        {"a clip on a locked track", true, 0, ParamId::Opacity},
        {"a missing clip", false, 999, ParamId::Opacity},
        {"volume on a video clip", false, 0, ParamId::Volume},
        {"an unknown parameter", false, 0, static_cast<ParamId>(77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::uint64_t clip = c.onLocked ? f.locked : (c.clip ? c.clip : f.video);
        ExpectNoStep(f, SetParameter(f.sequence, clip, c.param, 50, 0), 2);
    }
}

TEST(SetParameterTest, SetsTheValueOnceAndALabelNamingTheParameter) {
    Fixture f;
    auto command = SetParameter(f.sequence, f.audio, ParamId::Volume, -6, 0);
    EXPECT_EQ(command->Label(), L"Set " + std::wstring(ParameterName(ParamId::Volume)));
    ExpectRoundTrip(f, std::move(command));
    EXPECT_EQ(f.Get(f.audio).audio.gainDb.constant, -6);
    ExpectNoStep(f, SetParameter(f.sequence, f.audio, ParamId::Volume, -6, 0), 1);
}

TEST(SetParameterTest, PositionOnADefaultMotionFirstPinsTheAnchorToTheSourceCentre) {
    Fixture f;
    f.project.FindMedia(f.media)->width = 1;
    f.project.FindMedia(f.media)->height = 1;
    // The same value finds nothing to change, and so leaves the anchor where it was.
    ExpectNoStep(f, SetParameter(f.sequence, f.video, ParamId::PositionX, 960, 0), 1);
    EXPECT_EQ(f.Get(f.video).motion.anchorX.constant, 960);

    ExpectRoundTrip(f, SetParameter(f.sequence, f.video, ParamId::PositionX, 100, 0));
    const Motion& motion = f.Get(f.video).motion;
    EXPECT_EQ(motion.positionX.constant, 100);
    EXPECT_EQ(motion.anchorX.constant, 0.5);
    EXPECT_EQ(motion.anchorY.constant, 0.5);
    ExpectNoStep(f, SetParameter(f.sequence, f.video, ParamId::PositionX, 100, 0), 1);
}

TEST(SetParameterTest, AKeyedPositionTakesTheValueInItsKeyAtTheClipRelativeTime) {
    Fixture f;
    Clip& clip = *f.project.FindSequence(f.sequence)->FindClip(f.video);
    clip.motion.positionX.SetKeyValue(0, 0);
    clip.motion.positionX.SetKeyValue(testing::kSecond / 2, 500);
    clip.motion.positionY.SetKeyValue(0, 0);
    ExpectRoundTrip(f, SetParameter(f.sequence, f.video, ParamId::PositionX, 700, testing::kSecond / 2));
    EXPECT_EQ(f.Get(f.video).motion.positionX.KeyAt(testing::kSecond / 2)->value, 700);
    EXPECT_EQ(f.Get(f.video).motion.PositionKeyTimes().size(), 2u);
}

TEST(SetParameterTest, ValuesAtOneTimeMergeAndAtAnotherTimeDoNot) {
    Fixture f;
    const std::string before = testing::Describe(f.project);
    EXPECT_EQ(f.PushAfter(0, SetParameter(f.sequence, f.video, ParamId::Opacity, 50, 0)), 0);
    EXPECT_EQ(f.PushAfter(300, SetParameter(f.sequence, f.video, ParamId::Opacity, 40, 0)), 0);
    EXPECT_EQ(f.stack.commands.size(), 1u);
    EXPECT_TRUE(f.Undo());
    EXPECT_EQ(testing::Describe(f.project), before);
    EXPECT_TRUE(f.Redo());
    EXPECT_EQ(f.Get(f.video).opacity.constant, 40);
    EXPECT_EQ(f.PushAfter(500, SetParameter(f.sequence, f.video, ParamId::Opacity, 30, 0)), 0);
    EXPECT_EQ(f.stack.commands.size(), 2u);
}

}  // namespace
}  // namespace kvr::project::commands
