// 300 pictures of 1080p30 encoded with libx264 "medium" through the export encoder (GPU read-back, colour
// conversion, encoding, muxing), beside the ffmpeg CLI encoding the same raw pictures with the same x264
// options from a file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/media/Encoder.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/MediaFixtures.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 10;  // distinct pictures, repeated
constexpr int kFrames = 300;

std::filesystem::path RawPictures() {
    return kvr::testing::FfmpegFixture("encoder-bench-bgra.raw",
                                       {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-frames:v",
                                        std::to_string(kPictures), "-pix_fmt", "bgra", "-f", "rawvideo"});
}

std::filesystem::path Output(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

void BM_EncoderWriteVideoTexture(benchmark::State& state) {
    std::ifstream in(RawPictures(), std::ios::binary);
    const std::vector<std::uint8_t> pixels((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const std::size_t pictureBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    auto device = vy::ui::GraphicsDevice::CreateDefault(true, false, 0, {});
    if (pixels.size() < pictureBytes * kPictures || !device) {
        state.SkipWithError("no pictures or no GPU device");
        return;
    }
    std::vector<std::shared_ptr<vy::ui::GraphicsTexture>> textures;
    for (int i = 0; i < kPictures; ++i) {
        textures.push_back(device->CreateBgra8Texture(
            pixels.data() + pictureBytes * static_cast<std::size_t>(i), kWidth, kHeight));
    }
    kvr::media::EncoderSettings settings;
    settings.path = Output("kvr-encoder-bench.mp4");
    settings.width = kWidth;
    settings.height = kHeight;
    settings.frameRate = {30, 1};
    settings.videoCodec = kvr::media::ExportVideoCodec::H264;
    settings.container = kvr::media::ExportContainer::Mp4;
    settings.speed = kvr::media::EncoderSpeed::Balanced;
    settings.exportAudio = false;
    for (auto _ : state) {
        kvr::media::Encoder encoder;
        bool ok = encoder.Open(settings, device);
        for (int frame = 0; ok && frame < kFrames; ++frame) {
            ok = encoder.WriteVideoTexture(textures[frame % kPictures]->NativeTexture(), frame);
        }
        if (!ok || !encoder.Finish()) {
            state.SkipWithError(encoder.LastError().c_str());
            return;
        }
    }
    std::filesystem::remove(settings.path);
}
BENCHMARK(BM_EncoderWriteVideoTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The encoder's settings in the CLI's words: preset medium, 20 Mb/s, a key picture every two seconds, two
// B-pictures, nv12 from bgra through swscale's bicubic filter.
void BM_FfmpegCliLibx264(benchmark::State& state) {
    const std::string raw = RawPictures().string();
    const std::string output = Output("kvr-encoder-bench-cli.mp4").string();
    for (auto _ : state) {
        const std::vector<std::string> command = {"ffmpeg",       "-v",
                                                  "error",        "-y",
                                                  "-f",           "rawvideo",
                                                  "-pix_fmt",     "bgra",
                                                  "-s",           "1920x1080",
                                                  "-r",           "30",
                                                  "-stream_loop", std::to_string(kFrames / kPictures - 1),
                                                  "-i",           raw,
                                                  "-c:v",         "libx264",
                                                  "-preset",      "medium",
                                                  "-b:v",         "20M",
                                                  "-g",           "60",
                                                  "-bf",          "2",
                                                  "-sws_flags",   "bicubic",
                                                  "-pix_fmt",     "nv12",
                                                  "-frames:v",    std::to_string(kFrames),
                                                  output};
        if (kvr::testing::RunProgram(command) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    std::filesystem::remove(output);
}
BENCHMARK(BM_FfmpegCliLibx264)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
