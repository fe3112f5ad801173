#include "editor/media/Cutout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "editor/media/PeakBuilder.h"
#include "editor/media/VideoDecoder.h"
#include "editor/project/Gradient.h"

namespace kvr::media {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'C', 'T'};
constexpr std::int32_t kVersion = 1;
constexpr std::uint32_t kMaxSide = 8192;

std::int32_t RoundHalfAway(double value) {
    return static_cast<std::int32_t>(std::round(value));
}

std::uint64_t SplitMix(std::uint64_t v) {
    std::uint64_t z = v + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t FloatBits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}
std::uint64_t SignExtended(std::int32_t value) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

void PutLe32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
std::uint32_t GetLe32(const unsigned char* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

void BgraToRgba(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::ptrdiff_t stride,
                std::vector<std::uint8_t>& out) {
    const auto w = static_cast<std::size_t>(width);
    out.assign(w * static_cast<std::size_t>(height) * 4, 0);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = source + stride * y;
        std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            row[x * 4] = in[x * 4 + 2];
            row[x * 4 + 1] = in[x * 4 + 1];
            row[x * 4 + 2] = in[x * 4];
            row[x * 4 + 3] = in[x * 4 + 3];
        }
    }
}

std::uint8_t ToByte(double fraction) {
    return static_cast<std::uint8_t>(std::clamp(fraction * 255.0 + 0.5, 0.0, 255.0));
}

// Column or row positions of the bilinear matte lookup.
struct Tap {
    std::int32_t first = 0;
    std::int32_t second = 0;
    double weight = 0;
};

Tap TapAt(double unit, std::int32_t matteSide) {
    const double position = std::min(unit, 1.0) * (matteSide - 1);
    const auto first = static_cast<std::int32_t>(std::floor(position));
    return Tap{first, std::min(first + 1, matteSide - 1), position - first};
}

double UnitAt(std::int32_t index, std::int32_t side) {
    return side > 1 ? std::min(static_cast<double>(index) / (side - 1), 1.0) : 0.0;
}

double SampleMatte(std::span<const std::uint8_t> matte, std::int32_t matteWidth, const Tap& column,
                   const Tap& row) {
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return static_cast<double>(matte[static_cast<std::size_t>(y) * static_cast<std::size_t>(matteWidth) +
                                         static_cast<std::size_t>(x)]);
    };
    const double top = at(column.first, row.first) +
                       (at(column.second, row.first) - at(column.first, row.first)) * column.weight;
    const double bottom = at(column.first, row.second) +
                          (at(column.second, row.second) - at(column.first, row.second)) * column.weight;
    return std::round(top + (bottom - top) * row.weight) / 255.0;
}

}  // namespace

const kvr::project::Effect* FindEnabledCutout(const kvr::project::Clip& clip) {
    for (const kvr::project::Effect& effect : clip.effects)
        if (effect.type == kvr::project::EffectType::Cutout && effect.enabled) return &effect;
    return nullptr;
}

CutoutSettings CutoutSettingsFromEffect(const kvr::project::Effect& effect, std::int64_t time,
                                        bool allowViews) {
    const auto value = [&](const wchar_t* name) { return effect.Evaluate(name, time); };
    CutoutSettings settings;
    settings.threshold = static_cast<float>(std::clamp(value(L"Threshold"), 0.0, 100.0) / 100.0);
    settings.feather = static_cast<float>(std::clamp(value(L"Feather"), 0.0, 100.0) / 100.0);
    const double choke = value(L"Choke");
    settings.choke = choke < -100 ? -1.0f : static_cast<float>(std::min(choke, 100.0) / 100.0);
    settings.invert = value(L"Invert") >= 0.5;
    settings.mix = static_cast<float>(std::clamp(value(L"Mix"), 0.0, 100.0) / 100.0);
    settings.view = allowViews ? RoundHalfAway(value(L"View")) : 0;
    settings.fill = RoundHalfAway(value(L"Fill"));
    if (const kvr::project::EffectParam* fill = effect.Find(L"Fill Color")) {
        const vy::Color color = kvr::project::GradientColorAt(fill->gradient, time, 0.5);
        settings.fillRed = color.r;
        settings.fillGreen = color.g;
        settings.fillBlue = color.b;
    }
    return settings;
}

