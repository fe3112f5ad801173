#include "editor/project/KineticMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/TimeBase.h"

namespace kvr::project {
namespace {

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

const EffectParam& Named(const std::vector<EffectParam>& params, const wchar_t* name) {
    for (const EffectParam& param : params) {
        if (param.name == name) return param;
    }
    static const EffectParam none;
    ADD_FAILURE() << "no parameter";
    return none;
}

std::vector<EffectParam> Build(KineticMove move, std::int64_t duration = 10 * kSecond) {
    return BuildKineticTransform(move, DefaultKineticParams(move), duration, 1920, 1080);
}

TEST(KineticMoves, CatalogKeysNamesAndDefaults) {
    ASSERT_EQ(KineticMoveCatalog().size(), 8u);
    KineticMove move = KineticMove::Pop;
    EXPECT_FALSE(KineticMoveFromKey("Drift", &move));
    EXPECT_FALSE(KineticMoveFromKey("", &move));
    EXPECT_EQ(move, KineticMove::Pop);
    EXPECT_TRUE(KineticMoveFromKey("drift", nullptr));
    EXPECT_TRUE(KineticMoveFromKey("slide_out", &move));
    EXPECT_EQ(move, KineticMove::SlideOut);
    EXPECT_TRUE(KineticMoveAccent(KineticMove::SlideOut));
    EXPECT_TRUE(KineticMoveAccent(KineticMove::SlowZoomOut));
    EXPECT_FALSE(KineticMoveAccent(KineticMove::PunchIn));
    const auto outside = static_cast<KineticMove>(8);
    EXPECT_EQ(std::wstring(KineticMoveName(outside)), L"Kinetic Move");
    EXPECT_EQ(std::string(KineticMoveKey(outside)), "");
    EXPECT_EQ(std::wstring(KineticMoveName(KineticMove::Float)), L"Float");
    const KineticAnimationParams fallback = DefaultKineticParams(outside);
    EXPECT_EQ(fallback.amount, 12);
    EXPECT_EQ(fallback.easing, vy::KineticEase::Smooth);
    const KineticAnimationParams slideIn = DefaultKineticParams(KineticMove::SlideIn);
    EXPECT_EQ(slideIn.directionDegrees, 180);
    EXPECT_EQ(slideIn.coveragePercent, 28);
    EXPECT_EQ(slideIn.easing, vy::KineticEase::Overshoot);
}

TEST(KineticMoves, KeysFollowTheMoveAtFixedProgresses) {
    struct Key {
        double seconds;
        double value;
    };
    struct Case {
        const char* label;
        KineticMove move;
        const wchar_t* param;
        std::vector<Key> keys;  // first, last and any checked in between
        std::size_t count;
    };
    const Case cases[] = {
        {"punch in",
         KineticMove::PunchIn,
         L"Scale",
         {{0, 100}, {0.366667, 105.898}, {1.1, 112.25}, {2.2, 114}},
         7},
        {"slow zoom in", KineticMove::SlowZoomIn, L"Scale", {{0, 100}, {10, 112}}, 2},
        {"slow zoom out", KineticMove::SlowZoomOut, L"Scale", {{0, 112}, {10, 100}}, 2},
        {"slide in", KineticMove::SlideIn, L"Position X", {{0, -1920}, {2.8, 0}}, 7},
        {"slide out", KineticMove::SlideOut, L"Position X", {{7.2, 0}, {10, 1920}}, 7},
        {"float", KineticMove::Float, L"Position Y", {{0, 14.7753}, {10, -14.7753}}, 7},
        {"drift", KineticMove::Drift, L"Position X", {{0, -134.4}, {10, 134.4}}, 2},
    };
    for (const Case& c : cases) {
        const std::vector<EffectParam> params = Build(c.move);
        const vy::Curve& curve = Named(params, c.param).value;
        ASSERT_EQ(curve.keys.size(), c.count) << c.label;
        for (const Key& key : c.keys) {
            const auto time = static_cast<std::int64_t>(std::llround(key.seconds * kSecond));
            EXPECT_NEAR(curve.Evaluate(time), key.value, 1e-3) << c.label << " at " << key.seconds;
        }
        EXPECT_EQ(curve.keys.front().time,
                  static_cast<std::int64_t>(std::llround(c.keys.front().seconds * kSecond)))
            << c.label;
    }
    // The slide overshoots past its mark on the way in; the float scales statically.
    EXPECT_GT(Named(Build(KineticMove::SlideIn), L"Position X").value.Evaluate(std::llround(1.87 * kSecond)),
              100);
    EXPECT_TRUE(Named(Build(KineticMove::Float), L"Scale").value.keys.empty());
    EXPECT_EQ(Named(Build(KineticMove::Float), L"Scale").value.constant, 108);
    EXPECT_NEAR(Named(Build(KineticMove::Float), L"Position X").value.keys.front().value, -72.17, 0.01);
}

TEST(KineticMoves, EdgeParametersFallBackToDefinedShapes) {
    KineticAnimationParams pop = DefaultKineticParams(KineticMove::Pop);
    pop.easing = vy::KineticEase::Linear;
    EXPECT_EQ(Named(BuildKineticTransform(KineticMove::Pop, pop, 10 * kSecond, 1920, 1080), L"Scale")
                  .value.keys.size(),
              7u);

    KineticAnimationParams negative = DefaultKineticParams(KineticMove::SlowZoomIn);
    negative.amount = -5;
    const vy::Curve zoom =
        Named(BuildKineticTransform(KineticMove::SlowZoomIn, negative, kSecond, 1920, 1080), L"Scale").value;
    EXPECT_EQ(zoom.Evaluate(kSecond), 100);

    KineticAnimationParams coverage = DefaultKineticParams(KineticMove::PunchIn);
    coverage.coveragePercent = 0;
    EXPECT_EQ(
        Named(BuildKineticTransform(KineticMove::PunchIn, coverage, 100 * kSecond, 1920, 1080), L"Scale")
            .value.keys.back()
            .time,
        kSecond);
    coverage.coveragePercent = 250;
    EXPECT_EQ(Named(BuildKineticTransform(KineticMove::PunchIn, coverage, 10 * kSecond, 1920, 1080), L"Scale")
                  .value.keys.back()
                  .time,
              10 * kSecond);

    for (KineticMove move : KineticMoveCatalog()) {
        for (const EffectParam& param : Build(move, 0))
            EXPECT_TRUE(param.value.keys.empty()) << KineticMoveKey(move);
        // The longest clip still gives keys inside it.
        const std::int64_t longest = std::numeric_limits<std::int64_t>::max();
        for (const EffectParam& param : Build(move, longest)) {
            for (const vy::Keyframe& key : param.value.keys) EXPECT_GE(key.time, 0) << KineticMoveKey(move);
        }
    }
    EXPECT_EQ(Named(Build(KineticMove::SlideOut, 0), L"Position X").value.constant, 1920);
    EXPECT_EQ(Named(Build(KineticMove::SlowZoomOut, 0), L"Scale").value.constant, 100);
}

}  // namespace
}  // namespace kvr::project
