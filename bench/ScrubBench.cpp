// Scrubbing a 1920x1080 H.264 file with 10 s between keyframes: seek to a time and show the picture the
// decoder lands on, as BGRA. Beside it the same work as a bare libav loop, and the ffmpeg CLI started
// once per position. Each reports its median per scrub as p50_ms (the decoder's aim: at most 60 ms).

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/media/VideoDecoder.h"
#include "testing/MediaFixtures.h"

extern char** environ;

namespace {

constexpr double kFileSeconds = 11.9;

// Positions spread over the file, the same for every contender.
std::vector<double> ScrubPositions() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> seconds(0, kFileSeconds);
    std::vector<double> positions(64);
    for (double& p : positions) p = seconds(random);
    return positions;
}

template <typename Scrub>
void RunScrubs(benchmark::State& state, Scrub&& scrub) {
    const std::vector<double> positions = ScrubPositions();
    std::vector<double> millis;
    size_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!scrub(positions[i++ % positions.size()])) {
            state.SkipWithError("a scrub failed");
            return;
        }
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(millis.begin(), millis.begin() + static_cast<std::ptrdiff_t>(millis.size() / 2),
                     millis.end());
    state.counters["p50_ms"] = millis.empty() ? 0 : millis[millis.size() / 2];
}

void BM_ScrubVideoDecoder(benchmark::State& state) {
    kvr::project::MediaItem item;
    item.path = kvr::testing::LongGopH264AacFixture();
    kvr::media::VideoDecoder decoder;
    if (!decoder.Open(item, nullptr, nullptr)) {
        state.SkipWithError(decoder.LastError().c_str());
        return;
    }
    RunScrubs(state, [&](double seconds) {
        if (!decoder.Seek(static_cast<int64_t>(seconds * vy::kTicksPerSecond))) return false;
        std::optional<kvr::media::VideoFrame> frame = decoder.DecodeNext();
        benchmark::DoNotOptimize(frame);
        return frame.has_value();
    });
}
BENCHMARK(BM_ScrubVideoDecoder)->Unit(benchmark::kMillisecond)->Iterations(64);

// The floor: demuxer, decoder and scaler with nothing of ours around them.
void BM_ScrubBareLibav(benchmark::State& state) {
    const std::string path = kvr::testing::LongGopH264AacFixture().string();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
        state.SkipWithError("the fixture did not open");
        return;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, stream->codecpar);
    context->thread_count = 0;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> bgra(static_cast<size_t>(stream->codecpar->width) * stream->codecpar->height * 4 +
                              4096);

    RunScrubs(state, [&](double seconds) {
        const int64_t target = static_cast<int64_t>(seconds * stream->time_base.den / stream->time_base.num);
        if (av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(context);
        bool draining = false;
        while (true) {
            const int received = avcodec_receive_frame(context, frame);
            if (received == 0) break;
            if (received != AVERROR(EAGAIN) || draining) return false;
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(context, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == index) avcodec_send_packet(context, packet);
            av_packet_unref(packet);
        }
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {frame->width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        av_frame_unref(frame);
        return true;
    });
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}
BENCHMARK(BM_ScrubBareLibav)->Unit(benchmark::kMillisecond)->Iterations(64);

// What a user gets from the CLI: a new process per position, probing the file each time.
void BM_ScrubFfmpegCli(benchmark::State& state) {
    const std::string path = kvr::testing::LongGopH264AacFixture().string();
    RunScrubs(state, [&](double seconds) {
        const std::string at = std::to_string(seconds);
        const char* argv[] = {"ffmpeg",     "-nostdin",  "-v", "error", "-ss",  at.c_str(), "-i",
                              path.c_str(), "-frames:v", "1",  "-f",    "null", "-",        nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return false;
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
}
BENCHMARK(BM_ScrubFfmpegCli)->Unit(benchmark::kMillisecond)->Iterations(16);

}  // namespace

BENCHMARK_MAIN();
