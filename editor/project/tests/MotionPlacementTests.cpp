#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "editor/project/Clip.h"

namespace {

using kvr::project::BlendMode;
using kvr::project::Motion;
using kvr::project::ScaleMode;
using kvr::project::UvWrap;

constexpr int64_t kSecond = vy::kTicksPerSecond;

TEST(MotionPlacement, NamesReadBackOnlyWhenWholeAndExact) {
    EXPECT_EQ(kvr::project::BlendModeFromName(L"Subtract"), BlendMode::Subtract);
    EXPECT_EQ(kvr::project::BlendModeFromName(L"Color Dodge"), BlendMode::ColorDodge);
    for (const wchar_t* name : {L"normal", L"Add ", L"", L"multiply"}) {
        SCOPED_TRACE(std::wstring(name));
        EXPECT_EQ(kvr::project::BlendModeFromName(name), BlendMode::Normal);
    }
    const char* const wraps[] = {"Repeat", "Mirror", "Edge", "Transparent"};
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_STREQ(kvr::project::UvWrapName(static_cast<UvWrap>(v)), wraps[v]);
        EXPECT_EQ(kvr::project::UvWrapFromName(std::wstring(wraps[v], wraps[v] + std::strlen(wraps[v]))),
                  static_cast<UvWrap>(v));
    }
    EXPECT_STREQ(kvr::project::UvWrapName(static_cast<UvWrap>(4)), "Repeat");
    EXPECT_EQ(kvr::project::UvWrapFromName(L"mirror"), UvWrap::Repeat);
}

