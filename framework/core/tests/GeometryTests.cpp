#include "framework/core/Geometry.h"

#include <gtest/gtest.h>

namespace {

using vy::Matrix3x2;
using vy::Rect;

TEST(Geometry, IntersectKeepsTheOverlapAndEmptiesTouchingRectangles) {
    EXPECT_EQ((Rect{0, 0, 10, 10}.Intersect({5, 2, 10, 4})), (Rect{5, 2, 5, 4}));
    EXPECT_EQ((Rect{0, 0, 10, 10}.Intersect({10, 0, 5, 5})), (Rect{}));
    EXPECT_EQ((Rect{0, 0, 10, 10}.Intersect({0, 10, 5, 5})), (Rect{}));
    EXPECT_EQ((Rect{0, 0, 10, 10}.Intersect({20, 20, 5, 5})), (Rect{}));
    EXPECT_EQ((Rect{-5, -5, 10, 10}.Intersect({-2, -3, 1, 1})), (Rect{-2, -3, 1, 1}));
}

TEST(Geometry, ProductAppliesThisMatrixFirst) {
    const Matrix3x2 scale{2, 0, 0, 3, 0, 0};
    const Matrix3x2 move{1, 0, 0, 1, 10, 20};
    EXPECT_EQ(scale * move, (Matrix3x2{2, 0, 0, 3, 10, 20}));
    EXPECT_EQ(move * scale, (Matrix3x2{2, 0, 0, 3, 20, 60}));
    EXPECT_EQ(Matrix3x2{} * move, move);
}

TEST(Geometry, InverseUndoesTheTransformAndSingularMatricesAreRefused) {
    Matrix3x2 inverse;
    ASSERT_TRUE((Matrix3x2{1, 0, 0, 1, 7, -3}.Invert(&inverse)));
    EXPECT_EQ(inverse, (Matrix3x2{1, 0, 0, 1, -7, 3}));

    const Matrix3x2 m{0.5f, 1.5f, -2, 1, 3, 4};
    ASSERT_TRUE(m.Invert(&inverse));
    const Matrix3x2 identity = m * inverse;
    EXPECT_NEAR(identity.m11, 1, 1e-5);
    EXPECT_NEAR(identity.m12, 0, 1e-5);
    EXPECT_NEAR(identity.m21, 0, 1e-5);
    EXPECT_NEAR(identity.m22, 1, 1e-5);
    EXPECT_NEAR(identity.dx, 0, 1e-5);
    EXPECT_NEAR(identity.dy, 0, 1e-5);

    Matrix3x2 untouched{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE((Matrix3x2{0, 0, 0, 0, 1, 1}.Invert(&untouched)));
    EXPECT_FALSE((Matrix3x2{1, 2, 2, 4, 0, 0}.Invert(&untouched)));
    EXPECT_EQ(untouched, (Matrix3x2{9, 9, 9, 9, 9, 9}));
}

TEST(Geometry, TransformBoundsEnclosesTheTransformedCorners) {
    const Matrix3x2 quarterTurn{0, 1, -1, 0, 0, 0};
    EXPECT_EQ(quarterTurn.TransformBounds({1, 2, 4, 3}), (Rect{-5, 1, 3, 4}));
    const Matrix3x2 flip{-1, 0, 0, 1, 100, 0};
    EXPECT_EQ(flip.TransformBounds({10, 0, 20, 5}), (Rect{70, 0, 20, 5}));
}

}  // namespace
