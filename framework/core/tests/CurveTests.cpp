#include "framework/core/Curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vy::Curve;
using vy::Interpolation;
using vy::Keyframe;
using vy::kTicksPerSecond;

constexpr int64_t kHalf = kTicksPerSecond / 2;

Curve TwoKeys(Interpolation interpolation) {
    Curve curve;
    curve.SetKey(0, 0.0, interpolation);
    curve.SetKey(kTicksPerSecond, 10.0, interpolation);
    return curve;
}

TEST(Curve, StaticCurveEvaluatesToItsConstantWithNoVelocity) {
    Curve curve;
    curve.constant = 4.5;
    for (int64_t t : {std::numeric_limits<int64_t>::min(), int64_t{0}, kTicksPerSecond}) {
        EXPECT_EQ(curve.Evaluate(t), 4.5);
        EXPECT_EQ(curve.EvaluateVelocity(t), 0.0);
    }
}

TEST(Curve, SegmentsEvaluateByTheirStartKeysInterpolation) {
    struct Case {
        Interpolation interpolation;
        double valueAtHalf;
        double velocityAtHalf;
    };
    const Case cases[] = {
        {Interpolation::Linear, 5.0, 10.0},
        {Interpolation::Hold, 0.0, 0.0},
        {Interpolation::Bezier, 5.0, 10.0 * 1.5 / 1.005},
        {static_cast<Interpolation>(7), 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.interpolation));
        const Curve curve = TwoKeys(c.interpolation);
        EXPECT_NEAR(curve.Evaluate(kHalf), c.valueAtHalf, 1e-6);
        EXPECT_NEAR(curve.EvaluateVelocity(kHalf), c.velocityAtHalf, 1e-4);
        EXPECT_EQ(curve.Evaluate(-1), 0.0);
        EXPECT_EQ(curve.Evaluate(kTicksPerSecond + 1), 10.0);
        EXPECT_EQ(curve.EvaluateVelocity(-1), 0.0);
        EXPECT_EQ(curve.EvaluateVelocity(kTicksPerSecond + 1), 0.0);
        EXPECT_NEAR(curve.EvaluateVelocity(kTicksPerSecond), curve.EvaluateVelocity(kTicksPerSecond - 1),
                    1e-3);
    }
}

TEST(Curve, KeyTimesEvaluateToTheKeyValues) {
    Curve curve;
    curve.SetKey(0, 1.0, Interpolation::Bezier);
    curve.SetKey(1000, -3.0, Interpolation::Bezier);
    curve.SetKey(5000, 8.0, Interpolation::Linear);
    EXPECT_NEAR(curve.Evaluate(0), 1.0, 1e-6);
    EXPECT_NEAR(curve.Evaluate(1000), -3.0, 1e-6);
    EXPECT_EQ(curve.Evaluate(5000), 8.0);
    EXPECT_NEAR(curve.Evaluate(3000), -3.0 + 11.0 * 0.5, 1e-6);
}

TEST(Curve, BezierHandlesCanOvershoot) {
    Curve curve;
    Keyframe a;
    a.time = 0;
    a.value = 0.0;
    a.interpolation = Interpolation::Bezier;
    a.outHandleY = 1.5;
    Keyframe b = a;
    b.time = 100;
    b.value = 1.0;
    b.inHandleY = -0.5;
    curve.SetKey(a);
    curve.SetKey(b);
    EXPECT_GT(curve.Evaluate(50), 1.0);
}

TEST(Curve, SetKeyReplacesTheWholeKeyAndSetKeyValueKeepsHandles) {
    Curve curve;
    Keyframe key;
    key.time = 100;
    key.value = 1.0;
    key.interpolation = Interpolation::Bezier;
    key.outHandleX = 0.9;
    EXPECT_EQ(curve.SetKey(key), 0u);
    EXPECT_EQ(curve.SetKey(50, 2.0, Interpolation::Hold), 0u);
    EXPECT_EQ(curve.SetKey(200, 3.0, Interpolation::Hold), 2u);
    ASSERT_EQ(curve.keys.size(), 3u);

    EXPECT_EQ(curve.SetKeyValue(100, 7.0), 1u);
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys[1].value, 7.0);
    EXPECT_EQ(curve.keys[1].outHandleX, 0.9);
    EXPECT_EQ(curve.keys[1].interpolation, Interpolation::Bezier);

    EXPECT_EQ(curve.SetKey(100, 8.0, Interpolation::Linear), 1u);
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys[1], (Keyframe{100, 8.0, Interpolation::Linear, 0.33, 0.0, 0.33, 0.0}));

    EXPECT_EQ(curve.SetKeyValue(150, 9.0), 2u);
    EXPECT_EQ(curve.keys[2].interpolation, Interpolation::Linear);
    EXPECT_EQ(curve.keys.size(), 4u);
}

