#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "editor/project/Motion.h"

namespace {

using kvr::project::Motion;
using kvr::project::SpatialInterpolation;
using kvr::project::SpatialPositionKey;

// Position keys at 0, 100 and 200 through the given points.
Motion ThreeKeys(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
    Motion m;
    int64_t t = 0;
    for (const auto& [x, y] : {a, b, c}) {
        m.positionX.SetKey(t, x, vy::Interpolation::Linear);
        m.positionY.SetKey(t, y, vy::Interpolation::Linear);
        t += 100;
    }
    return m;
}

TEST(MotionPath, NeighboursCombineBothCurves) {
    Motion m;
    m.positionX.SetKey(100, 0, vy::Interpolation::Linear);
    m.positionX.SetKey(300, 0, vy::Interpolation::Linear);
    m.positionY.SetKey(150, 0, vy::Interpolation::Linear);
    m.positionY.SetKey(250, 0, vy::Interpolation::Linear);
    struct Case {
        int64_t time;
        bool atKey;
        std::optional<int64_t> previous, next;
    };
    const Case cases[] = {
        {50, false, std::nullopt, 100}, {100, true, std::nullopt, 150},  {200, false, 150, 250},
        {250, true, 150, 300},          {400, false, 300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto n = kvr::project::FindPositionKeyNeighbors(m, c.time);
        EXPECT_EQ(n.atKey, c.atKey);
        EXPECT_EQ(n.previous, c.previous);
        EXPECT_EQ(n.next, c.next);
    }
    EXPECT_EQ(m.PositionKeyTimes(), (std::vector<int64_t>{100, 150, 250, 300}));
}

TEST(MotionPath, WithoutSpatialKeysThePathIsTheCurves) {
    Motion m = ThreeKeys({0, 0}, {300, 30}, {300, 300});
    for (int64_t t : {-10, 0, 37, 100, 150, 250}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(m.EvaluatePosition(t),
                  (std::pair<double, double>{m.positionX.Evaluate(t), m.positionY.Evaluate(t)}));
    }
}

TEST(MotionPath, BezierSegmentsBendButMeetTheirKeysExactly) {
    Motion m = ThreeKeys({0, 0}, {300, 0}, {600, 0});
    ASSERT_TRUE(m.SetPositionSpatialTangent(0, false, 0, 0, true) ==
                false);  // a linear key has no out handle yet
    ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));
    ASSERT_TRUE(m.SetPositionSpatialTangent(100, true, -100, 90, true));
    for (int64_t t : {0, 100, 200}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(m.EvaluatePosition(t), (std::pair<double, double>{m.positionX.Evaluate(t), 0}));
    }
    const auto [x, y] = m.EvaluatePosition(50);
    EXPECT_DOUBLE_EQ(x, 150);
    EXPECT_DOUBLE_EQ(y, 3.0 / 8 * 90);  // only the end handle of the segment rises

    Motion still;
    still.positionX.SetKey(0, 10, vy::Interpolation::Linear);
    still.positionX.SetKey(100, 10, vy::Interpolation::Linear);
    still.positionSpatial = {{0, SpatialInterpolation::Bezier, 0, 40, 0, 0}};
    // No movement along either axis: progress is the share of the time.
    const auto [sx, sy] = still.EvaluatePosition(50);
    EXPECT_DOUBLE_EQ(sx, 10);
    EXPECT_DOUBLE_EQ(sy, 3.0 / 8 * 40);
}

TEST(MotionPath, TurningAMiddleKeyBezierAndBackLeavesNoNeighbourKeys) {
    Motion m = ThreeKeys({0, 0}, {300, 30}, {600, 0});
    EXPECT_FALSE(m.SetPositionSpatialInterpolation(50, SpatialInterpolation::Bezier));   // not a key time
    EXPECT_FALSE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));  // already linear
    EXPECT_TRUE(m.positionSpatial.empty());

    ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));
    ASSERT_EQ(m.positionSpatial.size(), 3u);
    const SpatialPositionKey& first = m.positionSpatial[0];
    const SpatialPositionKey& middle = m.positionSpatial[1];
    const SpatialPositionKey& last = m.positionSpatial[2];
    EXPECT_EQ(first.interpolation, SpatialInterpolation::Linear);
    EXPECT_DOUBLE_EQ(first.outTangentX, 100);  // a third of the way towards the middle key
    EXPECT_DOUBLE_EQ(first.outTangentY, 10);
    EXPECT_EQ(middle.interpolation, SpatialInterpolation::Bezier);
    EXPECT_DOUBLE_EQ(middle.inTangentX, -100);
    EXPECT_DOUBLE_EQ(middle.outTangentX, 100);
    EXPECT_DOUBLE_EQ(middle.outTangentY, -10);
    EXPECT_DOUBLE_EQ(last.inTangentX, -100);
    EXPECT_DOUBLE_EQ(last.inTangentY, 10);
    EXPECT_FALSE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));

    ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));
    EXPECT_TRUE(m.positionSpatial.empty());
}

