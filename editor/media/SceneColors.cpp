#include "editor/media/SceneColors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "editor/media/VideoDecoder.h"

namespace kvr::media {
namespace {

constexpr std::int64_t kQuarterSecond = vy::kTicksPerSecond / 4;

std::uint8_t RoundedByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

}  // namespace

std::int64_t SceneColorSampleInterval(vy::Rational frameRate) {
    if (frameRate.num == 0 || frameRate.den == 0) return kQuarterSecond;
    // den first, so a huge denominator saturates in the 128-bit step instead of overflowing before it.
    const std::int64_t frame = vy::detail::MulDivRound(frameRate.den, vy::kTicksPerSecond, frameRate.num);
    return frame <= kQuarterSecond ? kQuarterSecond : frame;
}

void SampleFrameSceneColor(const std::uint8_t* bgra, std::int32_t width, std::int32_t height,
                           std::int32_t stride, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
    if (red) *red = 0;
    if (green) *green = 0;
    if (blue) *blue = 0;
    if (!bgra || width <= 0 || height <= 0 || !red || !green || !blue) return;
    const std::int64_t rowBytes = stride > 0 ? stride : std::int64_t{width} * 4;
    const std::int64_t columns = std::min<std::int64_t>(width, 16);
    const std::int64_t rows = std::min<std::int64_t>(height, 16);
    double all[3] = {0, 0, 0};
    double lit[3] = {0, 0, 0};
    std::int64_t litCount = 0;
    for (std::int64_t j = 0; j < rows; ++j) {
        const std::int64_t y = height * j / rows;
        for (std::int64_t k = 0; k < columns; ++k) {
            const std::int64_t x = k * width / columns;
            const std::uint8_t* p = bgra + y * rowBytes + x * 4;
            for (int c = 0; c < 3; ++c) all[c] += p[c];
            if (std::max({p[0], p[1], p[2]}) > 23) {
                for (int c = 0; c < 3; ++c) lit[c] += p[c];
                ++litCount;
            }
        }
    }
    const bool useLit = 20 * litCount >= columns * rows;
    const double* sums = useLit ? lit : all;
    const double count = static_cast<double>(useLit ? litCount : columns * rows);
    *blue = RoundedByte(sums[0] / count);
    *green = RoundedByte(sums[1] / count);
    *red = RoundedByte(sums[2] / count);
}

std::uint8_t QuantizeSceneChannel(std::uint8_t value) {
    return static_cast<std::uint8_t>((value & 0xF0) | 8);
}

void AppendSceneColorSample(kvr::project::MediaSceneColors& colors, std::uint8_t red, std::uint8_t green,
                            std::uint8_t blue, std::int64_t duration) {
    if (duration <= 0) return;
    const std::uint8_t r = QuantizeSceneChannel(red);
    const std::uint8_t g = QuantizeSceneChannel(green);
    const std::uint8_t b = QuantizeSceneChannel(blue);
    if (!colors.runs.empty()) {
        kvr::project::SceneColorRun& last = colors.runs.back();
        const int difference =
            std::max({std::abs(last.red - r), std::abs(last.green - g), std::abs(last.blue - b)});
        if (difference < 25) {
            last.duration += duration;
            return;
        }
    }
    colors.runs.push_back(kvr::project::SceneColorRun{r, g, b, duration});
}

vy::Color SceneColorFromRun(const kvr::project::SceneColorRun& run) {
    return vy::Color{run.red / 255.0f, run.green / 255.0f, run.blue / 255.0f, 1.0f};
}

vy::Color SceneColorAt(const kvr::project::MediaSceneColors& colors, std::int64_t time) {
    if (colors.runs.empty()) return vy::Color{0, 0, 0, 1};
    std::int64_t t = std::max<std::int64_t>(time, 0);
    for (const kvr::project::SceneColorRun& run : colors.runs) {
        if (t < run.duration) return SceneColorFromRun(run);
        t -= run.duration;
    }
    return SceneColorFromRun(colors.runs.back());
}

kvr::project::MediaSceneColors AnalyzeSceneColors(const kvr::project::MediaItem& item,
                                                  const std::atomic<bool>& cancel, std::string* error) {
    const auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return kvr::project::MediaSceneColors{};
    };
    if (item.videoStreams <= 0 || item.stillImage || item.path.empty() || item.duration <= 0)
        return fail("That clip has no picture to analyse.");
    kvr::project::MediaItem copy = item;
    copy.softwareDecodeOnly = true;
    VideoDecoder decoder;
    if (!decoder.Open(copy, nullptr, nullptr))
        return fail(decoder.LastError().empty() ? "The file could not be decoded for scene colors."
                                                : decoder.LastError());
    const vy::Rational& override = item.interpretation.frameRate;
    const std::int64_t interval =
        SceneColorSampleInterval(override.num != 0 && override.den != 0 ? override : item.frameRate);

    kvr::project::MediaSceneColors colors;
    std::uint8_t last[3] = {0, 0, 0};
    for (std::int64_t t = 0; t < item.duration; t += interval) {
        if (cancel.load()) return fail("Scene color analysis was canceled.");
        const std::int64_t span = std::min(item.duration - t, interval);
        if (!decoder.Seek(t)) {
            AppendSceneColorSample(colors, last[0], last[1], last[2], span);
            continue;
        }
        const std::optional<VideoFrame> frame = decoder.DecodeNext();
        if (!frame) break;
        if (frame->pixels && frame->width > 0 && frame->height > 0 &&
            frame->pixels->size() >=
                static_cast<std::size_t>(frame->height) *
                    (frame->rowBytes ? frame->rowBytes : static_cast<std::size_t>(frame->width) * 4)) {
            SampleFrameSceneColor(frame->pixels->data(), frame->width, frame->height,
                                  static_cast<std::int32_t>(frame->rowBytes), &last[0], &last[1], &last[2]);
            AppendSceneColorSample(colors, last[0], last[1], last[2], span);
        } else {
            AppendSceneColorSample(colors, 0, 0, 0, span);
        }
    }
    if (colors.runs.empty()) colors.runs.push_back(kvr::project::SceneColorRun{0, 0, 0, item.duration});
    colors.sampleInterval = interval;
    colors.streamIndex = 0;
    colors.present = true;
    return colors;
}

}  // namespace kvr::media
