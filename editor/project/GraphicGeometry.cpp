#include "editor/project/GraphicGeometry.h"

#include <algorithm>
#include <cmath>

namespace kvr::project {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRectangleHandle = 0.44810000000000005;  // 1 - 0.5519
constexpr double kEllipseHandle = 0.5519;

double Radians(double degrees) {
    return degrees * kPi / 180;
}
double Degrees(double radians) {
    return radians * 180 / kPi;
}

struct Matrix {
    double m00 = 1, m01 = 0, m10 = 0, m11 = 1;
};

Matrix Multiply(const Matrix& l, const Matrix& r) {
    return {l.m00 * r.m00 + l.m01 * r.m10, l.m00 * r.m01 + l.m01 * r.m11, l.m10 * r.m00 + l.m11 * r.m10,
            l.m10 * r.m01 + l.m11 * r.m11};
}

Matrix Rotation(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, -s, s, c};
}

OutlineVertex Sharp(double x, double y) {
    const OutlinePoint p{x, y};
    return {p, p, p};
}

OutlinePoint Map(const GraphicAffine& m, const OutlinePoint& p) {
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

OutlinePoint CubicAt(const OutlinePoint& p0, const OutlinePoint& p1, const OutlinePoint& p2,
                     const OutlinePoint& p3, double t) {
    const double u = 1 - t;
    const double w0 = u * u * u;
    const double w1 = 3 * t * u * u;
    const double w2 = 3 * t * t * u;
    const double w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

}  // namespace

double GraphicValueAt(const vy::Curve& curve, std::int64_t time, double fallback) {
    const double value = curve.Evaluate(time);
    return std::isfinite(value) ? value : fallback;
}

GraphicAffine ComposeAffine(const GraphicAffine& o, const GraphicAffine& i) {
    return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
            o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

std::optional<GraphicAffine> InvertAffine(const GraphicAffine& m) {
    const double det = m.a * m.d - m.c * m.b;
    if (!std::isfinite(det) || std::fabs(det) < 1e-7) return std::nullopt;
    const double inv = 1 / det;
    return GraphicAffine{m.d * inv,
                         -m.b * inv,
                         -m.c * inv,
                         m.a * inv,
                         (m.c * m.ty - m.d * m.tx) * inv,
                         (m.b * m.tx - m.a * m.ty) * inv};
}

GraphicAffine GraphicTransformAt(const GraphicTransform& t, std::int64_t time) {
    const double ax = GraphicValueAt(t.anchorX, time, 0);
    const double ay = GraphicValueAt(t.anchorY, time, 0);
    const double px = GraphicValueAt(t.positionX, time, 0);
    const double py = GraphicValueAt(t.positionY, time, 0);
    const double sx = GraphicValueAt(t.scaleX, time, 100);
    const double sy = GraphicValueAt(t.scaleY, time, 100);
    const double rotation = GraphicValueAt(t.rotation, time, 0);
    const double kx = std::tan(Radians(GraphicValueAt(t.skewX, time, 0)));
    const double ky = std::tan(Radians(GraphicValueAt(t.skewY, time, 0)));
    const double axis = GraphicValueAt(t.skewAxis, time, 0);

    Matrix skew{1, kx, ky, 1};
    if (axis != 0 && (kx != 0 || ky != 0))
        skew = Multiply(Multiply(Rotation(Radians(axis)), skew), Rotation(-Radians(axis)));
    const Matrix l = Multiply(Multiply(Rotation(Radians(rotation)), skew), Matrix{sx / 100, 0, 0, sy / 100});
    return {l.m00, l.m10, l.m01, l.m11, px - (l.m00 * ax + l.m01 * ay), py - (l.m10 * ax + l.m11 * ay)};
}

GraphicTransform GraphicTransformFromAffine(const GraphicAffine& m) {
    const double s = std::hypot(m.a, m.b);
    const double phi = s > 0 ? std::atan2(m.b, m.a) : 0;
    const double e = m.d * std::cos(phi) - m.c * std::sin(phi);
    GraphicTransform t;
    t.positionX = vy::Curve{m.tx, {}};
    t.positionY = vy::Curve{m.ty, {}};
    t.scaleX = vy::Curve{100 * s, {}};
    t.scaleY = vy::Curve{100 * e, {}};
    t.rotation = vy::Curve{Degrees(phi), {}};
    t.skewX = vy::Curve{e == 0 ? 0 : Degrees(std::atan((m.c * std::cos(phi) + m.d * std::sin(phi)) / e)), {}};
    return t;
}

GraphicOutline RectangleOutline(double width, double height, double cornerRadius, bool reversed) {
    const double hw = std::max(width / 2, 0.0);
    const double hh = std::max(height / 2, 0.0);
    const double r = std::min(std::max(cornerRadius, 0.0), std::min(hw, hh));
    const double k = r * kRectangleHandle;
    OutlineContour contour;
    contour.closed = true;
    auto& v = contour.vertices;
    if (r == 0) {
        if (!reversed)
            v = {Sharp(hw, -hh), Sharp(hw, hh), Sharp(-hw, hh), Sharp(-hw, -hh)};
        else
            v = {Sharp(hw, -hh), Sharp(-hw, -hh), Sharp(-hw, hh), Sharp(hw, hh)};
        return {contour};
    }
    // A vertex whose in or out control leaves the point toward the corner.
    auto in = [](double x, double y, double cx, double cy) {
        return OutlineVertex{{x, y}, {cx, cy}, {x, y}};
    };
    auto out = [](double x, double y, double cx, double cy) {
        return OutlineVertex{{x, y}, {x, y}, {cx, cy}};
    };
    if (!reversed) {
        v = {in(hw, r - hh, hw, k - hh),   out(hw, hh - r, hw, hh - k),  in(hw - r, hh, hw - k, hh),
             out(r - hw, hh, k - hw, hh),  in(-hw, hh - r, -hw, hh - k), out(-hw, r - hh, -hw, k - hh),
             in(r - hw, -hh, k - hw, -hh), out(hw - r, -hh, hw - k, -hh)};
    } else {
        v = {out(hw, r - hh, hw, k - hh),  in(hw - r, -hh, hw - k, -hh),  out(r - hw, -hh, k - hw, -hh),
             in(-hw, r - hh, -hw, k - hh), out(-hw, hh - r, -hw, hh - k), in(r - hw, hh, k - hw, hh),
             out(hw - r, hh, hw - k, hh),  in(hw, hh - r, hw, hh - k)};
    }
    return {contour};
}

GraphicOutline EllipseOutline(double width, double height, bool reversed) {
    const double hw = std::max(width * 0.5, 0.0);
    const double hh = std::max(height * 0.5, 0.0);
    const double kw = kEllipseHandle * hw;
    const double kh = kEllipseHandle * hh;
    OutlineContour contour;
    contour.closed = true;
    if (!reversed) {
        contour.vertices = {{{0, -hh}, {-kw, -hh}, {kw, -hh}},
                            {{hw, 0}, {hw, -kh}, {hw, kh}},
                            {{0, hh}, {kw, hh}, {-kw, hh}},
                            {{-hw, 0}, {-hw, kh}, {-hw, -kh}}};
    } else {
        contour.vertices = {{{0, -hh}, {kw, -hh}, {-kw, -hh}},
                            {{-hw, 0}, {-hw, -kh}, {-hw, kh}},
                            {{0, hh}, {-kw, hh}, {kw, hh}},
                            {{hw, 0}, {hw, kh}, {hw, -kh}}};
    }
    return {contour};
}

GraphicOutline PolystarOutline(GraphicPolystarType type, double points, double outerRadius,
                               double innerRadius, double outerRoundness, double innerRoundness,
                               bool reversed) {
    if (!std::isfinite(points)) return {};
    const int p = points < 0 ? 0 : static_cast<int>(std::floor(std::min(points, 1000.0)));
    if (p < 1) return {};
    const bool star = type == GraphicPolystarType::Star;
    const int n = star ? 2 * p : p;
    const double dir = reversed ? -1 : 1;
    const double step = 2 * kPi / n;
    const double outerFactor = outerRadius * 2 * kPi / (4.0 * p);
    const double innerFactor = innerRadius * 2 * kPi / (4.0 * p);
    double theta = -kPi / 2;
    OutlineContour contour;
    contour.closed = true;
    contour.vertices.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool inner = star && i % 2 == 1;
        const double rho = inner ? innerRadius : outerRadius;
        const double x = rho * std::cos(theta);
        const double y = rho * std::sin(theta);
        const double len = std::hypot(x, y);
        const double ux = len == 0 ? 0 : y / len;
        const double uy = len == 0 ? 0 : -x / len;
        const double h = dir * (inner ? innerFactor * innerRoundness : outerFactor * outerRoundness) / 100;
        contour.vertices.push_back({{x, y}, {x + ux * h, y + uy * h}, {x - ux * h, y - uy * h}});
        theta += dir * step;
    }
    return {contour};
}

GraphicOutline PathOutline(const GraphicPathNode& path, std::int64_t time) {
    GraphicOutline outline;
    for (const GraphicPathContour& source : path.contours) {
        if (source.segments.empty()) continue;
        OutlineContour contour;
        contour.closed = source.closed;
        contour.vertices.push_back(
            Sharp(GraphicValueAt(source.startX, time, 0), GraphicValueAt(source.startY, time, 0)));
        for (const GraphicPathSegment& s : source.segments) {
            contour.vertices.back().outControl = {GraphicValueAt(s.control1X, time, 0),
                                                  GraphicValueAt(s.control1Y, time, 0)};
            OutlineVertex next = Sharp(GraphicValueAt(s.endX, time, 0), GraphicValueAt(s.endY, time, 0));
            next.inControl = {GraphicValueAt(s.control2X, time, 0), GraphicValueAt(s.control2Y, time, 0)};
            contour.vertices.push_back(next);
        }
        auto& v = contour.vertices;
        if (contour.closed && v.size() >= 2 && v.back().point == v.front().point) {
            v.front().inControl = v.back().inControl;
            v.pop_back();
        }
        outline.push_back(std::move(contour));
    }
    return outline;
}

GraphicOutline NodeOutline(const GraphicNode& node, std::int64_t time) {
    const auto value = [time](const vy::Curve& curve) { return GraphicValueAt(curve, time, 0); };
    switch (node.kind) {
        case GraphicNodeKind::Rectangle:
        case GraphicNodeKind::Video:
            return RectangleOutline(value(node.shape.width), value(node.shape.height),
                                    value(node.shape.cornerRadius), node.shape.reversed);
        case GraphicNodeKind::Ellipse:
            return EllipseOutline(value(node.shape.width), value(node.shape.height), node.shape.reversed);
        case GraphicNodeKind::Path:
            return PathOutline(node.path, time);
        case GraphicNodeKind::Polystar: {
            const GraphicPolystarNode& s = node.polystar;
            return PolystarOutline(s.type, s.points.Evaluate(time), value(s.outerRadius),
                                   value(s.innerRadius), value(s.outerRoundness), value(s.innerRoundness),
                                   s.reversed);
        }
        default:
            return {};
    }
}

void TransformOutline(GraphicOutline& outline, const GraphicAffine& affine) {
    for (OutlineContour& contour : outline) {
        for (OutlineVertex& v : contour.vertices) {
            v.point = Map(affine, v.point);
            v.inControl = Map(affine, v.inControl);
            v.outControl = Map(affine, v.outControl);
        }
    }
}

std::vector<SegmentTable> MeasureContour(const OutlineContour& contour) {
    const std::size_t n = contour.vertices.size();
    const std::size_t segments = n == 0 ? 0 : (contour.closed ? n : n - 1);
    std::vector<SegmentTable> tables(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const OutlineVertex& from = contour.vertices[i];
        const OutlineVertex& to = contour.vertices[(i + 1) % n];
        SegmentTable& table = tables[i];
        OutlinePoint previous = from.point;
        double sum = 0;
        for (int j = 1; j <= 96; ++j) {
            const OutlinePoint p = CubicAt(from.point, from.outControl, to.inControl, to.point, j / 96.0);
            sum += std::hypot(p.x - previous.x, p.y - previous.y);
            table.cumulative[static_cast<std::size_t>(j)] = sum;
            previous = p;
        }
        table.length = sum;
    }
    return tables;
}

double OutlineLength(const GraphicOutline& outline) {
    double length = 0;
    for (const OutlineContour& contour : outline)
        for (const SegmentTable& table : MeasureContour(contour)) length += table.length;
    return length;
}

}  // namespace kvr::project