TEST(Curve, KeyLookupsAndRemovals) {
    Curve curve = TwoKeys(Interpolation::Linear);
    ASSERT_NE(curve.KeyAt(0), nullptr);
    EXPECT_EQ(curve.KeyAt(1), nullptr);
    curve.KeyAt(0)->value = 2.0;
    EXPECT_EQ(curve.keys[0].value, 2.0);
    EXPECT_FALSE(curve.RemoveKeyAt(1));
    EXPECT_FALSE(curve.RemoveKeyIndex(2));
    EXPECT_TRUE(curve.RemoveKeyIndex(1));
    EXPECT_TRUE(curve.RemoveKeyAt(0));
    EXPECT_TRUE(curve.keys.empty());
}

TEST(Curve, RemovingTheOnlyKeyHoldingItsValueLeavesAStaticCurve) {
    Curve curve;
    curve.constant = -1.0;
    curve.SetKey(100, 6.0, Interpolation::Linear);
    EXPECT_FALSE(curve.RemoveKeyHolding(5));
    EXPECT_TRUE(curve.RemoveKeyHolding(100));
    EXPECT_TRUE(curve.keys.empty());
    EXPECT_EQ(curve.constant, 6.0);

    Curve two = TwoKeys(Interpolation::Linear);
    two.constant = -1.0;
    EXPECT_TRUE(two.RemoveKeyHolding(0));
    ASSERT_EQ(two.keys.size(), 1u);
    EXPECT_EQ(two.keys[0].time, kTicksPerSecond);
    EXPECT_EQ(two.constant, -1.0);
}

TEST(Curve, EnablingAndDisablingAnimationKeepTheShownValue) {
    Curve curve;
    curve.constant = 3.0;
    curve.EnableAnimation(40);
    ASSERT_EQ(curve.keys.size(), 1u);
    EXPECT_EQ(curve.keys[0], (Keyframe{40, 3.0, Interpolation::Linear, 0.33, 0.0, 0.33, 0.0}));
    curve.EnableAnimation(80);
    EXPECT_EQ(curve.keys.size(), 1u);

    Curve animated = TwoKeys(Interpolation::Linear);
    animated.DisableAnimation(kHalf);
    EXPECT_TRUE(animated.keys.empty());
    EXPECT_DOUBLE_EQ(animated.constant, 5.0);
    animated.DisableAnimation(0);
    EXPECT_DOUBLE_EQ(animated.constant, 5.0);
}

TEST(Curve, ShiftAndScaleValues) {
    Curve curve = TwoKeys(Interpolation::Bezier);
    curve.constant = 2.0;
    curve.ShiftKeys(-10);
    EXPECT_EQ(curve.keys[0].time, -10);
    EXPECT_EQ(curve.keys[1].time, kTicksPerSecond - 10);
    curve.ScaleValues(-2.0);
    EXPECT_EQ(curve.constant, -4.0);
    EXPECT_EQ(curve.keys[1].value, -20.0);
    EXPECT_EQ(curve.keys[1].inHandleX, 0.33);
}

TEST(Curve, ScaleKeysByAHalfRoundsAwayFromZeroAndDropsCollisions) {
    Curve curve;
    curve.SetKey(-3, 1.0, Interpolation::Linear);
    curve.SetKey(3, 2.0, Interpolation::Linear);
    curve.SetKey(4, 3.0, Interpolation::Linear);
    curve.SetKey(10, 4.0, Interpolation::Linear);
    curve.ScaleKeys({1, 2});
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys[0].time, -2);
    EXPECT_EQ(curve.keys[1].time, 2);
    EXPECT_EQ(curve.keys[1].value, 2.0);
    EXPECT_EQ(curve.keys[2].time, 5);

    Curve unchanged = curve;
    curve.ScaleKeys({0, 1});
    curve.ScaleKeys({1, 0});
    EXPECT_EQ(curve, unchanged);
}

