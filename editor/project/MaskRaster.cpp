#include "editor/project/MaskRaster.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "editor/project/Fail.h"
#include "editor/project/MaskRasterDetail.h"

namespace kvr::project {

namespace {

using detail::Clamp01;
using detail::ClampToInt;

constexpr int kMaxSide = 16'384;
constexpr std::int64_t kMaxPixels = 16'777'216;
constexpr std::size_t kMaxSegments = 16'384;
constexpr int kMaxFlattenDepth = 12;
constexpr double kFlatness = 0.2;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kFar = 1e10;
constexpr double kTiny = 1e-12;

constexpr const char* kSizeMessage = "The mask raster exceeds the 16-megapixel working limit.";
constexpr const char* kSegmentMessage = "The mask contour exceeds the 16384-segment raster limit.";
constexpr const char* kCanceledMessage = "Mask rasterization was canceled.";

using detail::Fail;

struct P {
    double x = 0;
    double y = 0;
};

P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}

P Mid(P a, P b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

struct Segment {
    P a;
    P b;
};

// Frame pixels per raster pixel across (sx) and down (sy).
struct Grid {
    int frameWidth = 0;
    int frameHeight = 0;
    int width = 0;
    int height = 0;
    double sx = 1;
    double sy = 1;
};

struct PreparedContour {
    const MaskContour* source = nullptr;
    MaskShape shape = MaskShape::Rectangle;
    MaskCombine combine = MaskCombine::Add;
    double cx = 0;
    double cy = 0;
    double hw = 0;
    double hh = 0;
    double cos = 1;
    double sin = 0;
    double br = 0;
    bool usableScores = false;
    std::vector<Segment> segments;
    // Half-open raster rectangle the contour can touch.
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    P Local(double x, double y) const {
        const double dx = x - cx;
        const double dy = y - cy;
        return {dx * cos + dy * sin, -dx * sin + dy * cos};
    }
};

double DistanceToSegment(P p, const Segment& s) {
    const double dx = s.b.x - s.a.x;
    const double dy = s.b.y - s.a.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 <= 1e-20 ? 0.0 : std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

bool Flatten(P p0, P p1, P p2, P p3, int depth, std::vector<Segment>& out) {
    if (out.size() >= kMaxSegments) return false;
    const Segment chord{p0, p3};
    if (depth >= kMaxFlattenDepth ||
        (DistanceToSegment(p1, chord) <= kFlatness && DistanceToSegment(p2, chord) <= kFlatness)) {
        out.push_back(chord);
        return true;
    }
    const P p01 = Mid(p0, p1);
    const P p12 = Mid(p1, p2);
    const P p23 = Mid(p2, p3);
    const P p012 = Mid(p01, p12);
    const P p123 = Mid(p12, p23);
    const P p0123 = Mid(p012, p123);
    return Flatten(p0, p01, p012, p0123, depth + 1, out) && Flatten(p0123, p123, p23, p3, depth + 1, out);
}

bool UsableScores(const MaskContour& contour) {
    return contour.scoreWidth >= 1 && contour.scoreHeight >= 1 &&
           contour.scores.size() ==
               static_cast<std::size_t>(contour.scoreWidth) * static_cast<std::size_t>(contour.scoreHeight);
}

struct Box {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    void Add(P p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

Box BoxAround(P p) {
    return {p.x, p.y, p.x, p.y};
}

// The object's nonzero score cells, widened by a cell or two, mapped into the frame.
std::optional<Box> ObjectBox(const PreparedContour& c) {
    const MaskContour& contour = *c.source;
    int minColumn = contour.scoreWidth;
    int maxColumn = -1;
    int minRow = contour.scoreHeight;
    int maxRow = -1;
    for (int row = 0; row < contour.scoreHeight; ++row) {
        for (int column = 0; column < contour.scoreWidth; ++column) {
            if (contour.scores[static_cast<std::size_t>(row) * contour.scoreWidth + column] == 0) continue;
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
    }
    if (maxColumn < 0) return std::nullopt;
    const double sw = contour.scoreWidth;
    const double sh = contour.scoreHeight;
    const double u[2] = {((minColumn - 2) / sw - 0.5) * 2 * c.hw, ((maxColumn + 3) / sw - 0.5) * 2 * c.hw};
    const double v[2] = {((minRow - 2) / sh - 0.5) * 2 * c.hh, ((maxRow + 3) / sh - 0.5) * 2 * c.hh};
    Box box = BoxAround({c.cx + u[0] * c.cos - v[0] * c.sin, c.cy + u[0] * c.sin + v[0] * c.cos});
    for (const double uu : u) {
        for (const double vv : v) box.Add({c.cx + uu * c.cos - vv * c.sin, c.cy + uu * c.sin + vv * c.cos});
    }
    return box;
}

void SetPixelBox(PreparedContour& c, const Box& box, const Grid& grid, bool antialias) {
    const double margin = antialias ? 2 : 1;
    const double bounds[4] = {std::floor(box.minX / grid.sx) - margin,
                              std::floor(box.minY / grid.sy) - margin, std::ceil(box.maxX / grid.sx) + margin,
                              std::ceil(box.maxY / grid.sy) + margin};
    for (const double b : bounds) {
        if (std::isnan(b)) return;  // an empty box
    }
    c.x0 = ClampToInt(bounds[0], 0, grid.width);
    c.y0 = ClampToInt(bounds[1], 0, grid.height);
    c.x1 = ClampToInt(bounds[2], 0, grid.width);
    c.y1 = ClampToInt(bounds[3], 0, grid.height);
}

// Geometry of one enabled contour at the time; false when its outline needs too many segments.
bool Prepare(const Mask& mask, const MaskContour& contour, std::int64_t time, const Grid& grid,
             PreparedContour& c) {
    const double fw = grid.frameWidth;
    const double fh = grid.frameHeight;
    c.source = &contour;
    c.shape = contour.shape;
    c.combine = contour.combine;
    c.cx = contour.x.Evaluate(time) * fw;
    c.cy = contour.y.Evaluate(time) * fh;
    const double width = contour.width.Evaluate(time) * fw;
    const double height = contour.height.Evaluate(time) * fh;
    c.hw = std::max(width * 0.5, 0.0);
    c.hh = std::max(height * 0.5, 0.0);
    const double angle = contour.rotation.Evaluate(time) * kDegreesToRadians;
    c.cos = std::cos(angle);
    c.sin = std::sin(angle);
    c.br = std::max(contour.brushSize.Evaluate(time), 0.0) * 0.5;
    c.usableScores = UsableScores(contour);

    const auto rotate = [&](double u, double v) { return P{u * c.cos - v * c.sin, u * c.sin + v * c.cos}; };
    Box box;
    if (c.shape == MaskShape::Path || c.shape == MaskShape::Brush) {
        const std::size_t n = contour.points.size();
        std::vector<P> at(n);
        std::vector<P> in(n);
        std::vector<P> out(n);
        for (std::size_t k = 0; k < n; ++k) {
            const MaskPoint& point = contour.points[k];
            at[k] = rotate((point.x.Evaluate(time) - 0.5) * width, (point.y.Evaluate(time) - 0.5) * height) +
                    P{c.cx, c.cy};
            in[k] = at[k] + rotate(point.inX.Evaluate(time) * width, point.inY.Evaluate(time) * height);
            out[k] = at[k] + rotate(point.outX.Evaluate(time) * width, point.outY.Evaluate(time) * height);
        }
        if (n == 1) c.segments.push_back({at[0], at[0]});
        const std::size_t last = c.shape == MaskShape::Path ? n : (n == 0 ? 0 : n - 1);
        for (std::size_t k = 1; k <= last; ++k) {
            const std::size_t from = k - 1;
            const std::size_t to = k % n;
            if (!Flatten(at[from], out[from], in[to], at[to], 0, c.segments)) return false;
        }
        if (c.segments.empty()) return true;
        box = BoxAround(c.segments[0].a);
        for (const Segment& s : c.segments) {
            box.Add(s.a);
            box.Add(s.b);
        }
        if (c.shape == MaskShape::Brush)
            box = {box.minX - c.br, box.minY - c.br, box.maxX + c.br, box.maxY + c.br};
    } else if (c.shape == MaskShape::Object && c.usableScores) {
        const std::optional<Box> object = ObjectBox(c);
        if (!object) return true;
        box = *object;
    } else {
        const double ex = std::abs(c.cos) * c.hw + std::abs(c.sin) * c.hh;
        const double ey = std::abs(c.sin) * c.hw + std::abs(c.cos) * c.hh;
        box = {c.cx - ex, c.cy - ey, c.cx + ex, c.cy + ey};
    }
    SetPixelBox(c, box, grid, mask.antialias);
    return true;
}

double BoxDistance(const PreparedContour& c, P local) {
    if (c.hw <= 0 || c.hh <= 0) return kFar;
    const double qx = std::abs(local.x) - c.hw;
    const double qy = std::abs(local.y) - c.hh;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
}

double EllipseDistance(const PreparedContour& c, P local) {
    if (c.hw <= 0 || c.hh <= 0) return kFar;
    const double g = std::hypot(local.x / (c.hw * c.hw), local.y / (c.hh * c.hh));
    if (!(g > 1e-20)) return -std::min(c.hw, c.hh);
    const double a = std::hypot(local.x / c.hw, local.y / c.hh);
    return a * (a - 1) / g;
}

// Object coverage from the bilinear score against the threshold.
double ObjectCoverage(const PreparedContour& c, P local, double threshold, double sx, bool antialias) {
    const MaskContour& contour = *c.source;
    if (!c.usableScores) return 0;
    const double nx = local.x / std::max(2 * c.hw, kTiny) + 0.5;
    const double ny = local.y / std::max(2 * c.hh, kTiny) + 0.5;
    if (!(nx >= 0 && nx <= 1 && ny >= 0 && ny <= 1)) return 0;
    const int sw = contour.scoreWidth;
    const int sh = contour.scoreHeight;
    const double fy = std::clamp(ny * sh - 0.5, 0.0, sh - 1.0);
    const double fx = std::clamp(nx * sw - 0.5, 0.0, sw - 1.0);
    const int c0 = ClampToInt(fx, 0, sw - 1);
    const int r0 = ClampToInt(fy, 0, sh - 1);
    const int c1 = std::min(c0 + 1, sw - 1);
    const int r1 = std::min(r0 + 1, sh - 1);
    const auto score = [&](int row, int column) {
        return contour.scores[static_cast<std::size_t>(row) * sw + column] / 255.0;
    };
    const double ax = fx - c0;
    const double ay = fy - r0;
    const double s = std::lerp(std::lerp(score(r0, c0), score(r0, c1), ax),
                               std::lerp(score(r1, c0), score(r1, c1), ax), ay);
    const double t = Clamp01(threshold);
    if (antialias) {
        const double slope =
            std::abs(std::lerp(score(r0, c1) - score(r0, c0), score(r1, c1) - score(r1, c0), ay) * sw /
                     std::max(2 * c.hw, kTiny));
        if (slope > 1e-9) return Clamp01((s - t) / (sx * slope) + 0.5);
    }
    return s > t ? 1 : 0;
}

struct RowContext {
    const PreparedContour& c;
    const Grid& grid;
    bool antialias;
    double threshold;
    int samples;
};

double Coverage(const RowContext& r, double d) {
    if (r.antialias) return Clamp01(0.5 - d / r.grid.sx);
    return d < 0 ? 1 : 0;
}

double SampleHeight(const RowContext& r, int row, int sample) {
    return r.grid.sy * (row + (sample + 0.5) / r.samples);
}

// Even-odd scanline fill; a path may reach past its box horizontally.
void PathRow(const RowContext& r, int row, float* out, std::vector<double>& crossings) {
    const double sx = r.grid.sx;
    for (int s = 0; s < r.samples; ++s) {
        const double ys = SampleHeight(r, row, s);
        crossings.clear();
        for (const Segment& seg : r.c.segments) {
            if ((seg.a.y > ys) == (seg.b.y > ys)) continue;
            crossings.push_back(seg.a.x + (ys - seg.a.y) * (seg.b.x - seg.a.x) / (seg.b.y - seg.a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double a = crossings[k] / sx;
            const double b = crossings[k + 1] / sx;
            const int first = ClampToInt(std::floor(a), 0, r.grid.width);
            const int end = ClampToInt(std::ceil(b), 0, r.grid.width);
            for (int i = first; i < end; ++i) {
                if (r.antialias) {
                    out[i] += static_cast<float>(Clamp01(std::min(i + 1.0, b) - std::max(double(i), a)) /
                                                 r.samples);
                } else if (a <= i + 0.5 && i + 0.5 < b) {
                    out[i] += 1.0f;
                }
            }
        }
    }
}

// A stroke segment within reach of one sample row, with the horizontal span of pixel centres it can reach.
struct NearSegment {
    const Segment* segment;
    double left;
    double right;
};

// Distances to the stroke. Segments out of reach of the sample are skipped by their extents; a sweep from
// left to right keeps only those in horizontal reach, which gives the same minimum as testing them all.
void BrushRow(const RowContext& r, int row, float* out, std::vector<NearSegment>& near,
              std::vector<const NearSegment*>& active) {
    const PreparedContour& c = r.c;
    const double reachX = c.br + r.grid.sx;
    const double reachY = c.br + r.grid.sy;
    for (int s = 0; s < r.samples; ++s) {
        const double ys = SampleHeight(r, row, s);
        near.clear();
        for (const Segment& seg : c.segments) {
            if (ys < std::min(seg.a.y, seg.b.y) - reachY || ys > std::max(seg.a.y, seg.b.y) + reachY)
                continue;
            near.push_back({&seg, std::min(seg.a.x, seg.b.x) - reachX, std::max(seg.a.x, seg.b.x) + reachX});
        }
        std::sort(near.begin(), near.end(),
                  [](const NearSegment& a, const NearSegment& b) { return a.left < b.left; });
        active.clear();
        std::size_t next = 0;
        for (int i = c.x0; i < c.x1; ++i) {
            const double xc = r.grid.sx * (i + 0.5);
            while (next < near.size() && near[next].left <= xc) active.push_back(&near[next++]);
            std::erase_if(active, [&](const NearSegment* n) { return xc > n->right; });
            if (active.empty()) continue;  // nothing within reach adds nothing
            double nearest = kFar;
            for (const NearSegment* n : active)
                nearest = std::min(nearest, DistanceToSegment({xc, ys}, *n->segment));
            out[i] += static_cast<float>(Coverage(r, nearest - c.br) / r.samples);
        }
    }
}

// Rectangles and ellipses settle pixels well inside or outside at the row centre without sampling.
std::optional<double> Decided(const RowContext& r, P local) {
    const PreparedContour& c = r.c;
    const double reach = r.grid.sx + r.grid.sy;
    if (c.shape == MaskShape::Rectangle) {
        const double d = BoxDistance(c, local);
        if (d < -reach) return 1.0;
        if (d > reach) return 0.0;
    } else if (c.shape == MaskShape::Ellipse && c.hw > 0 && c.hh > 0) {
        const double radius = std::hypot(local.x / std::max(c.hw, kTiny), local.y / std::max(c.hh, kTiny));
        const double e = reach / std::max(std::min(c.hw, c.hh), kTiny);
        if (radius < 1 - e) return 1.0;
        if (radius > 1 + e) return 0.0;
    }
    return std::nullopt;
}

void ShapeRow(const RowContext& r, int row, float* out) {
    const PreparedContour& c = r.c;
    const double yc = r.grid.sy * (row + 0.5);
    for (int i = c.x0; i < c.x1; ++i) {
        const double xc = r.grid.sx * (i + 0.5);
        if (const std::optional<double> decided = Decided(r, c.Local(xc, yc))) {
            out[i] = static_cast<float>(*decided);
            continue;
        }
        for (int s = 0; s < r.samples; ++s) {
            const P local = c.Local(xc, SampleHeight(r, row, s));
            double coverage = 0;
            switch (c.shape) {
                case MaskShape::Rectangle:
                    coverage = Coverage(r, BoxDistance(c, local));
                    break;
                case MaskShape::Ellipse:
                    coverage = Coverage(r, EllipseDistance(c, local));
                    break;
                default:
                    coverage = ObjectCoverage(c, local, r.threshold, r.grid.sx, r.antialias);
                    break;
            }
            out[i] += static_cast<float>(coverage / r.samples);
        }
    }
}

struct RowScratch {
    std::vector<float> row;
    std::vector<double> intersections;
    std::vector<NearSegment> near;
    std::vector<const NearSegment*> active;
};

// Per thread, only growing, freed at thread exit.
RowScratch& ThreadRowScratch(int width) {
    thread_local RowScratch scratch;
    if (scratch.row.size() < static_cast<std::size_t>(width)) scratch.row.resize(width);
    return scratch;
}

bool Cancel(std::string* error) {
    return Fail(error, kCanceledMessage);
}

std::size_t PixelCount(const Grid& grid) {
    return static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
}

std::int64_t RowWork(const Grid& grid, int rows) {
    return static_cast<std::int64_t>(rows) * grid.width;
}

std::uint8_t ToByte(double value) {
    return static_cast<std::uint8_t>(ClampToInt(std::round(value), 0, 255));
}

bool DirectPath(const Mask& mask, std::int64_t time, const Grid& grid, std::vector<std::uint8_t>& bytes,
                std::string* error, const MaskCancel& cancelled) {
    const std::size_t pixels = PixelCount(grid);
    const auto width = static_cast<std::size_t>(grid.width);
    std::vector<float> accumulator(pixels, 0.0f);
    const double threshold = mask.threshold.Evaluate(time);
    bool drawn = false;
    for (const MaskContour& contour : mask.contours) {
        if (!contour.enabled) continue;
        PreparedContour c;
        if (!Prepare(mask, contour, time, grid, c)) return Fail(error, kSegmentMessage);
        const bool clears =
            drawn && (c.combine == MaskCombine::Intersect || c.combine == MaskCombine::Replace);
        if (c.Empty()) {
            if (clears) std::fill(accumulator.begin(), accumulator.end(), 0.0f);
            drawn = true;
            continue;
        }
        if (clears) {
            std::fill(accumulator.begin(), accumulator.begin() + c.y0 * width, 0.0f);
            std::fill(accumulator.begin() + c.y1 * width, accumulator.end(), 0.0f);
        }
        const RowContext context{c, grid, mask.antialias, threshold, mask.antialias ? 4 : 1};
        const bool done = ForRows(c.y0, c.y1 - c.y0, RowWork(grid, c.y1 - c.y0), cancelled, [&](int row) {
            RowScratch& scratch = ThreadRowScratch(grid.width);
            float* line = scratch.row.data();
            std::fill(line, line + width, 0.0f);
            if (c.shape == MaskShape::Path) {
                PathRow(context, row, line, scratch.intersections);
            } else if (c.shape == MaskShape::Brush) {
                BrushRow(context, row, line, scratch.near, scratch.active);
            } else {
                ShapeRow(context, row, line);
            }
            float* target = accumulator.data() + row * width;
            if (!drawn) {
                std::copy(line, line + width, target);
            } else {
                for (std::size_t i = 0; i < width; ++i)
                    target[i] = CombineMaskCoverage(target[i], line[i], c.combine);
            }
        });
        if (!done) return Cancel(error);
        drawn = true;
    }

    const double feather = std::max(mask.feather.Evaluate(time), 0.0);
    const double expand = mask.expand.Evaluate(time);
    if (feather > 0 || expand != 0) {
        std::vector<float> outside;
        std::vector<float> inside;
        if (!DistanceField(accumulator, grid.width, grid.height, grid.sx, grid.sy, false, &outside,
                           cancelled) ||
            !DistanceField(accumulator, grid.width, grid.height, grid.sx, grid.sy, true, &inside,
                           cancelled)) {
            return Cancel(error);
        }
        const double pixelSize = std::min(grid.sx, grid.sy);
        const bool done = ForRows(0, grid.height, RowWork(grid, grid.height), cancelled, [&](int row) {
            for (std::size_t i = row * width; i < (row + 1) * width; ++i) {
                const float distance = std::sqrt(outside[i]) - std::sqrt(inside[i]);
                accumulator[i] = MaskEdgeCoverage(distance, feather, expand, pixelSize, mask.falloff,
                                                  mask.direction, mask.antialias);
            }
        });
        if (!done) return Cancel(error);
    }

    const float opacity = Clamp01(static_cast<float>(mask.opacity.Evaluate(time) / 100));
    bytes.resize(pixels);
    const bool done = ForRows(0, grid.height, RowWork(grid, grid.height), cancelled, [&](int row) {
        for (std::size_t i = row * width; i < (row + 1) * width; ++i) {
            const float c = mask.invert ? 1.0f - accumulator[i] : accumulator[i];
            bytes[i] = ToByte(c * opacity * 255.0f);
        }
    });
    return done || Cancel(error);
}

// Contour opacity or blur in use: each contour is drawn alone, softened and weighed, then combined.
bool CompositePath(const Mask& mask, std::int64_t time, const Grid& grid, std::vector<std::uint8_t>& bytes,
                   std::string* error, const MaskCancel& cancelled) {
    const std::size_t pixels = PixelCount(grid);
    const auto width = static_cast<std::size_t>(grid.width);
    std::vector<float> accumulator(pixels, 0.0f);
    std::vector<float> layer(pixels);
    std::vector<float> work(pixels);
    Mask shell = mask;
    shell.contours.clear();
    shell.opacity = vy::Curve{100, {}};
    shell.enabled = true;
    shell.invert = false;
    bool drawn = false;
    for (const MaskContour& contour : mask.contours) {
        if (!contour.enabled) continue;
        Mask single = shell;
        single.contours.push_back(contour);
        single.contours[0].opacity = vy::Curve{100, {}};
        single.contours[0].blur = vy::Curve{0, {}};
        MaskRaster alone;
        if (!RasterizeMask(single, time, grid.frameWidth, grid.frameHeight, grid.width, grid.height, &alone,
                           error, cancelled)) {
            return false;
        }
        for (std::size_t i = 0; i < pixels; ++i) layer[i] = alone.coverage[i] / 255.0f;
        const double blur = std::clamp(contour.blur.Evaluate(time), 0.0, 2000.0);
        if (blur > 0 &&
            !BoxBlurCoverage(layer, work, grid.width, grid.height, grid.frameWidth, grid.frameHeight, blur,
                             {0, 0, grid.width, grid.height}, cancelled)) {
            return Cancel(error);
        }
        const float factor = Clamp01(static_cast<float>(contour.opacity.Evaluate(time) / 100));
        const bool done = ForRows(0, grid.height, RowWork(grid, grid.height), cancelled, [&](int row) {
            for (std::size_t i = row * width; i < (row + 1) * width; ++i) {
                const float value = layer[i] * factor;
                accumulator[i] =
                    drawn ? CombineMaskCoverage(accumulator[i], value, contour.combine) : Clamp01(value);
            }
        });
        if (!done) return Cancel(error);
        drawn = true;
    }
    const double opacity = Clamp01(mask.opacity.Evaluate(time) / 100);
    bytes.resize(pixels);
    const bool done = ForRows(0, grid.height, RowWork(grid, grid.height), cancelled, [&](int row) {
        for (std::size_t i = row * width; i < (row + 1) * width; ++i) {
            const double c = accumulator[i];
            bytes[i] = ToByte(opacity * (mask.invert ? 1 - c : c) * 255);
        }
    });
    return done || Cancel(error);
}

bool HasOptionCurves(const Mask& mask) {
    if (!mask.optionCurves.empty()) return true;
    return std::any_of(mask.contours.begin(), mask.contours.end(),
                       [](const MaskContour& contour) { return !contour.optionCurves.empty(); });
}

// Option values become settings: on at 0.5 or more, enumerations truncated toward zero.
bool OptionOn(const Mask& mask, std::wstring_view name, std::int64_t time) {
    return MaskOptionValue(mask, name, time) >= 0.5;
}

template <typename Enum>
Enum OptionEnum(const Mask& mask, std::wstring_view name, std::int64_t time, int largest) {
    return static_cast<Enum>(ClampToInt(std::trunc(MaskOptionValue(mask, name, time)), 0, largest));
}

Mask WithOptionsAt(const Mask& mask, std::int64_t time) {
    Mask copy = mask;
    copy.enabled = OptionOn(mask, L"Enabled", time);
    copy.invert = OptionOn(mask, L"Invert", time);
    copy.antialias = OptionOn(mask, L"Antialias", time);
    copy.falloff = OptionEnum<MaskFalloff>(mask, L"Falloff", time, 3);
    copy.direction = OptionEnum<MaskFeatherDirection>(mask, L"Direction", time, 2);
    copy.optionCurves.clear();
    for (MaskContour& contour : copy.contours) {
        const std::wstring prefix = L"Contour " + std::to_wstring(contour.id) + L"/";
        contour.enabled = OptionOn(mask, prefix + L"Enabled", time);
        contour.combine = OptionEnum<MaskCombine>(mask, prefix + L"Combine", time, 4);
        contour.optionCurves.clear();
    }
    return copy;
}

bool UsesComposite(const Mask& mask, std::int64_t time) {
    return std::any_of(mask.contours.begin(), mask.contours.end(), [&](const MaskContour& contour) {
        return contour.enabled && (contour.opacity.Evaluate(time) != 100 || contour.blur.Evaluate(time) > 0);
    });
}

}  // namespace

float CombineMaskCoverage(float old, float value, MaskCombine mode) {
    const float a = Clamp01(old);
    const float b = Clamp01(value);
    switch (mode) {
        case MaskCombine::Add:
            return std::max(a, b);
        case MaskCombine::Subtract:
            return a * (1 - b);
        case MaskCombine::Intersect:
            return std::min(a, b);
        case MaskCombine::Replace:
            return b;
        case MaskCombine::Exclude:
            return std::fma(a, 1 - b, b * (1 - a));
    }
    return 0;
}

bool RasterizeMask(const Mask& mask, std::int64_t time, int frameWidth, int frameHeight, int outWidth,
                   int outHeight, MaskRaster* out, std::string* error, const MaskCancel& cancelled) {
    if (outWidth < 1 || outWidth > kMaxSide || outHeight < 1 || outHeight > kMaxSide || frameWidth < 1 ||
        frameHeight < 1 || !out || static_cast<std::int64_t>(outWidth) * outHeight > kMaxPixels) {
        return Fail(error, kSizeMessage);
    }
    if (!ValidateMask(mask, error)) return false;
    if (HasOptionCurves(mask)) {
        return RasterizeMask(WithOptionsAt(mask, time), time, frameWidth, frameHeight, outWidth, outHeight,
                             out, error, cancelled);
    }
    const Grid grid{frameWidth,
                    frameHeight,
                    outWidth,
                    outHeight,
                    static_cast<double>(frameWidth) / outWidth,
                    static_cast<double>(frameHeight) / outHeight};
    MaskRaster result;
    result.width = outWidth;
    result.height = outHeight;
    if (!mask.enabled) {
        result.coverage.assign(PixelCount(grid), 255);
    } else if (UsesComposite(mask, time)) {
        if (!CompositePath(mask, time, grid, result.coverage, error, cancelled)) return false;
    } else if (!DirectPath(mask, time, grid, result.coverage, error, cancelled)) {
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace kvr::project