std::uint64_t CutoutSettingsStamp(const CutoutSettings& s) {
    constexpr std::uint64_t kPhi = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = (SplitMix(FloatBits(s.threshold)) ^ 0xcbf29ce484222325ull) * kPhi;
    const std::uint64_t fields[] = {FloatBits(s.feather), FloatBits(s.choke),     s.invert ? 1u : 0u,
                                    FloatBits(s.mix),     SignExtended(s.view),   SignExtended(s.fill),
                                    FloatBits(s.fillRed), FloatBits(s.fillGreen), FloatBits(s.fillBlue)};
    for (std::uint64_t v : fields) h = ((h ^ (h >> 29)) ^ SplitMix(v)) * kPhi;
    h ^= h >> 29;
    return h <= 1 ? 1 : h;
}

std::filesystem::path CutoutCachePathFor(const std::filesystem::path& folder,
                                         const kvr::project::MediaItem& item, std::int32_t width,
                                         std::int32_t height) {
    return folder / (SourceIdentityStem(item) + "_" + std::to_string(width) + "x" + std::to_string(height) +
                     ".cutout");
}

bool WriteCutoutStill(const std::filesystem::path& path, const CutoutStill& still) {
    if (!still.Valid()) return false;
    const std::size_t bytes =
        static_cast<std::size_t>(still.width) * static_cast<std::size_t>(still.height) * 4;
    if (still.pixels->size() < bytes) return false;
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        char header[16];
        std::memcpy(header, kMagic, 4);
        PutLe32(header + 4, kVersion);
        PutLe32(header + 8, static_cast<std::uint32_t>(still.width));
        PutLe32(header + 12, static_cast<std::uint32_t>(still.height));
        out.write(header, sizeof header);
        out.write(reinterpret_cast<const char*>(still.pixels->data()), static_cast<std::streamsize>(bytes));
        out.flush();
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    std::filesystem::remove(path, ignored);
    error.clear();
    std::filesystem::rename(temporary, path, error);
    return !error;
}

std::optional<CutoutStill> LoadCutoutStill(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[16];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, kMagic, 4) != 0 || GetLe32(header + 4) != kVersion) return std::nullopt;
    const std::uint32_t width = GetLe32(header + 8);
    const std::uint32_t height = GetLe32(header + 12);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return std::nullopt;
    auto pixels =
        std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * height * 4, 0);
    if (!in.read(reinterpret_cast<char*>(pixels->data()), static_cast<std::streamsize>(pixels->size())))
        return std::nullopt;
    return CutoutStill{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                       std::move(pixels)};
}

std::optional<CutoutStill> DecodeCutoutStill(const kvr::project::MediaItem& item,
                                             const std::atomic<bool>& cancel, std::string* error) {
    kvr::project::MediaItem copy = item;
    copy.softwareDecodeOnly = true;
    VideoDecoder decoder;
    if (!decoder.Open(copy, nullptr, nullptr)) {
        if (error)
            *error = decoder.LastError().empty() ? "The file could not be decoded for Cutout."
                                                 : decoder.LastError();
        return std::nullopt;
    }
    if (cancel.load()) return std::nullopt;
    const std::optional<VideoFrame> frame = decoder.DecodeNext();
    const std::optional<std::uint32_t> stride = frame ? ValidatedCutoutBgraStride(*frame) : std::nullopt;
    if (!stride) {
        if (error) *error = "Cutout needs a complete BGRA picture frame.";
        return std::nullopt;
    }
    auto pixels = std::make_shared<std::vector<std::uint8_t>>();
    BgraToRgba(frame->pixels->data(), frame->width, frame->height, static_cast<std::ptrdiff_t>(*stride),
               *pixels);
    return CutoutStill{frame->width, frame->height, std::move(pixels)};
}

std::optional<std::uint32_t> ValidatedCutoutBgraStride(const VideoFrame& frame) {
    // Frames in memory always hold 8-bit BGRA; the 32-bit surface format says so.
    if (frame.storage != VideoFrameStorage::Cpu || !frame.pixels || frame.format != VideoSurfaceFormat::Rgb32)
        return std::nullopt;
    if (frame.width < 1 || frame.width >= (1 << 29) || frame.height < 1) return std::nullopt;
    const std::uint64_t minimum = static_cast<std::uint64_t>(frame.width) * 4;
    const std::uint64_t stride = frame.rowBytes == 0 ? minimum : frame.rowBytes;
    if (stride < minimum || stride >= (1ull << 31)) return std::nullopt;
    if (frame.pixels->size() < static_cast<std::uint64_t>(frame.height) * stride) return std::nullopt;
    return static_cast<std::uint32_t>(stride);
}

void ComputeCutoutAlpha(const CutoutStill& still, const CutoutSettings& settings,
                        std::vector<std::uint8_t>* alpha) {
    if (!alpha || !still.Valid()) return;
    alpha->resize(static_cast<std::size_t>(still.width) * static_cast<std::size_t>(still.height));
    vy::infer::ComputeCutoutMatte(*still.pixels, still.width, still.height, *alpha, settings);
}

