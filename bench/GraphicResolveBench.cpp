// Graphic node resolution runs for every frame of every graphic clip: a large package resolved whole,
// the largest repeater expansion a frame allows, the outline pass on a list that uses no outline feature,
// and outline measuring beside Cairo flattening the same cubic outline.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>
#include <vector>

#include "bench/LargeGraphic.h"
#include "editor/project/GraphicGeometry.h"
#include "editor/project/GraphicNodeResolution.h"
#include "editor/project/GraphicRepeaters.h"

namespace {

using kvr::project::GraphicNode;
using kvr::project::GraphicNodeKind;

void BM_ResolveLargeGraphic(benchmark::State& state) {
    const kvr::project::GraphicDefinition d = kvr::bench::LargeDefinition();
    const kvr::project::GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
    std::vector<GraphicNode> nodes;
    std::string error;
    if (!kvr::project::ResolveGraphicNodes(d, instance, vy::kTicksPerSecond / 2, &nodes, &error))
        state.SkipWithError(error.c_str());
    for (auto _ : state) {
        kvr::project::ResolveGraphicNodes(d, instance, vy::kTicksPerSecond / 2, &nodes, &error);
        benchmark::DoNotOptimize(nodes.data());
    }
}
BENCHMARK(BM_ResolveLargeGraphic)->Unit(benchmark::kMicrosecond);

// 1000 copies of a 48-node subtree: 49,001 nodes.
void BM_ExpandLargestRepeater(benchmark::State& state) {
    std::vector<GraphicNode> source(1);
    source[0].id = "g";
    source[0].repeater.enabled = true;
    source[0].repeater.copies = vy::Curve{1000, {}};
    source[0].repeater.rotation = vy::Curve{3, {}};
    for (int i = 0; i < 48; ++i) {
        GraphicNode n;
        n.id = "n" + std::to_string(i);
        n.parentId = "g";
        n.kind = GraphicNodeKind::Ellipse;
        source.push_back(n);
    }
    for (auto _ : state) {
        std::vector<GraphicNode> nodes = source;
        if (!kvr::project::ExpandGraphicRepeaters(nodes, 0)) state.SkipWithError("expansion failed");
        benchmark::DoNotOptimize(nodes.data());
    }
}
BENCHMARK(BM_ExpandLargestRepeater)->Unit(benchmark::kMillisecond);

void BM_OutlinePassWithoutOutlineFeatures(benchmark::State& state) {
    std::vector<GraphicNode> nodes(300);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i].kind = i % 2 ? GraphicNodeKind::Rectangle : GraphicNodeKind::Text;
    for (auto _ : state) benchmark::DoNotOptimize(kvr::project::ResolveGraphicOutlines(nodes, 0));
}
BENCHMARK(BM_OutlinePassWithoutOutlineFeatures);

kvr::project::GraphicOutline Star() {
    return kvr::project::PolystarOutline(kvr::project::GraphicPolystarType::Star, 24, 400, 150, 60, 30,
                                         false);
}

void BM_MeasureStarOutline(benchmark::State& state) {
    const kvr::project::GraphicOutline star = Star();
    for (auto _ : state) benchmark::DoNotOptimize(kvr::project::OutlineLength(star));
}
BENCHMARK(BM_MeasureStarOutline);

void BM_CairoFlattenStarOutline(benchmark::State& state) {
    const kvr::project::GraphicOutline star = Star();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_tolerance(cr, 0.01);
    for (auto _ : state) {
        cairo_new_path(cr);
        for (const auto& contour : star) {
            const auto& v = contour.vertices;
            cairo_move_to(cr, v[0].point.x, v[0].point.y);
            for (std::size_t i = 0; i < v.size(); ++i) {
                const auto& from = v[i];
                const auto& to = v[(i + 1) % v.size()];
                cairo_curve_to(cr, from.outControl.x, from.outControl.y, to.inControl.x, to.inControl.y,
                               to.point.x, to.point.y);
            }
            cairo_close_path(cr);
        }
        cairo_path_t* flat = cairo_copy_path_flat(cr);
        benchmark::DoNotOptimize(flat->num_data);
        cairo_path_destroy(flat);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFlattenStarOutline);

}  // namespace

BENCHMARK_MAIN();
