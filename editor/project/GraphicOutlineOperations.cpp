#include "editor/project/GraphicOutlineOperations.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvr::project {
namespace {

constexpr double kArcHandle = 0.5519;

OutlinePoint Toward(const OutlinePoint& from, const OutlinePoint& to, double fraction) {
    return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

// Moves from c toward p by min(r, half the distance).
OutlinePoint Cut(const OutlinePoint& c, const OutlinePoint& p, double r) {
    const double m = std::hypot(p.x - c.x, p.y - c.y);
    if (m == 0) return c;
    return Toward(c, p, std::min(r, m / 2) / m);
}

struct Cubic {
    OutlinePoint p0, p1, p2, p3;
};

OutlinePoint Lerp(const OutlinePoint& a, const OutlinePoint& b, double t) {
    return Toward(a, b, t);
}

// de Casteljau at t: the first and second parts.
std::pair<Cubic, Cubic> Split(const Cubic& c, double t) {
    const OutlinePoint a = Lerp(c.p0, c.p1, t), b = Lerp(c.p1, c.p2, t), d = Lerp(c.p2, c.p3, t);
    const OutlinePoint e = Lerp(a, b, t), f = Lerp(b, d, t);
    const OutlinePoint g = Lerp(e, f, t);
    return {{c.p0, a, e, g}, {g, f, d, c.p3}};
}

double ParameterAt(const SegmentTable& table, double x) {
    if (x <= 0) return 0;
    if (x >= table.length) return 1;
    const auto& c = table.cumulative;
    std::size_t j = static_cast<std::size_t>(std::lower_bound(c.begin(), c.end(), x) - c.begin());
    j = std::clamp<std::size_t>(j, 1, 96);
    const double f = c[j - 1] < c[j] ? (x - c[j - 1]) / (c[j] - c[j - 1]) : 0;
    return (static_cast<double>(j) - 1 + f) / 96;
}

void Append(OutlineContour& piece, const Cubic& q) {
    if (piece.vertices.empty()) piece.vertices.push_back({q.p0, q.p0, q.p0});
    piece.vertices.back().outControl = q.p1;
    piece.vertices.push_back({q.p3, q.p2, q.p3});
}

// Local spans in fractions of one group, or in fractions of the chain for sequential trims.
using Spans = std::vector<std::pair<double, double>>;

Spans WrapSpans(double lo, double hi) {
    if (hi <= 1) return {{lo, hi}};
    if (lo >= 1) return {{lo - 1, hi - 1}};
    return {{lo, 1}, {0, hi - 1}};
}

void DropShort(GraphicOutline& outline) {
    std::erase_if(outline, [](const OutlineContour& c) { return c.vertices.size() < 2; });
}

void TrimGroup(GraphicOutline& group, const std::vector<std::vector<SegmentTable>>& tables, double length,
               const Spans& local) {
    GraphicOutline result;
    for (const auto& [a, b] : local) {
        Spans spans;
        if (b <= 1)
            spans = {{a * length, b * length}};
        else if (a >= 1)
            spans = {{(a - 1) * length, (b - 1) * length}};
        else
            spans = {{a * length, length}, {0, (b - 1) * length}};
        if (spans[0].first == spans[0].second) continue;
        GraphicOutline first = TakeSpan(group, tables, spans[0].first, spans[0].second, nullptr);
        if (spans.size() == 1) {
            for (OutlineContour& c : first) result.push_back(std::move(c));
            continue;
        }
        OutlineContour carry;
        bool carrying = false;
        if (!group.empty() && group.back().closed && !first.empty()) {
            OutlineContour aside = std::move(first.back());
            first.pop_back();
            for (OutlineContour& c : first) result.push_back(std::move(c));
            if (!aside.vertices.empty() && !group.front().vertices.empty() &&
                aside.vertices.back().point == group.front().vertices.front().point) {
                carry = std::move(aside);
                carrying = true;
            } else {
                result.push_back(std::move(aside));
            }
        } else {
            for (OutlineContour& c : first) result.push_back(std::move(c));
        }
        GraphicOutline second =
            TakeSpan(group, tables, spans[1].first, spans[1].second, carrying ? &carry : nullptr);
        for (OutlineContour& c : second) result.push_back(std::move(c));
    }
    DropShort(result);
    group = std::move(result);
}

}  // namespace

GraphicOutline RoundOutlineCorners(const GraphicOutline& outline, double radius) {
    if (radius == 0 || !std::isfinite(radius)) return outline;
    GraphicOutline rounded;
    rounded.reserve(outline.size());
    for (const OutlineContour& contour : outline) {
        OutlineContour out;
        out.closed = contour.closed;
        const auto& v = contour.vertices;
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < n; ++i) {
            const OutlineVertex& c = v[i];
            const bool sharp = c.inControl == c.point && c.outControl == c.point;
            const bool inner = i > 0 && i + 1 < n;
            if (!sharp || !(inner || contour.closed)) {
                out.vertices.push_back(c);
                continue;
            }
            const OutlinePoint& previous = v[i == 0 ? n - 1 : i - 1].point;
            const OutlinePoint& next = v[i + 1 == n ? 0 : i + 1].point;
            const OutlinePoint a = Cut(c.point, previous, radius);
            const OutlinePoint b = Cut(c.point, next, radius);
            out.vertices.push_back({a, a, Toward(a, c.point, kArcHandle)});
            out.vertices.push_back({b, Toward(b, c.point, kArcHandle), b});
        }
        rounded.push_back(std::move(out));
    }
    return rounded;
}

