#include "editor/project/Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvr::project::AudioLevels;
using kvr::project::Motion;
using kvr::project::ScaleMode;
using kvr::project::UvTransform;
using kvr::project::UvWrap;

bool IsStatic(const vy::Curve& curve, double value) {
    return curve.keys.empty() && curve.constant == value;
}

TEST(Motion, NewMotionIsUnscaledUnrotatedAndUntextured) {
    const Motion m;
    EXPECT_EQ(m.scaleMode, ScaleMode::None);
    EXPECT_EQ(m.scaleFilter, kvr::project::ScaleFilter::Auto);
    EXPECT_EQ(m.background.a, 0.0f);
    struct Case {
        const char* field;
        const vy::Curve& curve;
        double value;
    };
    const Case cases[] = {
        {"positionX", m.positionX, 0},
        {"positionY", m.positionY, 0},
        {"scale", m.scale, 100},
        {"scaleWidth", m.scaleWidth, 100},
        {"rotation", m.rotation, 0},
        {"anchorX", m.anchorX, 0},
        {"anchorY", m.anchorY, 0},
        {"uv.offsetU", m.uv.offsetU, 0},
        {"uv.offsetV", m.uv.offsetV, 0},
        {"uv.velocityU", m.uv.velocityU, 0},
        {"uv.velocityV", m.uv.velocityV, 0},
        {"uv.tileU", m.uv.tileU, 1},
        {"uv.tileV", m.uv.tileV, 1},
        {"uv.rotation", m.uv.rotation, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(IsStatic(c.curve, c.value));
    }
    EXPECT_TRUE(m.uniformScale);
    EXPECT_TRUE(m.positionSpatial.empty());
    EXPECT_EQ(m.positionSpatialAspect, 1.0);
    EXPECT_FALSE(m.uv.enabled);
    EXPECT_EQ(m.uv.wrap, UvWrap::Repeat);
    EXPECT_TRUE(m.uv.IsDefault());

    const kvr::project::Crop crop;
    for (const vy::Curve* side : {&crop.left, &crop.top, &crop.right, &crop.bottom}) {
        EXPECT_TRUE(IsStatic(*side, 0));
    }
    const AudioLevels audio;
    EXPECT_TRUE(IsStatic(audio.gainDb, 0));
    EXPECT_TRUE(IsStatic(audio.pan, 0));
    EXPECT_TRUE(audio.channelLevels.empty());
}

TEST(Motion, TextureTransformIsDefaultOnlyWhenDisabledRepeatingAndUnanimated) {
    struct Case {
        std::string name;
        void (*change)(UvTransform&);
    };
    const Case cases[] = {
        {"enabled", [](UvTransform& uv) { uv.enabled = true; }},
        {"wrap", [](UvTransform& uv) { uv.wrap = UvWrap::Mirror; }},
        {"offsetU", [](UvTransform& uv) { uv.offsetU.constant = 0.1; }},
        {"offsetV", [](UvTransform& uv) { uv.offsetV.constant = 0.1; }},
        {"velocityU", [](UvTransform& uv) { uv.velocityU.constant = 1; }},
        {"velocityV", [](UvTransform& uv) { uv.velocityV.constant = 1; }},
        {"tileU", [](UvTransform& uv) { uv.tileU.constant = 2; }},
        {"tileV", [](UvTransform& uv) { uv.tileV.constant = 0; }},
        {"rotation", [](UvTransform& uv) { uv.rotation.constant = 45; }},
        // A key at the default value still animates the curve.
        {"keyed tile", [](UvTransform& uv) { uv.tileU.SetKey(0, 1, vy::Interpolation::Linear); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UvTransform uv;
        c.change(uv);
        EXPECT_FALSE(uv.IsDefault());
    }
}

TEST(Motion, AnEnabledTextureTransformStretchesWhateverTheScaleMode) {
    Motion m;
    m.scaleMode = ScaleMode::AspectFill;
    EXPECT_EQ(kvr::project::EffectiveScaleMode(m), ScaleMode::AspectFill);
    m.uv.enabled = true;
    EXPECT_EQ(kvr::project::EffectiveScaleMode(m), ScaleMode::Stretch);
}

TEST(Motion, CopyingAKeyedMotionGivesIndependentKeysAndPath) {
    Motion first;
    first.positionX.SetKey(0, 10, vy::Interpolation::Linear);
    first.positionX.SetKey(vy::kTicksPerSecond, 20, vy::Interpolation::Linear);
    first.positionSpatial = {{0, kvr::project::SpatialInterpolation::Bezier, 1, 2, 3, 4},
                             {vy::kTicksPerSecond, kvr::project::SpatialInterpolation::Linear, 0, 0, 0, 0}};
    first.uv.tileU.SetKey(0, 3, vy::Interpolation::Hold);

    Motion copy = first;
    copy.positionX.keys[1].value = 99;
    copy.positionSpatial[0].outTangentX = -1;
    copy.uv.tileU.keys[0].value = 4;
    EXPECT_EQ(first.positionX.keys[1].value, 20);
    EXPECT_EQ(first.positionSpatial[0].outTangentX, 1);
    EXPECT_EQ(first.uv.tileU.keys[0].value, 3);

    Motion& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.positionX.keys.size(), 2u);

    Motion moved = std::move(copy);
    EXPECT_TRUE(copy.positionX.keys.empty());
    EXPECT_TRUE(copy.positionSpatial.empty());
    EXPECT_TRUE(copy.uv.tileU.keys.empty());
    EXPECT_EQ(moved.positionSpatial.size(), 2u);
}

TEST(AudioLevels, SetChannelLevelKeepsTheVectorSparse) {
    struct Step {
        size_t index;
        double level;
        bool changed;
        std::vector<double> after;
    };
    const Step steps[] = {
        {3, 0.5, true, {1, 1, 1, 0.5}},
        {3, 0.5, false, {1, 1, 1, 0.5}},  // unchanged
        {0, 0.25, true, {0.25, 1, 1, 0.5}},
        {3, 1.0, true, {0.25}},    // trailing ones are trimmed
        {5, 1.0, false, {0.25}},   // beyond the end a level of 1 is already the case
        {1, 1.7, false, {0.25}},   // clamped to 1: nothing to store
        {1, -2, true, {0.25, 0}},  // clamped to 0
        {64, 0.5, false, {0.25, 0}},
        {1, std::numeric_limits<double>::quiet_NaN(), false, {0.25, 0}},
        {1, std::numeric_limits<double>::infinity(), false, {0.25, 0}},
        {63, 0.75, true, {}},  // filled below
        {0, 1, true, {}},
        {1, 1, true, {}},
        {63, 1, true, {}},
    };
    AudioLevels audio;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(audio.SetChannelLevel(s.index, s.level), s.changed);
        if (i < 10) {
            EXPECT_EQ(audio.channelLevels, s.after);
        }
    }
    EXPECT_TRUE(audio.channelLevels.empty());

    AudioLevels full;
    EXPECT_TRUE(full.SetChannelLevel(63, 0.75));
    ASSERT_EQ(full.channelLevels.size(), AudioLevels::kMaxChannelLevels);
    EXPECT_EQ(full.channelLevels.back(), 0.75);
    EXPECT_EQ(full.channelLevels.front(), 1.0);
}

TEST(AudioLevels, ALevelAboveOneStoresOne) {
    AudioLevels audio;
    ASSERT_TRUE(audio.SetChannelLevel(2, 0.5));
    EXPECT_TRUE(audio.SetChannelLevel(0, 0.1));
    EXPECT_TRUE(audio.SetChannelLevel(0, 1.7));
    EXPECT_EQ(audio.channelLevels, (std::vector<double>{1, 1, 0.5}));
}

}  // namespace
