#include "editor/project/MediaItem.h"

#include "editor/project/TokenTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <string_view>

namespace kvr::project {

bool MediaInterpretation::operator==(const MediaInterpretation& other) const {
    return vy::SameRatio(frameRate, other.frameRate) && vy::SameRatio(pixelAspect, other.pixelAspect) &&
           fieldOrder == other.fieldOrder && alpha == other.alpha && rotation == other.rotation &&
           audioChannels == other.audioChannels && audioStreamIndex == other.audioStreamIndex;
}

namespace {

vy::Rational Reduced(std::int64_t num, std::int64_t den) {
    const std::int64_t g = std::gcd(num, den);
    return g > 0 ? vy::Rational{num / g, den / g} : vy::Rational{num, den};
}

}  // namespace

const char* ColorMatrixToken(ColorMatrix matrix) {
    static constexpr std::array<const char*, 5> kTokens = {"auto", "rgb", "bt601", "bt709", "bt2020"};
    return detail::TokenAt(kTokens, matrix, "auto");
}

const char* ColorRangeToken(ColorRange range) {
    static constexpr std::array<const char*, 3> kTokens = {"auto", "limited", "full"};
    return detail::TokenAt(kTokens, range, "auto");
}

const char* ColorTransferToken(ColorTransfer transfer) {
    static constexpr std::array<const char*, 7> kTokens = {"auto",   "srgb", "bt1886", "gamma22",
                                                           "linear", "pq",   "hlg"};
    return detail::TokenAt(kTokens, transfer, "auto");
}

const char* ColorPrimariesToken(ColorPrimaries primaries) {
    static constexpr std::array<const char*, 5> kTokens = {"auto", "bt601", "bt709", "bt2020", "dcip3"};
    return detail::TokenAt(kTokens, primaries, "auto");
}

namespace {

template <typename Enum>
struct ColorAlias {
    const char* text;
    Enum value;
};

template <typename Enum, std::size_t N>
bool ParseColorToken(const std::array<ColorAlias<Enum>, N>& table, const char* text, Enum& out) {
    if (!text) return false;
    const std::string_view wanted(text);
    for (const ColorAlias<Enum>& alias : table) {
        if (wanted == alias.text) {
            out = alias.value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseColorMatrix(const char* text, ColorMatrix& out) {
    using M = ColorMatrix;
    static constexpr std::array<ColorAlias<M>, 10> kTable = {{{"auto", M::Auto},
                                                              {"rgb", M::Rgb},
                                                              {"bt601", M::Bt601},
                                                              {"601", M::Bt601},
                                                              {"smpte170m", M::Bt601},
                                                              {"bt709", M::Bt709},
                                                              {"709", M::Bt709},
                                                              {"bt2020", M::Bt2020},
                                                              {"2020", M::Bt2020},
                                                              {"bt2020nc", M::Bt2020}}};
    return ParseColorToken(kTable, text, out);
}

bool ParseColorRange(const char* text, ColorRange& out) {
    using R = ColorRange;
    static constexpr std::array<ColorAlias<R>, 7> kTable = {{{"auto", R::Auto},
                                                             {"limited", R::Limited},
                                                             {"tv", R::Limited},
                                                             {"mpeg", R::Limited},
                                                             {"full", R::Full},
                                                             {"pc", R::Full},
                                                             {"jpeg", R::Full}}};
    return ParseColorToken(kTable, text, out);
}

bool ParseColorTransfer(const char* text, ColorTransfer& out) {
    using T = ColorTransfer;
    static constexpr std::array<ColorAlias<T>, 12> kTable = {{{"auto", T::Auto},
                                                              {"srgb", T::Srgb},
                                                              {"bt1886", T::Bt1886},
                                                              {"1886", T::Bt1886},
                                                              {"bt709", T::Bt1886},
                                                              {"gamma22", T::Gamma22},
                                                              {"2.2", T::Gamma22},
                                                              {"linear", T::Linear},
                                                              {"pq", T::Pq},
                                                              {"smpte2084", T::Pq},
                                                              {"hlg", T::Hlg},
                                                              {"arib-std-b67", T::Hlg}}};
    return ParseColorToken(kTable, text, out);
}

bool ParseColorPrimaries(const char* text, ColorPrimaries& out) {
    using P = ColorPrimaries;
    static constexpr std::array<ColorAlias<P>, 12> kTable = {{{"auto", P::Auto},
                                                              {"bt601", P::Bt601},
                                                              {"601", P::Bt601},
                                                              {"smpte170m", P::Bt601},
                                                              {"bt709", P::Bt709},
                                                              {"709", P::Bt709},
                                                              {"srgb", P::Bt709},
                                                              {"bt2020", P::Bt2020},
                                                              {"2020", P::Bt2020},
                                                              {"dcip3", P::Dcip3},
                                                              {"p3", P::Dcip3},
                                                              {"display-p3", P::Dcip3}}};
    return ParseColorToken(kTable, text, out);
}

bool MediaTrackedTarget::operator==(const MediaTrackedTarget& other) const {
    return version == other.version && id == other.id && name == other.name &&
           streamIndex == other.streamIndex && vy::SameRatio(frameRate, other.frameRate) &&
           rangeStart == other.rangeStart && frameCount == other.frameCount && seedTime == other.seedTime &&
           seedX == other.seedX && seedY == other.seedY && seedWidth == other.seedWidth &&
           seedHeight == other.seedHeight && analyzedWidth == other.analyzedWidth &&
           analyzedHeight == other.analyzedHeight && samples == other.samples &&
           identityHigh == other.identityHigh && identityLow == other.identityLow;
}

std::int32_t MediaItem::EffectiveAudioChannelCount() const {
    switch (interpretation.audioChannels) {
        case MediaAudioChannels::Source:
            return std::clamp(channelCount, 0, 64);
        case MediaAudioChannels::Mono:
        case MediaAudioChannels::Left:
        case MediaAudioChannels::Right:
            return 1;
        case MediaAudioChannels::Stereo:
            return 2;
    }
    return 0;
}

std::wstring MediaStreamLabel(bool video, std::int32_t index, std::int32_t count) {
    std::wstring label = video ? L"Video" : L"Audio";
    if (count > 1) label += L" " + std::to_wstring(static_cast<std::int64_t>(index) + 1);
    return label;
}

std::optional<MediaStabilization> MediaStabilizationFromLegacy(const MediaItem& item,
                                                               const MediaStabilize& legacy) {
    const std::size_t n = legacy.ticks.size();
    if (!legacy.present || n < 2 || legacy.x.size() != n || legacy.y.size() != n) return std::nullopt;
    const std::int64_t first = legacy.ticks.front();
    const std::int64_t last = legacy.ticks.back();
    if (last <= first) return std::nullopt;

    const __int128 span = (static_cast<__int128>(last) - first) / static_cast<__int128>(n - 1);
    const std::int64_t step =
        static_cast<std::int64_t>(std::min<__int128>(span, std::numeric_limits<std::int64_t>::max()));
    if (step < 1) return std::nullopt;

    // Rate conversions need a denominator that keeps den x ticks-per-second within 64 bits.
    constexpr std::int64_t kMaxDen = 36'310'201;
    vy::Rational rate = Reduced(vy::kTicksPerSecond, step);
    if (rate.den > kMaxDen) {
        const std::int64_t g = vy::detail::MulDivRound(vy::kTicksPerSecond, kMaxDen, step);
        rate = g < 1 ? vy::Rational{1, 1} : Reduced(g, kMaxDen);
    }
    const std::int64_t ticksPerSample = vy::detail::MulDivRound(1, rate.den * vy::kTicksPerSecond, rate.num);
    if (ticksPerSample <= 0) return std::nullopt;

    const std::int32_t width = item.width > 0 ? item.width : 1920;
    const std::int32_t height = item.height > 0 ? item.height : 1080;

    std::size_t leading = 0;
    if (first >= 1) {
        leading =
            static_cast<std::size_t>((static_cast<__int128>(first) + ticksPerSample / 2) / ticksPerSample);
        if (leading > n) leading = 0;
    }

    StabilizationSample still;
    still.confidence = 255;
    auto samples = std::make_shared<std::vector<StabilizationSample>>();
    samples->reserve(leading + n);
    samples->assign(leading + 1, still);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        StabilizationSample sample = still;
        sample.dx = (legacy.x[i + 1] - legacy.x[i]) * static_cast<float>(width);
        sample.dy = (legacy.y[i + 1] - legacy.y[i]) * static_cast<float>(height);
        samples->push_back(sample);
    }

    MediaStabilization result;
    result.version = 1;
    result.mode = static_cast<std::uint32_t>(StabilizationModel::Translation);
    result.streamIndex = legacy.streamIndex;
    result.frameRate = rate;
    result.frameCount = static_cast<std::int64_t>(samples->size());
    result.analyzedWidth = width;
    result.analyzedHeight = height;
    result.samples = std::move(samples);
    result.identityHigh = item.identityHigh;
    result.identityLow = item.identityLow;
    return result;
}

bool StabilizationIsStale(const MediaItem& item) {
    if (!item.stabilization) return false;
    const MediaStabilization& analysis = *item.stabilization;
    if (analysis.identityHigh == 0 && analysis.identityLow == 0) return false;
    if (item.identityHigh == 0 && item.identityLow == 0) return false;
    return analysis.identityHigh != item.identityHigh || analysis.identityLow != item.identityLow;
}

}  // namespace kvr::project
