// The cutout matte and its application on 1080p pictures, as every playback frame of a clip with a cutout
// pays them, beside the ffmpeg CLI keying the same pictures with its colorkey filter (which also decodes
// them and starts a process; its time is per run of 30 pictures, ours per run of the same 30).

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "editor/media/Cutout.h"
#include "editor/media/VideoDecoder.h"
#include "testing/MediaFixtures.h"

namespace {

std::filesystem::path ThirtyPictures() {
    return kvr::testing::FfmpegFixture(
        "cutout-1080p.mkv",
        {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=1", "-c:v", "ffv1", "-pix_fmt", "bgr0"});
}

std::vector<kvr::media::VideoFrame> DecodeAll(const std::filesystem::path& path) {
    kvr::project::MediaItem item;
    item.path = path;
    item.softwareDecodeOnly = true;
    kvr::media::VideoDecoder decoder;
    std::vector<kvr::media::VideoFrame> frames;
    if (!decoder.Open(item, nullptr, nullptr)) return frames;
    while (auto frame = decoder.DecodeNext()) frames.push_back(*frame);
    return frames;
}

void BM_CutoutMatteAndApply(benchmark::State& state) {
    const auto frames = DecodeAll(ThirtyPictures());
    if (frames.empty()) {
        state.SkipWithError("decoding failed");
        return;
    }
    kvr::media::CutoutSettings settings;
    settings.choke = 0.25f;
    settings.feather = 0.1f;
    for (auto _ : state) {
        for (kvr::media::VideoFrame frame : frames) {
            if (!kvr::media::ApplyCutoutToFrame(frame, settings)) state.SkipWithError("not a BGRA frame");
            benchmark::DoNotOptimize(frame.pixels);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_CutoutMatteAndApply)->Unit(benchmark::kMillisecond);

void BM_FfmpegCliColorkey(benchmark::State& state) {
    const std::string path = ThirtyPictures().string();
    for (auto _ : state) {
        if (kvr::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                                      "format=bgra,colorkey=0x808080:0.3:0.1", "-f", "null", "-"}) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_FfmpegCliColorkey)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
