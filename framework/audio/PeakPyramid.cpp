#include "framework/audio/PeakPyramid.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/audio/BandSplitter.h"
#include "framework/audio/PeakFileFormat.h"
#include "framework/platform/AtomicFile.h"

namespace vy::audio {

namespace {

constexpr std::uint32_t kMaxSampleRate = 768000;
constexpr std::uint32_t kMaxChannels = 64;
constexpr std::uint32_t kMaxLevels = 32;
constexpr std::uint32_t kFileVersion = 1;
constexpr std::uint64_t kLevelHeaderBytes = 16;
constexpr std::uint64_t kBinBytes = 12;

std::uint64_t BinsPerChannel(std::uint64_t frames, std::uint32_t framesPerBin) {
    if (frames == 0 || framesPerBin == 0) return 0;
    return frames / framesPerBin + (frames % framesPerBin != 0 ? 1 : 0);
}

bool ValidBin(const PeakBin& bin) {
    return std::isfinite(bin.min) && std::isfinite(bin.max) && std::isfinite(bin.rms) && bin.min <= bin.max &&
           bin.rms >= 0;
}

bool MultiplyFits(std::uint64_t a, std::uint64_t b, std::uint64_t* product) {
    return !__builtin_mul_overflow(a, b, product);
}

// Little-endian fields; 64-bit ones as two 32-bit halves, low half first.
void PutU32(std::ostream& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}
void PutU64(std::ostream& out, std::uint64_t value) {
    PutU32(out, static_cast<std::uint32_t>(value));
    PutU32(out, static_cast<std::uint32_t>(value >> 32));
}
void PutF32(std::ostream& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

bool GetU32(std::istream& in, std::uint32_t* value) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    *value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
             static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}
bool GetU64(std::istream& in, std::uint64_t* value) {
    std::uint32_t low = 0, high = 0;
    if (!GetU32(in, &low) || !GetU32(in, &high)) return false;
    *value = static_cast<std::uint64_t>(high) << 32 | low;
    return true;
}
bool GetF32(std::istream& in, float* value) {
    std::uint32_t bits = 0;
    if (!GetU32(in, &bits)) return false;
    std::memcpy(value, &bits, 4);
    return true;
}

}  // namespace

bool IsValidPeakPyramid(const PeakPyramid& pyramid, std::uint32_t channelCount) {
    if (pyramid.sampleRate < 1 || pyramid.sampleRate > kMaxSampleRate) return false;
    if (channelCount != 0 ? pyramid.channels != channelCount
                          : pyramid.channels < 1 || pyramid.channels > kMaxChannels) {
        return false;
    }
    if (pyramid.levels.empty() || pyramid.levels.size() > kMaxLevels) return false;
    std::uint32_t previous = 0;
    for (const PeakLevel& level : pyramid.levels) {
        if (level.framesPerBin <= previous) return false;
        previous = level.framesPerBin;
        std::uint64_t expected = 0;
        if (!MultiplyFits(BinsPerChannel(pyramid.frames, level.framesPerBin), pyramid.channels, &expected) ||
            level.bins.size() != expected) {
            return false;
        }
        for (const PeakBin& bin : level.bins) {
            if (!ValidBin(bin)) return false;
        }
    }
    return true;
}

PeakAccumulator::PeakAccumulator(std::uint32_t sampleRate, std::uint32_t channels,
                                 std::span<const std::uint32_t> strides)
    : sampleRate_(sampleRate == 0 ? 1 : sampleRate), channels_(channels == 0 ? 1 : channels) {
    auto addLevel = [this](std::uint32_t framesPerBin) {
        LevelState level;
        level.framesPerBin = framesPerBin;
        level.min.assign(channels_, std::numeric_limits<float>::infinity());
        level.max.assign(channels_, -std::numeric_limits<float>::infinity());
        level.sumSquares.assign(channels_, 0.0);
        levels_.push_back(std::move(level));
    };
    for (std::uint32_t stride : strides) {
        if (stride != 0 && (levels_.empty() || stride > levels_.back().framesPerBin)) addLevel(stride);
    }
    if (levels_.empty()) addLevel(1);
}

void PeakAccumulator::AppendInterleaved(const float* samples, std::uint64_t frameCount) {
    if (!samples || frameCount == 0) return;
    for (LevelState& level : levels_) {
        const float* frame = samples;
        for (std::uint64_t f = 0; f < frameCount; ++f, frame += channels_) {
            for (std::uint32_t c = 0; c < channels_; ++c) {
                const float sample = std::isfinite(frame[c]) ? frame[c] : 0.0f;
                if (sample < level.min[c]) level.min[c] = sample;
                if (sample > level.max[c]) level.max[c] = sample;
                level.sumSquares[c] += static_cast<double>(sample) * sample;
            }
            if (++level.count == level.framesPerBin) Flush(level, channels_);
        }
    }
    frames_ += frameCount;
}

void PeakAccumulator::Flush(LevelState& level, std::uint32_t channels) {
    if (level.count == 0) return;
    AppendPartial(level, channels, level.bins);
    for (std::uint32_t c = 0; c < channels; ++c) {
        level.min[c] = std::numeric_limits<float>::infinity();
        level.max[c] = -std::numeric_limits<float>::infinity();
        level.sumSquares[c] = 0;
    }
    level.count = 0;
}

void PeakAccumulator::AppendPartial(const LevelState& level, std::uint32_t channels,
                                    std::vector<PeakBin>& bins) {
    if (level.count == 0 || channels == 0) return;
    for (std::uint32_t c = 0; c < channels; ++c) {
        bins.push_back(
            {level.min[c], level.max[c],
             static_cast<float>(std::sqrt(level.sumSquares[c] / static_cast<double>(level.count)))});
    }
}

PeakPyramid PeakAccumulator::Snapshot(bool complete) const {
    PeakPyramid pyramid;
    pyramid.sampleRate = sampleRate_;
    pyramid.channels = channels_;
    pyramid.frames = frames_;
    pyramid.complete = complete;
    pyramid.levels.reserve(levels_.size());
    for (const LevelState& level : levels_) {
        PeakLevel out;
        out.framesPerBin = level.framesPerBin;
        out.bins.reserve(level.bins.size() + (level.count != 0 ? channels_ : 0));
        out.bins.insert(out.bins.end(), level.bins.begin(), level.bins.end());
        AppendPartial(level, channels_, out.bins);
        pyramid.levels.push_back(std::move(out));
    }
    return pyramid;
}

namespace detail {

bool WritePyramidFile(const std::filesystem::path& path, const PeakPyramid& pyramid,
                      const PeakFileLayout& layout) {
    if (!IsValidPeakPyramid(pyramid, layout.channelsExactly)) return false;
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return false;
    }
    return vy::platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(layout.magic, 4);
        PutU32(out, kFileVersion);
        PutU32(out, pyramid.sampleRate);
        PutU32(out, pyramid.channels);
        PutU64(out, pyramid.frames);
        PutU32(out, static_cast<std::uint32_t>(pyramid.levels.size()));
        PutU32(out, pyramid.complete ? 1 : 0);  // the flags byte and three reserved zero bytes
        if (layout.crossovers) {
            PutF32(out, kBandLowMidCrossoverHz);
            PutF32(out, kBandMidHighCrossoverHz);
        }
        for (const PeakLevel& level : pyramid.levels) {
            PutU32(out, level.framesPerBin);
            PutU32(out, 0);
            PutU64(out, pyramid.channels == 0 ? 0 : level.bins.size() / pyramid.channels);
            for (const PeakBin& bin : level.bins) {
                PutF32(out, bin.min);
                PutF32(out, bin.max);
                PutF32(out, bin.rms);
            }
        }
        out.flush();
        return static_cast<bool>(out);
    });
}