GraphicOutline TakeSpan(const GraphicOutline& contours, const std::vector<std::vector<SegmentTable>>& tables,
                        double s0, double s1, OutlineContour* carry) {
    GraphicOutline pieces;
    OutlineContour piece;
    if (carry) piece = std::move(*carry);
    if (contours.empty()) {
        if (!piece.vertices.empty()) pieces.push_back(std::move(piece));
        return pieces;
    }
    double b = 0;
    bool stopped = false;
    for (std::size_t ci = 0; ci < contours.size() && !stopped; ++ci) {
        const OutlineContour& contour = contours[ci];
        const auto& v = contour.vertices;
        const std::size_t n = v.size();
        piece.closed = contour.closed;
        const std::vector<SegmentTable>& segmentTables = tables[ci];
        for (std::size_t i = 0; i < segmentTables.size(); ++i) {
            const double lambda = segmentTables[i].length;
            const double d = b + lambda;
            const Cubic cubic{v[i].point, v[i].outControl, v[(i + 1) % n].inControl, v[(i + 1) % n].point};
            if (d < s0) {
                piece.closed = false;
            } else if (b > s1) {
                piece.closed = false;
                stopped = true;
                break;
            } else if (b >= s0 && d <= s1) {
                Append(piece, cubic);
            } else if (lambda > 0) {
                const double t0 = ParameterAt(segmentTables[i], s0 - b);
                const double t1 = ParameterAt(segmentTables[i], s1 - b);
                const double span = std::clamp(t1, 0.0, 1.0);
                Cubic q{cubic.p0, cubic.p0, cubic.p0, cubic.p0};
                if (span > 0) q = Split(Split(cubic, span).first, std::clamp(t0, 0.0, 1.0) / span).second;
                Append(piece, q);
                piece.closed = false;
            }
            b = d;
        }
        if (!piece.vertices.empty()) {
            auto& pv = piece.vertices;
            pv.front().inControl = pv.front().point;
            pv.back().outControl = pv.back().point;
            if (piece.closed) {
                if (pv.size() >= 2 && pv.back().point == pv.front().point) {
                    pv.front().inControl = pv.back().inControl;
                    pv.pop_back();
                }
                pv.front().inControl = v.front().inControl;
                pv.back().outControl = v.back().outControl;
            }
        }
        if (stopped || b > s1) break;
        if (ci + 1 < contours.size() && !piece.vertices.empty()) {
            pieces.push_back(std::move(piece));
            piece = OutlineContour{};
        }
    }
    if (!piece.vertices.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

void TrimOutlines(const std::vector<GraphicOutline*>& groups, double start, double end, double offset,
                  GraphicTrimMode mode) {
    if (groups.empty()) return;
    double o = std::fmod(offset, 360.0) / 360;
    if (!std::isfinite(o)) o = 0;
    if (o < 0) o += 1;
    const double s = (std::isfinite(start) ? std::clamp(start / 100, 0.0, 1.0) : 0) + o;
    const double e = (std::isfinite(end) ? std::clamp(end / 100, 0.0, 1.0) : 1) + o;
    const double lo = std::round(std::min(s, e) * 10000) * 0.0001;
    const double hi = std::round(std::max(s, e) * 10000) * 0.0001;
    if (lo == hi) {
        for (GraphicOutline* group : groups)
            if (group) group->clear();
        return;
    }
    if (lo == 0 && hi == 1) return;

    std::vector<std::vector<std::vector<SegmentTable>>> tables(groups.size());
    std::vector<double> lengths(groups.size(), 0);
    double total = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g]) continue;
        for (const OutlineContour& contour : *groups[g]) {
            tables[g].push_back(MeasureContour(contour));
            for (const SegmentTable& t : tables[g].back()) lengths[g] += t.length;
        }
        total += lengths[g];
    }

    const bool sequential = mode == GraphicTrimMode::Sequential && groups.size() > 1;
    const Spans global = WrapSpans(lo, hi);
    double before = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g]) continue;
        const double length = lengths[g];
        Spans local;
        if (!sequential) {
            local = {{lo, hi}};
        } else if (length > 0) {
            for (const auto& [a, b] : global) {
                if (total * b < before || total * a > before + length) continue;
                local.emplace_back(total * a <= before ? 0 : (a * total - before) / length,
                                   total * b >= before + length ? 1 : (b * total - before) / length);
            }
            if (local.empty()) local = {{0, 0}};
        }
        before += length;
        TrimGroup(*groups[g], tables[g], length, local);
    }
}

void AssignOutline(GraphicPathNode& path, const GraphicOutline& outline) {
    const auto constant = [](double value) { return vy::Curve{value, {}}; };
    path.contours.clear();
    for (const OutlineContour& contour : outline) {
        const auto& v = contour.vertices;
        const std::size_t n = v.size();
        if (n < 2 && !(n == 1 && contour.closed)) continue;
        GraphicPathContour out;
        out.startX = constant(v.front().point.x);
        out.startY = constant(v.front().point.y);
        out.closed = contour.closed;
        const std::size_t segments = contour.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const OutlineVertex& from = v[i];
            const OutlineVertex& to = v[(i + 1) % n];
            out.segments.push_back({constant(from.outControl.x), constant(from.outControl.y),
                                    constant(to.inControl.x), constant(to.inControl.y), constant(to.point.x),
                                    constant(to.point.y)});
        }
        path.contours.push_back(std::move(out));
    }
}

bool GraphicNodeHasOutline(const GraphicNode& node) {
    return node.kind == GraphicNodeKind::Rectangle || node.kind == GraphicNodeKind::Ellipse ||
           node.kind == GraphicNodeKind::Path || node.kind == GraphicNodeKind::Polystar;
}

}  // namespace kvr::project
