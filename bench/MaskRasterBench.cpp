// The mask rasterizer on a 1920 x 1080 frame: a four-contour mask (path, ellipse, brush, rectangle) with a
// feathered edge and one blurred contour, threads on and off; and the path alone beside Cairo filling the
// same polygon into an A8 surface of that size.
#include "editor/project/MaskRaster.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

using kvr::project::MakeMask;
using kvr::project::Mask;
using kvr::project::MaskCombine;
using kvr::project::MaskContour;
using kvr::project::MaskPoint;
using kvr::project::MaskShape;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kPi = 3.141592653589793;

MaskPoint PointAt(std::uint64_t id, double x, double y) {
    MaskPoint point;
    point.id = id;
    point.x.constant = x;
    point.y.constant = y;
    return point;
}

// 200 vertices of a wavy ring in normalised frame space; zero handles, so its outline is the polygon itself.
std::vector<std::pair<double, double>> RingVertices() {
    std::vector<std::pair<double, double>> vertices;
    for (int i = 0; i < 200; ++i) {
        const double angle = i * 2 * kPi / 200;
        const double radius = 0.3 + 0.05 * std::sin(angle * 9);
        vertices.emplace_back(0.5 + radius * std::cos(angle), 0.5 + radius * std::sin(angle));
    }
    return vertices;
}

MaskContour PathContour(std::uint64_t id, std::uint64_t firstPointId) {
    MaskContour path = MakeMask(MaskShape::Path, 1, id).contours[0];
    std::uint64_t next = firstPointId;
    for (const auto& [x, y] : RingVertices()) path.points.push_back(PointAt(next++, x, y));
    return path;
}

MaskContour BoxContour(MaskShape shape, std::uint64_t id, double x, double y, double w, double h,
                       MaskCombine combine) {
    MaskContour contour = MakeMask(shape, 1, id).contours[0];
    contour.x.constant = x;
    contour.y.constant = y;
    contour.width.constant = w;
    contour.height.constant = h;
    contour.combine = combine;
    return contour;
}

Mask FourContours() {
    Mask mask = MakeMask(MaskShape::Path, 1, 2);
    mask.contours[0] = PathContour(2, 1000);
    MaskContour ellipse = BoxContour(MaskShape::Ellipse, 3, 0.3, 0.4, 0.3, 0.4, MaskCombine::Add);
    ellipse.rotation.constant = 20;
    ellipse.blur.constant = 12;
    MaskContour brush = MakeMask(MaskShape::Brush, 1, 4).contours[0];
    brush.brushSize.constant = 30;
    for (int i = 0; i < 500; ++i) {
        const double t = i / 499.0;
        brush.points.push_back(PointAt(2000 + i, 0.1 + 0.8 * t, 0.5 + 0.3 * std::sin(t * 6 * kPi)));
    }
    mask.contours.push_back(ellipse);
    mask.contours.push_back(brush);
    mask.contours.push_back(BoxContour(MaskShape::Rectangle, 5, 0.7, 0.3, 0.2, 0.2, MaskCombine::Subtract));
    mask.feather.constant = 30;
    return mask;
}

Mask PathOnly() {
    Mask mask = MakeMask(MaskShape::Path, 1, 2);
    mask.contours[0] = PathContour(2, 1000);
    return mask;
}

void Rasterize(benchmark::State& state, const Mask& mask, bool threads) {
    kvr::project::SetMaskRasterThreadsEnabledForTesting(threads);
    kvr::project::MaskRaster raster;
    std::string error;
    for (auto _ : state) {
        if (!kvr::project::RasterizeMask(mask, 0, kWidth, kHeight, kWidth, kHeight, &raster, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(raster.coverage.data());
    }
    kvr::project::SetMaskRasterThreadsEnabledForTesting(true);
    state.SetItemsProcessed(int64_t{state.iterations()} * kWidth * kHeight);
}

void FourContoursThreaded(benchmark::State& state) {
    Rasterize(state, FourContours(), true);
}
void FourContoursSerial(benchmark::State& state) {
    Rasterize(state, FourContours(), false);
}
void PathThreaded(benchmark::State& state) {
    Rasterize(state, PathOnly(), true);
}
void PathSerial(benchmark::State& state) {
    Rasterize(state, PathOnly(), false);
}

void PathCairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const auto vertices = RingVertices();
    for (auto _ : state) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        for (const auto& [x, y] : vertices) cairo_line_to(cr, x * kWidth, y * kHeight);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(int64_t{state.iterations()} * kWidth * kHeight);
}

BENCHMARK(FourContoursThreaded)->Name("FourContours/Threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FourContoursSerial)->Name("FourContours/Serial")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PathThreaded)->Name("Path/Threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PathSerial)->Name("Path/Serial")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PathCairo)->Name("Path/Cairo")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
