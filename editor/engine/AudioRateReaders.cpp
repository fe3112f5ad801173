#include "editor/engine/AudioRateReaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/engine/AudioClipMix.h"
#include "editor/engine/AudioTempoProcessor.h"
#include "editor/media/AudioDecoder.h"
#include "editor/project/Saturating.h"
#include "framework/core/TimeBase.h"

namespace kvr::engine {

namespace {

using kvr::project::detail::SaturatingAdd;

constexpr std::int64_t kTempoBlock = 2048;
constexpr std::int64_t kSampleBlock = 65536;

std::int64_t Frames(std::int64_t ticks, int sampleRate) {
    return vy::TicksToSamples(ticks, sampleRate);
}

std::int64_t Ticks(std::int64_t frame, int sampleRate) {
    return vy::detail::MulDivRound(frame, vy::kTicksPerSecond, sampleRate);
}

// Scratch buffers are shared with the caller's other reads, which rely on their size: they only grow.
void GrowScratch(std::vector<float>& scratch, std::size_t samples) {
    if (scratch.size() < samples) scratch.resize(samples);
}

// The clip's speed as a magnitude; a rate with a zero part plays at 1.
double SpeedOf(const kvr::project::Clip& clip) {
    if (clip.rate.num == 0 || clip.rate.den == 0) return 1.0;
    return std::fabs(static_cast<double>(clip.rate.num) / static_cast<double>(clip.rate.den));
}

}  // namespace

bool SampleAudioClipAtRate(kvr::media::AudioDecoder& decoder,
                           kvr::project::MediaAudioChannels channelInterpretation,
                           const kvr::project::Clip& clip, int sampleRate, int channels,
                           std::int64_t position, std::int64_t step, std::uint64_t frames, float* out,
                           std::vector<float>& decodeScratch, std::vector<double>& positionScratch,
                           AudioRateWindow& window, std::string& error, std::int64_t leadFrames) {
    window = AudioRateWindow{};
    error.clear();
    if (channels < 1 || sampleRate < 1 || frames == 0 || out == nullptr) return true;
    const std::size_t width = static_cast<std::size_t>(channels);
    std::fill_n(out, frames * width, 0.0f);
    positionScratch.assign(frames, std::numeric_limits<double>::quiet_NaN());
    const std::int64_t h = step == 0 ? 1 : step;
    const auto n = static_cast<std::int64_t>(frames);

    const std::int64_t from = Frames(clip.timelineStart, sampleRate);
    const std::int64_t to = Frames(SaturatingAdd(clip.timelineStart, clip.timelineDuration), sampleRate);
    for (std::int64_t o = 0; o < n; ++o) {
        const std::int64_t t = position + o * h;
        if (t < from || t >= to) continue;
        if (window.firstIndex < 0) {
            window.firstIndex = static_cast<std::int32_t>(o);
            window.lowFrame = window.highFrame = t;
        }
        window.lastIndex = static_cast<std::int32_t>(o);
        window.lowFrame = std::min(window.lowFrame, t);
        window.highFrame = std::max(window.highFrame, t);
    }
    if (window.firstIndex < 0) return true;

    const std::int64_t srcIn = Frames(clip.sourceIn, sampleRate);
    const std::int64_t srcOut = Frames(clip.sourceOut, sampleRate);
    if (srcIn >= srcOut) {
        window = AudioRateWindow{};
        return true;
    }
    const double speed = SpeedOf(clip);
    const double span = speed * static_cast<double>(std::llabs(h));
    const bool forwardRead = clip.reverse == (h < 0);
    // The source frames [first, last) an output frame needs, clamped to the source range.
    const auto spanOf = [&](double pos, std::int64_t* first, std::int64_t* last) {
        if (span >= 1.0) {
            if (forwardRead) {
                *first = static_cast<std::int64_t>(std::floor(pos));
                *last = static_cast<std::int64_t>(std::ceil(pos + span));
            } else {
                *first = static_cast<std::int64_t>(std::floor(pos - span)) + 1;
                *last = static_cast<std::int64_t>(std::floor(pos)) + 1;
            }
        } else {
            *first = static_cast<std::int64_t>(std::floor(pos));
            *last = std::min(*first + 1, srcOut - 1) + 1;
        }
        *first = std::clamp(*first, srcIn, srcOut);
        *last = std::clamp(*last, srcIn, srcOut);
    };

    std::int64_t lo = std::numeric_limits<std::int64_t>::max();
    std::int64_t hi = std::numeric_limits<std::int64_t>::min();
    for (std::int64_t o = window.firstIndex; o <= window.lastIndex; ++o) {
        const std::int64_t t = position + h * (leadFrames + o);
        if (t < from || t >= to) continue;
        const double u = speed * static_cast<double>(t - from);
        double pos = clip.reverse ? static_cast<double>(srcOut - 1) - u : static_cast<double>(srcIn) + u;
        pos = std::clamp(pos, static_cast<double>(srcIn), static_cast<double>(srcOut - 1));
        positionScratch[static_cast<std::size_t>(o)] = pos;
        std::int64_t first = 0;
        std::int64_t last = 0;
        spanOf(pos, &first, &last);
        if (first >= last) continue;
        lo = std::min(lo, first);
        hi = std::max(hi, last - 1);
    }
    if (lo == std::numeric_limits<std::int64_t>::max()) return true;
    if (hi < lo) {
        window = AudioRateWindow{};
        return true;
    }
    // Decoded in blocks into per-frame sums, so that a clip spanning a huge stretch of source per chunk
    // never holds that stretch in memory at once.
    thread_local std::vector<double> sums;
    thread_local std::vector<std::int64_t> counts;
    sums.assign(frames * width * 2, 0.0);  // fast speeds: the sums; slow: the two neighbours x0 and x1
    counts.assign(frames, 0);              // fast: frames summed; slow: bit 0 has x0, bit 1 has x1
    if (!decoder.Seek(Ticks(lo, sampleRate))) {
        error = decoder.LastError();
        return false;
    }
    const std::int64_t wanted = hi - lo + 1;
    GrowScratch(decodeScratch, static_cast<std::size_t>(std::min(wanted, kSampleBlock)) * width);
    for (std::int64_t blockLo = lo; blockLo <= hi;) {
        const auto ask = static_cast<std::size_t>(std::min(hi - blockLo + 1, kSampleBlock));
        const std::size_t read = decoder.ReadFrames(decodeScratch.data(), ask);
        if (read == 0) {
            if (!decoder.LastError().empty()) {
                error = decoder.LastError();
                return false;
            }
            break;
        }
        ApplyAudioChannelInterpretation(channelInterpretation, decodeScratch.data(), read, channels);
        const std::int64_t blockHi = blockLo + static_cast<std::int64_t>(read);
        for (std::int64_t o = window.firstIndex; o <= window.lastIndex; ++o) {
            const double pos = positionScratch[static_cast<std::size_t>(o)];
            if (std::isnan(pos)) continue;
            double* sum = sums.data() + static_cast<std::size_t>(o) * width * 2;
            std::int64_t& count = counts[static_cast<std::size_t>(o)];
            if (span >= 1.0) {
                std::int64_t first = 0;
                std::int64_t last = 0;
                spanOf(pos, &first, &last);
                first = std::max(first, blockLo);
                last = std::min(last, blockHi);
                for (std::int64_t i = first; i < last; ++i) {
                    const float* x = decodeScratch.data() + static_cast<std::size_t>(i - blockLo) * width;
                    for (std::size_t ch = 0; ch < width; ++ch) sum[ch] += x[ch];
                }
                count += std::max<std::int64_t>(last - first, 0);
            } else {
                const auto i0 = static_cast<std::int64_t>(std::floor(pos));
                const std::int64_t i1 = std::min(i0 + 1, srcOut - 1);
                for (int side = 0; side < 2; ++side) {
                    const std::int64_t i = side == 0 ? i0 : i1;
                    if (i < blockLo || i >= blockHi) continue;
                    const float* x = decodeScratch.data() + static_cast<std::size_t>(i - blockLo) * width;
                    for (std::size_t ch = 0; ch < width; ++ch) sum[side * width + ch] = x[ch];
                    count |= std::int64_t{1} << side;
                }
            }
        }
        blockLo = blockHi;
    }

    for (std::int64_t o = window.firstIndex; o <= window.lastIndex; ++o) {
        const double pos = positionScratch[static_cast<std::size_t>(o)];
        const std::int64_t count = counts[static_cast<std::size_t>(o)];
        if (std::isnan(pos) || count == 0) continue;
        const double* sum = sums.data() + static_cast<std::size_t>(o) * width * 2;
        float* frame = out + static_cast<std::size_t>(o) * width;
        if (span >= 1.0) {
            for (std::size_t ch = 0; ch < width; ++ch)
                frame[ch] = static_cast<float>(sum[ch] / static_cast<double>(count));
        } else if ((count & 1) != 0) {
            const double frac = pos - std::floor(pos);
            for (std::size_t ch = 0; ch < width; ++ch) {
                const double x0 = sum[ch];
                const double x1 = (count & 2) != 0 ? sum[width + ch] : x0;
                frame[ch] = static_cast<float>(x0 + (x1 - x0) * frac);
            }
        }
    }
    return true;
}

struct AudioTempoReader::State {
    AudioTempoProcessor stage;
    std::int64_t expectedPosition = -1;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t readCursor = 0;
    bool reversed = false;
};

AudioTempoReader::AudioTempoReader() : state_(std::make_unique<State>()) {}
AudioTempoReader::~AudioTempoReader() = default;
AudioTempoReader::AudioTempoReader(AudioTempoReader&&) noexcept = default;
AudioTempoReader& AudioTempoReader::operator=(AudioTempoReader&&) noexcept = default;

void AudioTempoReader::Reset() {
    State& s = *state_;
    s.stage.Reset();
    s.expectedPosition = -1;
    s.sourceStart = s.sourceEnd = s.readCursor = 0;
    s.reversed = false;
}

bool AudioTempoReader::Read(kvr::media::AudioDecoder& decoder,
                            kvr::project::MediaAudioChannels channelInterpretation,
                            const kvr::project::Clip& clip, int sampleRate, int channels,
                            std::int64_t position, std::uint64_t frames, float* out,
                            std::vector<float>& decodeScratch, std::string& error) {
    error.clear();
    if (channels <= 0 || sampleRate <= 0 || frames == 0 || out == nullptr) return true;
    const std::size_t width = static_cast<std::size_t>(channels);
    std::fill_n(out, frames * width, 0.0f);
    State& s = *state_;
    const double speed = SpeedOf(clip);
    if (position != s.expectedPosition || !s.stage.Matches(sampleRate, channels, speed)) {
        Reset();
        if (!s.stage.Configure(sampleRate, channels, speed, &error)) return false;
        s.sourceStart = Frames(clip.sourceIn, sampleRate);
        s.sourceEnd = Frames(clip.sourceOut, sampleRate);
        if (s.sourceStart >= s.sourceEnd) {
            error = "The clip source range is empty.";
            Reset();
            return false;
        }
        s.reversed = clip.reverse;
        const auto offset = static_cast<std::int64_t>(std::floor(
            std::max(speed * static_cast<double>(position - Frames(clip.timelineStart, sampleRate)), 0.0)));
        s.readCursor = s.reversed ? s.sourceEnd - 1 - offset : s.sourceStart + offset;
        s.readCursor = std::clamp(s.readCursor, s.sourceStart, s.sourceEnd - 1);
    }

    std::uint64_t got = s.stage.Take(out, frames);
    while (got < frames && !s.stage.OutputFinished()) {
        const bool exhausted = s.reversed ? s.readCursor < s.sourceStart : s.readCursor >= s.sourceEnd;
        if (exhausted) {
            if (!s.stage.Finish(&error)) return false;
            got += s.stage.Take(out + got * width, frames - got);
            // A stage that flushed but never reports its end is given up rather than asked forever.
            if (!s.stage.OutputFinished() && s.stage.PendingFrames() == 0) break;
            continue;
        }
        std::int64_t blockStart = s.readCursor;
        std::int64_t blockFrames = std::min(s.sourceEnd - s.readCursor, kTempoBlock);
        if (s.reversed) {
            const std::int64_t back = std::min(s.readCursor - s.sourceStart, kTempoBlock - 1);
            blockStart = s.readCursor - back;
            blockFrames = back + 1;
        }
        if (!decoder.Seek(Ticks(blockStart, sampleRate))) {
            error = decoder.LastError();
            return false;
        }
        GrowScratch(decodeScratch, static_cast<std::size_t>(blockFrames) * width);
        std::size_t read = decoder.ReadFrames(decodeScratch.data(), static_cast<std::size_t>(blockFrames));
        if (read == 0) {
            if (!decoder.LastError().empty()) {
                error = decoder.LastError();
                return false;
            }
            if (!s.stage.Finish(&error)) return false;
            got += s.stage.Take(out + got * width, frames - got);
            if (!s.stage.OutputFinished() && s.stage.PendingFrames() == 0) break;
            continue;
        }
        ApplyAudioChannelInterpretation(channelInterpretation, decodeScratch.data(), read, channels);
        if (s.reversed) {
            std::fill(decodeScratch.begin() + static_cast<std::ptrdiff_t>(read * width),
                      decodeScratch.begin() + static_cast<std::ptrdiff_t>(blockFrames) * channels, 0.0f);
            read = static_cast<std::size_t>(blockFrames);
            for (std::size_t a = 0, b = read - 1; a < b; ++a, --b) {
                std::swap_ranges(decodeScratch.begin() + static_cast<std::ptrdiff_t>(a * width),
                                 decodeScratch.begin() + static_cast<std::ptrdiff_t>((a + 1) * width),
                                 decodeScratch.begin() + static_cast<std::ptrdiff_t>(b * width));
            }
            s.readCursor = blockStart - 1;
        } else {
            s.readCursor += static_cast<std::int64_t>(read);
        }
        if (!s.stage.Push(decodeScratch.data(), read, &error)) return false;
        got += s.stage.Take(out + got * width, frames - got);
    }
    s.expectedPosition = position + static_cast<std::int64_t>(frames);
    return true;
}

bool NeedsPitchPreservingTempo(const kvr::project::Clip& clip) {
    return clip.preservePitch && clip.rate.num != 0 && clip.rate.den != 0 && clip.rate.num != clip.rate.den;
}

void PrimeAudioEffects(AudioEffectProcessor& effects, const kvr::project::Clip& clip,
                       const AudioBlockTime& blockTime, int latencyFrames, int channels,
                       std::vector<float>& primeBuffer,
                       const std::function<bool(float*, std::uint64_t)>& read) {
    if (channels <= 0 || latencyFrames <= 0) return;
    const std::size_t samples = static_cast<std::size_t>(latencyFrames) * static_cast<std::size_t>(channels);
    primeBuffer.assign(samples, 0.0f);
    if (!read(primeBuffer.data(), static_cast<std::uint64_t>(latencyFrames))) {
        std::fill(primeBuffer.begin(), primeBuffer.end(), 0.0f);
    }
    AudioBlockTime early = blockTime;
    early.blockStart -= static_cast<std::int64_t>(latencyFrames) * blockTime.step;
    effects.Process(clip, early, primeBuffer.data(), static_cast<std::uint64_t>(latencyFrames), channels);
}

}  // namespace kvr::engine
