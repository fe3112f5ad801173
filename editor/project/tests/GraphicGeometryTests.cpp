#include "editor/project/GraphicGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using kvr::project::GraphicAffine;
using kvr::project::GraphicOutline;
using kvr::project::GraphicPathNode;
using kvr::project::GraphicPolystarType;
using kvr::project::GraphicTransform;
using kvr::project::OutlinePoint;

constexpr double kTolerance = 1e-9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

vy::Curve Constant(double v) {
    return vy::Curve{v, {}};
}

OutlinePoint Apply(const GraphicAffine& m, double x, double y) {
    return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

void ExpectNear(const OutlinePoint& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, kTolerance);
    EXPECT_NEAR(actual.y, y, kTolerance);
}

void ExpectAffineNear(const GraphicAffine& a, const GraphicAffine& b, double tolerance) {
    EXPECT_NEAR(a.a, b.a, tolerance);
    EXPECT_NEAR(a.b, b.b, tolerance);
    EXPECT_NEAR(a.c, b.c, tolerance);
    EXPECT_NEAR(a.d, b.d, tolerance);
    EXPECT_NEAR(a.tx, b.tx, tolerance);
    EXPECT_NEAR(a.ty, b.ty, tolerance);
}

// A straight segment from the previous point, as stored in a path.
kvr::project::GraphicPathSegment Line(double fromX, double fromY, double x, double y) {
    return {Constant(fromX), Constant(fromY), Constant(x), Constant(y), Constant(x), Constant(y)};
}

TEST(GraphicGeometry, InversionRefusesNearSingularMapsAndInvertsTheRest) {
    EXPECT_FALSE(kvr::project::InvertAffine({1, 0, 0, 1e-8, 0, 0}));
    EXPECT_FALSE(kvr::project::InvertAffine({kInf, 0, 0, 1, 0, 0}));
    const auto inverse = kvr::project::InvertAffine({2, 0, 0, 2, 10, 0});
    ASSERT_TRUE(inverse);
    ExpectAffineNear(*inverse, {0.5, 0, 0, 0.5, -5, 0}, kTolerance);
    const GraphicAffine m{1, 2, 3, 4, 5, 6};
    ExpectAffineNear(kvr::project::ComposeAffine(m, *kvr::project::InvertAffine(m)), GraphicAffine{},
                     kTolerance);
}

TEST(GraphicGeometry, TransformsRotateAboutTheAnchorAndSkewAlongTheirAxis) {
    GraphicTransform t;
    t.rotation = Constant(90);
    t.anchorX = Constant(10);
    const GraphicAffine m = kvr::project::GraphicTransformAt(t, 0);
    ExpectNear(Apply(m, 10, 0), 0, 0);
    ExpectNear(Apply(m, 20, 0), 0, 10);

    GraphicTransform axisOnly;
    axisOnly.skewAxis = Constant(30);
    ExpectAffineNear(kvr::project::GraphicTransformAt(axisOnly, 0), GraphicAffine{}, kTolerance);

    // Non-finite values fall back: 0 for positions and angles, 100 for scales.
    GraphicTransform broken;
    for (vy::Curve* c : {&broken.anchorX, &broken.positionY, &broken.scaleX, &broken.scaleY, &broken.rotation,
                         &broken.skewX, &broken.skewAxis})
        *c = Constant(kNaN);
    broken.positionX = Constant(kInf);
    ExpectAffineNear(kvr::project::GraphicTransformAt(broken, 0), GraphicAffine{}, kTolerance);
}

TEST(GraphicGeometry, DecomposedAffinesEvaluateBackToThemselves) {
    std::mt19937_64 random(54);
    std::uniform_real_distribution<double> value(-5, 5);
    for (int i = 0; i < 500; ++i) {
        const GraphicAffine m{value(random), value(random),       value(random),
                              value(random), 100 * value(random), 100 * value(random)};
        const double e = std::hypot(m.a, m.b) == 0 ? m.d : (m.a * m.d - m.b * m.c) / std::hypot(m.a, m.b);
        if (std::fabs(e) < 1e-6) continue;
        ExpectAffineNear(kvr::project::GraphicTransformAt(kvr::project::GraphicTransformFromAffine(m), 0), m,
                         1e-9 * 100);
    }
}

