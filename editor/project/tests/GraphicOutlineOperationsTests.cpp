#include "editor/project/GraphicOutlineOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using kvr::project::GraphicOutline;
using kvr::project::GraphicTrimMode;
using kvr::project::OutlineContour;
using kvr::project::OutlinePoint;
using kvr::project::OutlineVertex;

constexpr double kTolerance = 1e-9;

void ExpectNear(const OutlinePoint& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, kTolerance);
    EXPECT_NEAR(actual.y, y, kTolerance);
}

OutlineVertex Sharp(double x, double y) {
    return {{x, y}, {x, y}, {x, y}};
}

// A closed 100 × 100 square from (50, -50) running down its right edge; its length is 400.
GraphicOutline Square(double dx = 0) {
    GraphicOutline outline = kvr::project::RectangleOutline(100, 100, 0, false);
    kvr::project::TransformOutline(outline, {1, 0, 0, 1, dx, 0});
    return outline;
}

GraphicOutline Trimmed(GraphicOutline outline, double start, double end, double offset) {
    kvr::project::TrimOutlines({&outline}, start, end, offset, GraphicTrimMode::Simultaneous);
    return outline;
}

TEST(GraphicOutlineOperations, CornersRoundByAtMostHalfOfEachEdge) {
    EXPECT_EQ(kvr::project::RoundOutlineCorners(kvr::project::RectangleOutline(100, 50, 0, false), 10)[0]
                  .vertices.size(),
              8u);
    const GraphicOutline big =
        kvr::project::RoundOutlineCorners(kvr::project::RectangleOutline(100, 50, 0, false), 1000);
    const auto& v = big[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    ExpectNear(v[0].point, 0, -25);  // toward the previous corner along the long edge: 50
    ExpectNear(v[1].point, 50, 0);   // toward the next corner along the short edge: 25
    ExpectNear(v[0].outControl, 0.5519 * 50, -25);
    ExpectNear(v[1].inControl, 50, -25 + 0.44810000000000005 * 25);

    const GraphicOutline rect = kvr::project::RectangleOutline(100, 50, 0, false);
    for (double r : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(kvr::project::RoundOutlineCorners(rect, r), rect);
    const GraphicOutline ellipse = kvr::project::EllipseOutline(100, 50, false);
    EXPECT_EQ(kvr::project::RoundOutlineCorners(ellipse, 10), ellipse);

    const GraphicOutline polyline{{{Sharp(0, 0), Sharp(100, 0), Sharp(100, 100)}, false}};
    const GraphicOutline rounded = kvr::project::RoundOutlineCorners(polyline, 10);
    ASSERT_EQ(rounded[0].vertices.size(), 4u);
    EXPECT_EQ(rounded[0].vertices.front(), polyline[0].vertices.front());
    EXPECT_EQ(rounded[0].vertices.back(), polyline[0].vertices.back());
    ExpectNear(rounded[0].vertices[1].point, 90, 0);
    ExpectNear(rounded[0].vertices[2].point, 100, 10);
}

TEST(GraphicOutlineOperations, TrimsKeepTheSpanBetweenStartAndEnd) {
    const GraphicOutline square = Square();
    struct Case {
        const char* label;
        double start, end, offset;
        double length;  // of what is kept
        std::size_t contours;
    };
    const Case cases[] = {
        {"the whole length", 0, 100, 0, 400, 1},
        {"an empty span", 50, 50, 0, 0, 0},
        {"start after end", 70, 30, 0, 160, 1},
        {"a quarter turn", 0, 50, 90, 200, 1},
        {"three quarters, wrapping through the start", 0, 50, 270, 200, 1},
        {"clamped percentages", -20, 150, 0, 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GraphicOutline out = Trimmed(square, c.start, c.end, c.offset);
        EXPECT_EQ(out.size(), c.contours);
        // A cut inside a segment finds its parameter from 96 length samples.
        EXPECT_NEAR(kvr::project::OutlineLength(out), c.length, 0.05);
    }
    EXPECT_EQ(Trimmed(square, 0, 100, 0), square);
    EXPECT_EQ(Trimmed(square, 30, 70, 0), Trimmed(square, 70, 30, 0));
    EXPECT_EQ(Trimmed(square, 0, 50, -90), Trimmed(square, 0, 50, 270));
    EXPECT_EQ(Trimmed(square, 10, 50, 360), Trimmed(square, 10, 50, 0));

    const GraphicOutline quarter = Trimmed(square, 0, 50, 90);
    EXPECT_FALSE(quarter[0].closed);
    ExpectNear(quarter[0].vertices.front().point, 50, 50);
    ExpectNear(quarter[0].vertices.back().point, -50, -50);
    // The wrapped stretch runs on across the start as one contour.
    const GraphicOutline wrapped = Trimmed(square, 0, 50, 270);
    ExpectNear(wrapped[0].vertices.front().point, -50, -50);
    ExpectNear(wrapped[0].vertices.back().point, 50, 50);
}

TEST(GraphicOutlineOperations, AWrapThatEndsAwayFromTheFirstPointStaysTwoContours) {
    GraphicOutline two = Square();
    two.push_back(Square(500)[0]);
    kvr::project::TrimOutlines({&two}, 0, 50, 270, GraphicTrimMode::Simultaneous);
    ASSERT_EQ(two.size(), 2u);
    ExpectNear(two[0].vertices.front().point, 450, 50);
    ExpectNear(two[0].vertices.back().point, 550, -50);
    ExpectNear(two[1].vertices.front().point, 50, -50);
    EXPECT_NEAR(kvr::project::OutlineLength(two), 400, 1e-6);
}

TEST(GraphicOutlineOperations, SequentialTrimsRunAlongTheGroupsInOrder) {
    for (GraphicTrimMode mode : {GraphicTrimMode::Sequential, GraphicTrimMode::Simultaneous}) {
        GraphicOutline first = Square();
        GraphicOutline second = Square(300);
        kvr::project::TrimOutlines({&first, nullptr, &second}, 0, 50, 0, mode);
        if (mode == GraphicTrimMode::Sequential) {
            EXPECT_EQ(first, Square());
            EXPECT_TRUE(second.empty());
        } else {
            EXPECT_NEAR(kvr::project::OutlineLength(first), 200, 1e-6);
            EXPECT_NEAR(kvr::project::OutlineLength(second), 200, 1e-6);
            ExpectNear(second[0].vertices.front().point, 350, -50);
        }
    }
}

TEST(GraphicOutlineOperations, WritingBackKeepsOnlyContoursWithSegments) {
    const GraphicOutline outline{{{Sharp(1, 2)}, false}, {{Sharp(3, 4)}, true}};
    kvr::project::GraphicPathNode path;
    path.sources = {"kept"};
    kvr::project::AssignOutline(path, outline);
    ASSERT_EQ(path.contours.size(), 1u);
    EXPECT_EQ(path.contours[0].startX.constant, 3);
    ASSERT_EQ(path.contours[0].segments.size(), 1u);
    EXPECT_EQ(path.contours[0].segments[0].endY.constant, 4);
    EXPECT_EQ(path.sources.size(), 1u);
}

TEST(GraphicOutlineOperations, PathOutlinesSurviveWritingBack) {
    std::mt19937_64 random(107);
    std::uniform_real_distribution<double> value(-500, 500);
    for (int i = 0; i < 200; ++i) {
        GraphicOutline outline;
        for (int c = 0; c < 3; ++c) {
            OutlineContour contour;
            contour.closed = (i + c) % 2 == 0;
            for (int k = 0; k < 4; ++k)
                contour.vertices.push_back({{value(random), value(random)},
                                            {value(random), value(random)},
                                            {value(random), value(random)}});
            contour.vertices.front().inControl =
                contour.closed ? contour.vertices.front().inControl : contour.vertices.front().point;
            contour.vertices.back().outControl =
                contour.closed ? contour.vertices.back().outControl : contour.vertices.back().point;
            outline.push_back(contour);
        }
        kvr::project::GraphicPathNode path;
        kvr::project::AssignOutline(path, outline);
        const GraphicOutline read = kvr::project::PathOutline(path, 0);
        EXPECT_EQ(read, outline);
        kvr::project::GraphicPathNode again;
        kvr::project::AssignOutline(again, read);
        EXPECT_EQ(again, path);
        EXPECT_EQ(kvr::project::PathOutline(again, 0), read);
    }
}

TEST(GraphicOutlineOperations, OnlyShapesHaveOutlines) {
    using K = kvr::project::GraphicNodeKind;
    kvr::project::GraphicNode node;
    for (K kind : {K::Rectangle, K::Ellipse, K::Path, K::Polystar, K::Group, K::Text, K::Video}) {
        node.kind = kind;
        EXPECT_EQ(kvr::project::GraphicNodeHasOutline(node),
                  kind != K::Group && kind != K::Text && kind != K::Video);
    }
}

}  // namespace