TEST(MotionPath, AutomaticHandlesFollowTheLineThroughTheNeighbours) {
    Motion m = ThreeKeys({0, 0}, {300, 300}, {600, 600});
    ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::AutoBezier));
    const SpatialPositionKey* key = m.SpatialKeyAt(100);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->outTangentX, 0);  // stored as zero, derived on demand
    const auto t = m.SpatialTangentsAt(100);
    ASSERT_TRUE(t.hasIn && t.hasOut);
    EXPECT_NEAR(t.inX, -100, 1e-9);
    EXPECT_NEAR(t.inY, -100, 1e-9);
    EXPECT_NEAR(t.outX, 100, 1e-9);
    EXPECT_NEAR(t.outY, 100, 1e-9);

    m.positionSpatialAspect = 2;  // x measured at half size, handles returned in frame pixels
    const auto wide = kvr::project::AutoTangentsAt(m, 100);
    EXPECT_NEAR(wide.outX / wide.outY, 1.0, 1e-9);
    EXPECT_NEAR(wide.outY, std::hypot(150.0, 300.0) / 3 * 600 / std::hypot(300.0, 600.0), 1e-9);
    const auto end = kvr::project::AutoTangentsAt(m, 200);
    EXPECT_TRUE(end.hasIn);
    EXPECT_FALSE(end.hasOut);
    EXPECT_FALSE(kvr::project::AutoTangentsAt(m, 150).hasIn);
}

TEST(MotionPath, EditingOneHandleKeepsContinuousHandlesOpposite) {
    Motion m = ThreeKeys({0, 0}, {300, 0}, {600, 0});
    EXPECT_FALSE(m.SetPositionSpatialTangent(100, false, 1, 1, false));  // no spatial key yet
    ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::ContinuousBezier));
    const SpatialPositionKey* key = m.SpatialKeyAt(100);
    EXPECT_NEAR(key->outTangentX, 100, 1e-9);  // automatic handles made continuous
    EXPECT_NEAR(key->inTangentX, -100, 1e-9);

    ASSERT_TRUE(m.SetPositionSpatialTangent(100, false, 0, 50, false));
    key = m.SpatialKeyAt(100);
    EXPECT_EQ(key->interpolation, SpatialInterpolation::ContinuousBezier);
    EXPECT_NEAR(key->inTangentX, 0, 1e-9);
    EXPECT_NEAR(key->inTangentY, -100, 1e-9);  // opposite, keeping its own length
    EXPECT_FALSE(m.SetPositionSpatialTangent(100, false, 0, 50, false));
    EXPECT_FALSE(m.SetPositionSpatialTangent(100, false, std::nan(""), 50, false));

    ASSERT_TRUE(m.SetPositionSpatialTangent(100, true, 10, 0, true));  // split: independent handles
    key = m.SpatialKeyAt(100);
    EXPECT_EQ(key->interpolation, SpatialInterpolation::Bezier);
    EXPECT_EQ(key->outTangentY, 50);

    EXPECT_FALSE(m.SetPositionSpatialTangent(0, true, 1, 1, true));  // the first key has no in side
}

TEST(MotionPath, SpatialKeysFollowShiftsAndScalingAndMerge) {
    Motion m;
    m.positionSpatial = {{9, SpatialInterpolation::Bezier, 1, 0, 0, 0},
                         {10, SpatialInterpolation::Bezier, 2, 0, 0, 0},
                         {40, SpatialInterpolation::Bezier, 3, 0, 0, 0}};
    m.ScalePositionSpatialKeys({1, 2});
    ASSERT_EQ(m.positionSpatial.size(), 2u);
    EXPECT_EQ(m.positionSpatial[0].time, 5);
    EXPECT_EQ(m.positionSpatial[0].outTangentX, 1);  // the earlier survives
    EXPECT_EQ(m.positionSpatial[1].time, 20);
    m.ScalePositionSpatialKeys({0, 2});
    EXPECT_EQ(m.positionSpatial[1].time, 20);
    m.ShiftPositionSpatialKeys(-5);
    EXPECT_EQ(m.positionSpatial[0].time, 0);
    m.ShiftPositionSpatialKeys(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(m.positionSpatial[1].time, std::numeric_limits<int64_t>::max());
}

}  // namespace