TEST(Curve, ScaleKeysByMinusOneMirrorsAHoldJump) {
    Curve curve;
    curve.SetKey(0, 0.0, Interpolation::Hold);
    curve.SetKey(1000, 10.0, Interpolation::Linear);
    curve.ScaleKeys({-1, 1});
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys[0].time, -1000);
    EXPECT_EQ(curve.keys[0].value, 10.0);
    EXPECT_EQ(curve.keys[0].interpolation, Interpolation::Hold);
    EXPECT_EQ(curve.keys[1].time, -999);
    EXPECT_EQ(curve.keys[1].value, 0.0);
    EXPECT_EQ(curve.keys[1].interpolation, Interpolation::Hold);
    EXPECT_EQ(curve.keys[2].time, 0);
    EXPECT_EQ(curve.keys[2].interpolation, Interpolation::Linear);
    EXPECT_EQ(curve.Evaluate(-1000), 10.0);
    EXPECT_EQ(curve.Evaluate(-500), 0.0);
}

TEST(Curve, ScaleKeysBackwardsSwapsHandlesAndKeepsTheShape) {
    Curve curve;
    Keyframe a{0, 0.0, Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4};
    Keyframe b{100, 10.0, Interpolation::Linear, 0.5, 0.6, 0.7, 0.8};
    curve.SetKey(a);
    curve.SetKey(b);
    const Curve original = curve;
    curve.ScaleKeys({1, -1});
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_EQ(curve.keys[0], (Keyframe{-100, 10.0, Interpolation::Bezier, 0.7, 0.8, 0.5, 0.6}));
    EXPECT_EQ(curve.keys[1], (Keyframe{0, 0.0, Interpolation::Linear, 0.3, 0.4, 0.1, 0.2}));
    for (int64_t t : {10, 25, 50, 75, 90}) {
        EXPECT_NEAR(curve.Evaluate(-t), original.Evaluate(t), 1e-5) << t;
    }
}

TEST(Curve, CanMoveKeysChecksDestinationsAndOverflow) {
    Curve curve;
    curve.SetKey(0, 0.0, Interpolation::Linear);
    curve.SetKey(10, 1.0, Interpolation::Linear);
    curve.SetKey(30, 2.0, Interpolation::Linear);
    const int64_t both[] = {0, 10};
    EXPECT_TRUE(curve.CanMoveKeys(both, 10, false));
    EXPECT_FALSE(curve.CanMoveKeys(both, 10, true));
    EXPECT_FALSE(curve.CanMoveKeys(both, 20, false));
    EXPECT_TRUE(curve.CanMoveKeys(both, 5, true));
    const int64_t missing[] = {0, 5};
    EXPECT_FALSE(curve.CanMoveKeys(missing, 1, false));
    const int64_t one[] = {30};
    EXPECT_FALSE(curve.CanMoveKeys(one, 0, true));
    EXPECT_TRUE(curve.CanMoveKeys(one, 0, false));
    EXPECT_FALSE(curve.CanMoveKeys(one, std::numeric_limits<int64_t>::max(), false));
    EXPECT_FALSE(curve.CanMoveKeys({}, 1, false));
    EXPECT_FALSE(Curve{}.CanMoveKeys(one, 1, false));
}

TEST(Curve, EqualityComparesKeysOrConstants) {
    Curve a = TwoKeys(Interpolation::Linear);
    Curve b = a;
    b.constant = 99.0;
    EXPECT_EQ(a, b);
    b.keys[1].inHandleY = 0.5;
    EXPECT_NE(a, b);
    Curve s1;
    s1.constant = 1.0;
    Curve s2;
    s2.constant = 1.0;
    EXPECT_EQ(s1, s2);
    s2.constant = 2.0;
    EXPECT_NE(s1, s2);
    Curve animated;
    animated.constant = 1.0;
    animated.SetKey(0, 1.0, Interpolation::Linear);
    EXPECT_NE(s1, animated);
}

}  // namespace