std::optional<PeakPyramid> ReadPyramidFile(const std::filesystem::path& path, const PeakFileLayout& layout) {
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize < layout.headerBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;

    char magic[4];
    std::uint32_t version = 0, levelCount = 0, flags = 0;
    PeakPyramid pyramid;
    if (!in.read(magic, 4) || !GetU32(in, &version) || !GetU32(in, &pyramid.sampleRate) ||
        !GetU32(in, &pyramid.channels) || !GetU64(in, &pyramid.frames) || !GetU32(in, &levelCount) ||
        !GetU32(in, &flags)) {
        return std::nullopt;
    }
    if (std::memcmp(magic, layout.magic, 4) != 0 || version != kFileVersion || pyramid.sampleRate < 1 ||
        pyramid.sampleRate > kMaxSampleRate || levelCount < 1 || levelCount > kMaxLevels || flags >= 2) {
        return std::nullopt;
    }
    if (layout.channelsExactly != 0 ? pyramid.channels != layout.channelsExactly
                                    : pyramid.channels < 1 || pyramid.channels > kMaxChannels) {
        return std::nullopt;
    }
    pyramid.complete = flags == 1;
    if (layout.crossovers) {
        float low = 0, high = 0;
        if (!GetF32(in, &low) || !GetF32(in, &high)) return std::nullopt;
        if (!std::isfinite(low) || !std::isfinite(high) || low != kBandLowMidCrossoverHz ||
            high != kBandMidHighCrossoverHz) {
            return std::nullopt;
        }
    }

    std::uint64_t expectedSize = layout.headerBytes;
    std::uint32_t previous = 0;
    for (std::uint32_t l = 0; l < levelCount; ++l) {
        PeakLevel level;
        std::uint32_t reserved = 0;
        std::uint64_t binsPerChannel = 0;
        if (!GetU32(in, &level.framesPerBin) || !GetU32(in, &reserved) || !GetU64(in, &binsPerChannel)) {
            return std::nullopt;
        }
        if (reserved != 0 || level.framesPerBin <= previous ||
            binsPerChannel != BinsPerChannel(pyramid.frames, level.framesPerBin)) {
            return std::nullopt;
        }
        previous = level.framesPerBin;
        std::uint64_t binCount = 0, levelBytes = 0;
        if (!MultiplyFits(binsPerChannel, pyramid.channels, &binCount) ||
            !MultiplyFits(binCount, kBinBytes, &levelBytes) ||
            __builtin_add_overflow(levelBytes, kLevelHeaderBytes, &levelBytes) ||
            __builtin_add_overflow(expectedSize, levelBytes, &expectedSize) || expectedSize > fileSize) {
            return std::nullopt;
        }
        level.bins.resize(binCount);
        for (PeakBin& bin : level.bins) {
            if (!GetF32(in, &bin.min) || !GetF32(in, &bin.max) || !GetF32(in, &bin.rms) || !ValidBin(bin)) {
                return std::nullopt;
            }
        }
        pyramid.levels.push_back(std::move(level));
    }
    if (expectedSize != fileSize || !IsValidPeakPyramid(pyramid, layout.channelsExactly)) return std::nullopt;
    return pyramid;
}

}  // namespace detail

bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
    return detail::WritePyramidFile(path, pyramid, detail::kPeakFileLayout);
}

std::optional<PeakPyramid> ReadPeakFile(const std::filesystem::path& path) {
    return detail::ReadPyramidFile(path, detail::kPeakFileLayout);
}

}  // namespace vy::audio