void ApplyCutoutBgra(std::uint8_t* bgra, std::int32_t width, std::int32_t height, std::int32_t stride,
                     std::span<const std::uint8_t> matte, std::int32_t matteWidth, std::int32_t matteHeight,
                     const CutoutSettings& settings) {
    if (!bgra || width <= 0 || height <= 0 || stride <= 0 ||
        static_cast<std::int64_t>(stride) < std::int64_t{width} * 4)
        return;
    if (matteWidth <= 0 || matteHeight <= 0 ||
        matte.size() < static_cast<std::size_t>(matteWidth) * static_cast<std::size_t>(matteHeight))
        return;
    const double c = std::clamp(static_cast<double>(settings.mix), 0.0, 1.0);
    const double fill[3] = {std::clamp(static_cast<double>(settings.fillBlue), 0.0, 1.0),
                            std::clamp(static_cast<double>(settings.fillGreen), 0.0, 1.0),
                            std::clamp(static_cast<double>(settings.fillRed), 0.0, 1.0)};
    std::vector<Tap> columns(static_cast<std::size_t>(width));
    std::vector<Tap> rightColumns(settings.view == 2 ? columns.size() : 0);
    for (std::int32_t x = 0; x < width; ++x) {
        const double u = UnitAt(x, width);
        columns[static_cast<std::size_t>(x)] = TapAt(u, matteWidth);
        if (settings.view == 2)
            rightColumns[static_cast<std::size_t>(x)] = TapAt(std::min(u + 1.0 / width, 1.0), matteWidth);
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const double v = UnitAt(y, height);
        const Tap row = TapAt(v, matteHeight);
        const Tap lowerRow = TapAt(std::min(v + 1.0 / height, 1.0), matteHeight);
        std::uint8_t* line = bgra + static_cast<std::ptrdiff_t>(stride) * y;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = line + static_cast<std::ptrdiff_t>(x) * 4;
            const Tap& column = columns[static_cast<std::size_t>(x)];
            const double alpha = SampleMatte(matte, matteWidth, column, row);
            if (settings.view == 1) {
                const double checker = ((x / 8 + y / 8) % 2 == 1) ? 0.72 : 0.28;
                const std::uint8_t g = ToByte(checker + (alpha - checker) * c);
                p[0] = p[1] = p[2] = g;
                p[3] = 255;
            } else if (settings.view == 2) {
                const double right =
                    SampleMatte(matte, matteWidth, rightColumns[static_cast<std::size_t>(x)], row);
                const double below = SampleMatte(matte, matteWidth, column, lowerRow);
                const double k = c * std::min(std::fabs(alpha - right) + std::fabs(alpha - below), 1.0);
                p[0] = ToByte((1 - k) * p[0] / 255.0);
                p[1] = ToByte((1 - k) * p[1] / 255.0 + k);
                p[2] = ToByte((1 - k) * p[2] / 255.0 + k);
            } else {
                double target[4];
                for (int i = 0; i < 4; ++i) target[i] = p[i] / 255.0;
                if (settings.fill != 0) {
                    for (int i = 0; i < 3; ++i) target[i] = fill[i] + (target[i] - fill[i]) * alpha;
                } else {
                    target[3] *= alpha;
                }
                for (int i = 0; i < 4; ++i) {
                    const double pixel = p[i] / 255.0;
                    p[i] = ToByte(pixel + (target[i] - pixel) * c);
                }
            }
        }
    }
}

bool ApplyCutoutToFrame(VideoFrame& frame, const CutoutSettings& settings) {
    const std::optional<std::uint32_t> stride = ValidatedCutoutBgraStride(frame);
    if (!stride) return false;
    auto rgba = std::make_shared<std::vector<std::uint8_t>>();
    BgraToRgba(frame.pixels->data(), frame.width, frame.height, static_cast<std::ptrdiff_t>(*stride), *rgba);
    const CutoutStill still{frame.width, frame.height, std::move(rgba)};
    std::vector<std::uint8_t> alpha;
    ComputeCutoutAlpha(still, settings, &alpha);
    auto copy = std::make_shared<std::vector<std::uint8_t>>(*frame.pixels);
    ApplyCutoutBgra(copy->data(), frame.width, frame.height, static_cast<std::int32_t>(*stride), alpha,
                    frame.width, frame.height, settings);
    frame.pixels = std::move(copy);
    frame.rowBytes = *stride;
    return true;
}

}  // namespace kvr::media
