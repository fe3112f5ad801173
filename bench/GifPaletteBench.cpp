// Quantizing 30 pictures of 640x360 to 256-colour palettes with Floyd-Steinberg dithering, one palette per
// picture, beside the ffmpeg CLI doing the same with palettegen (stats_mode=single) and paletteuse.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/RunProgram.h"
#include "editor/media/GifPalette.h"
#include "testing/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFrames = 30;

std::filesystem::path RawPictures() {
    return kvr::testing::FfmpegFixture(
        "gif-bench-bgra.raw", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-frames:v", "30",
                               "-pix_fmt", "bgra", "-f", "rawvideo"});
}

void BM_ConvertBgraToPal8(benchmark::State& state) {
    std::ifstream in(RawPictures(), std::ios::binary);
    const std::vector<std::uint8_t> pixels((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const std::size_t pictureBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    if (pixels.size() < pictureBytes * kFrames) {
        state.SkipWithError("no pictures");
        return;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_PAL8;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            kvr::media::ConvertBgraToPal8(pixels.data() + pictureBytes * static_cast<std::size_t>(i),
                                          kWidth * 4, frame, 256, kvr::media::GifDither::FloydSteinberg);
        }
        benchmark::DoNotOptimize(frame->data[0][0]);
    }
    av_frame_free(&frame);
}
BENCHMARK(BM_ConvertBgraToPal8)->Unit(benchmark::kMillisecond);

void BM_FfmpegPalettegenPaletteuse(benchmark::State& state) {
    const std::string raw = RawPictures().string();
    for (auto _ : state) {
        if (!kvr::bench::RunProgram(
                {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                 "640x360", "-i", raw, "-lavfi",
                 "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_"
                 "steinberg",
                 "-f", "rawvideo", "/dev/null"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegPalettegenPaletteuse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