TEST(MotionPlacement, ScaleFitFollowsTheMode) {
    struct Case {
        const char* label;
        ScaleMode mode;
        double sw, sh;
        std::pair<double, double> expected;
    };
    const Case cases[] = {
        {"fit", ScaleMode::AspectFit, 1280, 720, {1.5, 1.5}},
        {"fill", ScaleMode::AspectFill, 1000, 1000, {1.92, 1.92}},
        {"stretch", ScaleMode::Stretch, 1000, 1000, {1.92, 1.08}},
        {"none", ScaleMode::None, 1000, 1000, {1, 1}},
        {"a source without area", ScaleMode::AspectFit, 0, 720, {1, 1}},
        {"an unknown mode", static_cast<ScaleMode>(9), 1000, 1000, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [x, y] = kvr::project::EvaluateScaleFit(c.mode, 1920, 1080, c.sw, c.sh);
        EXPECT_DOUBLE_EQ(x, c.expected.first);
        EXPECT_DOUBLE_EQ(y, c.expected.second);
    }
    Motion m;
    m.scaleMode = ScaleMode::AspectFill;
    m.uv.enabled = true;
    EXPECT_EQ(kvr::project::EffectiveScaleMode(m), ScaleMode::Stretch);
}

TEST(MotionPlacement, CentringAndFittingPlaceThePictureAndDropKeys) {
    Motion m;
    m.positionX.SetKey(5, 10, vy::Interpolation::Linear);
    m.positionSpatial = {{5, kvr::project::SpatialInterpolation::Bezier, 1, 1, 1, 1}};
    m.positionSpatialAspect = 2;
    m.scale = vy::Curve{50, {}};
    EXPECT_EQ(m.CenterIn(1920, 1080), (std::pair<double, double>{960, 540}));
    EXPECT_TRUE(m.positionX.keys.empty());
    EXPECT_TRUE(m.positionSpatial.empty());
    EXPECT_EQ(m.positionSpatialAspect, 1);
    EXPECT_EQ(m.scale.constant, 50);  // untouched
    EXPECT_FALSE(m.IsDefaultFor(1920, 1080));
    m.scale.constant = 100;
    EXPECT_TRUE(m.IsDefaultFor(1920, 1080));
    EXPECT_FALSE(m.IsAnimated());

    const kvr::project::MotionFit fit = m.FitIn(1920, 1080, 1280, 720);
    EXPECT_EQ(fit.anchorX, 640);
    EXPECT_EQ(fit.anchorY, 360);
    EXPECT_DOUBLE_EQ(fit.scale, 150);
    EXPECT_DOUBLE_EQ(m.scaleWidth.constant, 150);

    m.scale.constant = 70;
    const kvr::project::MotionFit none = m.FitIn(1920, 1080, 0, 720);
    EXPECT_EQ(none.scale, 0);
    EXPECT_EQ(none.anchorX, 960);
    EXPECT_EQ(m.scale.constant, 70);

    m.uv.tileU.SetKey(0, 2, vy::Interpolation::Linear);
    EXPECT_FALSE(m.IsAnimated());
    m.rotation.SetKey(0, 2, vy::Interpolation::Linear);
    EXPECT_TRUE(m.IsAnimated());
    kvr::project::Crop crop;
    EXPECT_TRUE(crop.IsDefault());
    crop.top.constant = 1;
    EXPECT_FALSE(crop.IsDefault());
}

TEST(MotionPlacement, CurvesIntegrateInValueSeconds) {
    const vy::Curve fifty{50, {}};
    EXPECT_DOUBLE_EQ(kvr::project::IntegrateCurve(fifty, 0, kSecond), 50);
    vy::Curve ramp;
    ramp.SetKey(0, 0, vy::Interpolation::Linear);
    ramp.SetKey(2 * kSecond, 20, vy::Interpolation::Linear);
    EXPECT_NEAR(kvr::project::IntegrateCurve(ramp, 0, 2 * kSecond), 20, 1e-9);
    EXPECT_NEAR(kvr::project::IntegrateCurve(ramp, -kSecond, kSecond), 5,
                1e-9);  // flat 0 before the first key
    EXPECT_EQ(kvr::project::IntegrateCurve(ramp, kSecond, kSecond), 0);
    EXPECT_EQ(kvr::project::IntegrateCurve(ramp, 2 * kSecond, 0), 0);
}

TEST(MotionPlacement, UvTransformsScrollTileRotateAndWrap) {
    kvr::project::UvTransform uv;
    uv.wrap = UvWrap::Mirror;
    uv.offsetU = vy::Curve{10, {}};
    const kvr::project::UvSample off = kvr::project::EvaluateUvTransform(uv, kSecond);
    EXPECT_EQ(off.offsetU, 0);
    EXPECT_EQ(off.tileU, 1);
    EXPECT_EQ(off.wrap, UvWrap::Mirror);

    uv.enabled = true;
    uv.velocityV = vy::Curve{20, {}};
    uv.tileU = vy::Curve{3, {}};
    const kvr::project::UvSample s = kvr::project::EvaluateUvTransform(uv, 2 * kSecond);
    EXPECT_DOUBLE_EQ(s.offsetU, 0.1);
    EXPECT_DOUBLE_EQ(s.offsetV, 0.4);
    EXPECT_EQ(s.tileU, 3);
    EXPECT_DOUBLE_EQ(kvr::project::EvaluateUvTransform(uv, -kSecond).offsetV,
                     0);  // times before 0 count as 0

    struct Case {
        const char* label;
        UvWrap wrap;
        double u;
        double expectedU;
        bool outside;
    };
    const Case cases[] = {
        {"mirror past the right edge", UvWrap::Mirror, 1.25, 0.75, false},
        {"mirror before the left edge", UvWrap::Mirror, -0.25, 0.25, false},
        {"transparent keeps and flags", UvWrap::Transparent, 1.25, 1.25, true},
        {"transparent inside", UvWrap::Transparent, 0.5, 0.5, false},
        {"edge clamps", UvWrap::Edge, 1.25, 1.0, false},
        {"repeat wraps", UvWrap::Repeat, 1.25, 0.25, false},
        {"an unknown wrap repeats", static_cast<UvWrap>(7), -0.25, 0.75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvr::project::UvSample identity;
        identity.wrap = c.wrap;
        const kvr::project::UvCoordinate out = kvr::project::ApplyUvTransform(identity, 1.0, c.u, 0.5);
        EXPECT_DOUBLE_EQ(out.u, c.expectedU);
        EXPECT_DOUBLE_EQ(out.v, 0.5);
        EXPECT_EQ(out.outside, c.outside);
    }

    kvr::project::UvSample turned;
    turned.rotation = 90;
    turned.wrap = UvWrap::Transparent;
    const auto wide = kvr::project::ApplyUvTransform(turned, 2.0, 0.75, 0.5);
    EXPECT_NEAR(wide.u, 0.5, 1e-12);
    EXPECT_NEAR(wide.v, 0.0, 1e-12);  // a quarter of the width is half of the height at aspect 2
    for (double aspect : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(aspect);
        const auto square = kvr::project::ApplyUvTransform(turned, aspect, 0.75, 0.5);
        EXPECT_NEAR(square.u, 0.5, 1e-12);
        EXPECT_NEAR(square.v, 0.25, 1e-12);
    }
}

TEST(MotionPlacement, SourceFramingBecomesMotionAndCrop) {
    EXPECT_EQ(kvr::project::ScaleModeForFit(vy::FramingFit::Fill), ScaleMode::AspectFill);
    EXPECT_EQ(kvr::project::ScaleModeForFit(vy::FramingFit::Stretch), ScaleMode::Stretch);
    EXPECT_EQ(kvr::project::ScaleModeForFit(static_cast<vy::FramingFit>(9)), ScaleMode::AspectFit);
    EXPECT_EQ(kvr::project::FramingFitForScaleMode(ScaleMode::None), vy::FramingFit::Fit);
    EXPECT_EQ(kvr::project::FramingFitForScaleMode(ScaleMode::AspectFill), vy::FramingFit::Fill);

    kvr::project::Clip full;
    full.motion.scale = vy::Curve{40, {}};
    vy::SourceFraming whole;
    whole.fit = vy::FramingFit::Fill;
    kvr::project::ApplySourceFraming(full, whole, 1920, 1080, 1280, 720);
    EXPECT_EQ(full.motion.scaleMode, ScaleMode::AspectFill);
    EXPECT_EQ(full.motion.scale.constant, 100);
    EXPECT_EQ(full.motion.anchorX.constant, 960);
    EXPECT_EQ(full.motion.anchorY.constant, 540);
    EXPECT_TRUE(full.crop.IsDefault());

    kvr::project::Clip boxed;
    vy::SourceFraming box;
    box.x = 0.5f;
    box.y = 0.5f;
    box.width = 0.5f;
    box.height = 0.5f;
    box.cropLeft = 0.25f;
    box.cropRight = 0.25f;
    kvr::project::ApplySourceFraming(boxed, box, 1920, 1080, 1000, 1000);
    EXPECT_EQ(boxed.motion.scaleMode, ScaleMode::None);
    EXPECT_EQ(boxed.crop.left.constant, 25);
    EXPECT_EQ(boxed.motion.positionX.constant, 1920 * 0.75);
    EXPECT_EQ(boxed.motion.positionY.constant, 1080 * 0.75);
    EXPECT_EQ(boxed.motion.anchorX.constant, 500);  // centre of the kept half of the source
    EXPECT_EQ(boxed.motion.anchorY.constant, 500);
    // A 500 x 1000 kept area fitted into a 960 x 540 box.
    EXPECT_DOUBLE_EQ(boxed.motion.scale.constant, 54);
    EXPECT_DOUBLE_EQ(boxed.motion.scaleWidth.constant, 54);
    EXPECT_TRUE(boxed.motion.uniformScale);
}

}  // namespace
