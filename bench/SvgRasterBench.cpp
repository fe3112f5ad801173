// Rasterizing an SVG scene at 3840x2160, in bands on up to 8 threads beside one band on one thread.

#include <benchmark/benchmark.h>

#include <string>

#include "editor/media/SvgRaster.h"

namespace {

// Overlapping shapes with strokes and a gradient, so every band has edges to walk.
std::string Scene() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="384" height="216">)"
                      R"(<defs><linearGradient id="g"><stop offset="0" stop-color="#204080"/>)"
                      R"(<stop offset="1" stop-color="#f0a030"/></linearGradient></defs>)"
                      R"x(<rect width="384" height="216" fill="url(#g)"/>)x";
    for (int i = 0; i < 60; ++i) {
        const int x = (i * 37) % 384, y = (i * 53) % 216, r = 10 + (i * 7) % 40;
        svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"" +
               std::to_string(r) + "\" fill=\"#" + (i % 2 ? "e04060" : "40c0a0") +
               "\" fill-opacity=\"0.7\" stroke=\"#101010\" " + "stroke-width=\"2\"/>";
    }
    return svg + "</svg>";
}

void Rasterize(benchmark::State& state) {
    const bool bands = state.range(0) != 0;
    const std::string scene = Scene();
    kvr::media::SetSvgRasterThreadsEnabledForTesting(bands);
    for (auto _ : state) {
        const auto raster = kvr::media::RasterizeSvgBytes(scene, 3840, 2160);
        if (!raster.pixels) state.SkipWithError(raster.error.c_str());
        benchmark::DoNotOptimize(raster.pixels->data());
    }
    kvr::media::SetSvgRasterThreadsEnabledForTesting(true);
    state.SetLabel(bands ? std::to_string(kvr::media::SvgRasterBandCount(3840, 2160)) + " bands" : "1 band");
}
BENCHMARK(Rasterize)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