TEST(GraphicGeometry, RectanglesClampTheirRadiusAndSize) {
    const GraphicOutline rounded = kvr::project::RectangleOutline(100, 50, 40, false);
    ASSERT_EQ(rounded.size(), 1u);
    const auto& v = rounded[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_TRUE(rounded[0].closed);
    ExpectNear(v[0].point, 50, 0);
    ExpectNear(v[1].point, 50, 0);
    ExpectNear(v[0].inControl, 50, 25 * 0.44810000000000005 - 25);
    ExpectNear(v[7].outControl, 50 - 25 * 0.44810000000000005, -25);

    const GraphicOutline reversed = kvr::project::RectangleOutline(100, 50, 10, true);
    ExpectNear(reversed[0].vertices[1].point, 40, -25);
    ExpectNear(reversed[0].vertices[0].outControl, 50, 10 * 0.44810000000000005 - 25);

    const GraphicOutline sharp = kvr::project::RectangleOutline(100, 50, 0, true);
    ASSERT_EQ(sharp[0].vertices.size(), 4u);
    ExpectNear(sharp[0].vertices[1].point, -50, -25);

    const GraphicOutline negative = kvr::project::RectangleOutline(-10, -20, 5, false);
    ASSERT_EQ(negative[0].vertices.size(), 4u);
    for (const auto& vertex : negative[0].vertices) ExpectNear(vertex.point, 0, 0);
}

TEST(GraphicGeometry, EllipsesStartAtTheTopInEitherDirection) {
    const auto normal = kvr::project::EllipseOutline(200, 100, false)[0].vertices;
    ExpectNear(normal[0].point, 0, -50);
    ExpectNear(normal[0].outControl, 0.5519 * 100, -50);
    ExpectNear(normal[1].point, 100, 0);
    const auto reversed = kvr::project::EllipseOutline(200, 100, true)[0].vertices;
    ExpectNear(reversed[1].point, -100, 0);
    ExpectNear(reversed[1].inControl, -100, -0.5519 * 50);
}

TEST(GraphicGeometry, PolystarsCountTheirPoints) {
    struct Case {
        const char* label;
        GraphicPolystarType type;
        double points;
        std::size_t vertices;  // 0 = empty outline
    };
    const Case cases[] = {
        {"a five-point star", GraphicPolystarType::Star, 5, 10},
        {"fewer than one point", GraphicPolystarType::Star, 0.9, 0},
        {"a negative count", GraphicPolystarType::Polygon, -3, 0},
        {"a count that is not a number", GraphicPolystarType::Polygon, kNaN, 0},
        {"an infinite count", GraphicPolystarType::Polygon, kInf, 0},
        {"too many points", GraphicPolystarType::Polygon, 2000, 1000},
        {"a fractional count", GraphicPolystarType::Polygon, 6.7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GraphicOutline outline = kvr::project::PolystarOutline(c.type, c.points, 50, 20, 0, 0, false);
        if (c.vertices == 0) {
            EXPECT_TRUE(outline.empty());
            continue;
        }
        ASSERT_EQ(outline.size(), 1u);
        ASSERT_EQ(outline[0].vertices.size(), c.vertices);
        ExpectNear(outline[0].vertices[0].point, 0, -50);
    }
    // Roundness moves the handles along the tangent; the first handle of a star points right.
    const auto round = kvr::project::PolystarOutline(GraphicPolystarType::Star, 5, 50, 20, 100, 0, false);
    const double h = 50 * 2 * 3.141592653589793 / 20;
    ExpectNear(round[0].vertices[0].outControl, h, -50);
    ExpectNear(round[0].vertices[1].inControl, round[0].vertices[1].point.x, round[0].vertices[1].point.y);
    ExpectNear(kvr::project::PolystarOutline(GraphicPolystarType::Star, 5, 50, 20, 100, 0, true)[0]
                   .vertices[1]
                   .point,
               -20 * std::cos(3.141592653589793 / 2 - 3.141592653589793 / 5),
               -20 * std::sin(3.141592653589793 / 2 - 3.141592653589793 / 5));
}

TEST(GraphicGeometry, ClosedPathsDropAnExactRepeatOfTheirStart) {
    struct Case {
        const char* label;
        double endX;
        bool closed;
        std::size_t vertices;
    };
    const Case cases[] = {
        {"closed, ending exactly on the start", 0, true, 3},
        {"closed, ending a hair away", 1e-12, true, 4},
        {"open, ending on the start", 0, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GraphicPathNode path;
        path.contours.resize(2);  // the second has no segments and is skipped
        auto& contour = path.contours[0];
        contour.closed = c.closed;
        contour.segments = {Line(0, 0, 10, 0), Line(10, 0, 10, 10)};
        contour.segments.push_back(
            {Constant(5), Constant(5), Constant(7), Constant(8), Constant(c.endX), Constant(0)});
        const GraphicOutline outline = kvr::project::PathOutline(path, 0);
        ASSERT_EQ(outline.size(), 1u);
        ASSERT_EQ(outline[0].vertices.size(), c.vertices);
        EXPECT_EQ(outline[0].closed, c.closed);
        ExpectNear(outline[0].vertices[0].inControl, c.vertices == 3 ? 7 : 0, c.vertices == 3 ? 8 : 0);
        ExpectNear(outline[0].vertices[2].outControl, 5, 5);
    }
}

TEST(GraphicGeometry, NodeOutlinesFollowTheKind) {
    kvr::project::GraphicNode node;
    node.shape.width = Constant(100);
    node.shape.height = Constant(50);
    struct Case {
        kvr::project::GraphicNodeKind kind;
        std::size_t vertices;
    };
    using K = kvr::project::GraphicNodeKind;
    for (const Case& c : {Case{K::Group, 0}, Case{K::Text, 0}, Case{K::Rectangle, 4}, Case{K::Video, 4},
                          Case{K::Ellipse, 4}, Case{K::Polystar, 10}, Case{K::Path, 0}}) {
        node.kind = c.kind;
        const GraphicOutline outline = kvr::project::NodeOutline(node, 0);
        EXPECT_EQ(outline.empty() ? 0 : outline[0].vertices.size(), c.vertices) << static_cast<int>(c.kind);
    }
    node.kind = K::Rectangle;
    node.shape.width = Constant(kNaN);
    EXPECT_NEAR(kvr::project::OutlineLength(kvr::project::NodeOutline(node, 0)), 100, kTolerance);
}

TEST(GraphicGeometry, LengthsOfStraightSegmentsAreExactAndTransformsMoveEveryPoint) {
    GraphicOutline rectangle = kvr::project::RectangleOutline(100, 50, 0, false);
    EXPECT_NEAR(kvr::project::OutlineLength(rectangle), 300, kTolerance);
    EXPECT_NEAR(kvr::project::OutlineLength(kvr::project::EllipseOutline(100, 100, false)), 100 * 3.14159,
                0.1);
    kvr::project::TransformOutline(rectangle, {2, 0, 0, 1, 5, 0});
    EXPECT_NEAR(kvr::project::OutlineLength(rectangle), 500, kTolerance);
    ExpectNear(rectangle[0].vertices[0].point, 105, -25);
    EXPECT_TRUE(kvr::project::MeasureContour({}).empty());
}

}  // namespace
