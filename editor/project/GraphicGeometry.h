#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/project/GraphicNode.h"

namespace kvr::project {

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct GraphicAffine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    bool operator==(const GraphicAffine&) const = default;
};

struct OutlinePoint {
    double x = 0;
    double y = 0;

    bool operator==(const OutlinePoint&) const = default;
};

// Controls are absolute; a control equal to the point leaves that segment end without a tangent.
struct OutlineVertex {
    OutlinePoint point;
    OutlinePoint inControl;   // second control of the segment arriving here
    OutlinePoint outControl;  // first control of the segment leaving here

    bool operator==(const OutlineVertex&) const = default;
};

// Segment i runs from vertex i to i + 1; a closed contour also runs from the last vertex to the first.
struct OutlineContour {
    std::vector<OutlineVertex> vertices;
    bool closed = false;

    bool operator==(const OutlineContour&) const = default;
};

using GraphicOutline = std::vector<OutlineContour>;

// Arc length of one segment, sampled at t = j/96.
struct SegmentTable {
    std::array<double, 97> cumulative{};
    double length = 0;
};

// outer ∘ inner: inner applies first.
GraphicAffine ComposeAffine(const GraphicAffine& outer, const GraphicAffine& inner);
// None when the determinant is not finite or below 1e-7 in magnitude.
std::optional<GraphicAffine> InvertAffine(const GraphicAffine& affine);
// Anchor, scale, skew (along the skew axis), rotation, then position; non-finite values fall back to
// 0, or to 100 for scales.
GraphicAffine GraphicTransformAt(const GraphicTransform& transform, std::int64_t time);
// Constant curves that evaluate back to the affine whenever its y scale is not 0.
GraphicTransform GraphicTransformFromAffine(const GraphicAffine& affine);

// Each shape is centred on its origin; y grows downward and the normal direction is clockwise on screen.
GraphicOutline RectangleOutline(double width, double height, double cornerRadius, bool reversed);
GraphicOutline EllipseOutline(double width, double height, bool reversed);
// Empty for a non-finite count or fewer than one point; at most 1000 points.
GraphicOutline PolystarOutline(GraphicPolystarType type, double points, double outerRadius,
                               double innerRadius, double outerRoundness, double innerRoundness,
                               bool reversed);
// Contours without segments are skipped; a closed contour ending exactly on its start drops the repeat.
GraphicOutline PathOutline(const GraphicPathNode& path, std::int64_t time);
// Empty for groups and texts.
GraphicOutline NodeOutline(const GraphicNode& node, std::int64_t time);
void TransformOutline(GraphicOutline& outline, const GraphicAffine& affine);

std::vector<SegmentTable> MeasureContour(const OutlineContour& contour);
double OutlineLength(const GraphicOutline& outline);

// A curve's value at the time, or the fallback when that is not finite.
double GraphicValueAt(const vy::Curve& curve, std::int64_t time, double fallback);

}  // namespace kvr::project
