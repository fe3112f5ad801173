#include "editor/media/DecoderSourceIdentity.h"

namespace kvr::media {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kUnknownDecoderBytes = 547'430'400;

std::uint64_t SplitMix(std::uint64_t v) {
    std::uint64_t z = v + kGolden;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

void MediaKeyHash::Add(std::uint64_t value) {
    const std::uint64_t h = (SplitMix(value) ^ m_) * kGolden;
    m_ = h ^ (h >> 29);
}

std::uint64_t HashMediaKey(std::initializer_list<std::uint64_t> values) {
    MediaKeyHash hash;
    for (std::uint64_t v : values) hash.Add(v);
    return hash.Value();
}

DecoderSourceIdentity DecoderSourceIdentity::FromMedia(const kvr::project::MediaItem& item) {
    DecoderSourceIdentity identity;
    identity.fileIdentity[0] = item.identityHigh;
    identity.fileIdentity[1] = item.identityLow;
    identity.fileIdentity[2] = item.fileSize;
    identity.fileIdentity[3] = static_cast<std::uint64_t>(item.sourceWriteStamp);
    identity.fileIdentity[4] = static_cast<std::uint64_t>(item.sourceChangeStamp);
    identity.softwareOnly = item.softwareDecodeOnly ? 1 : 0;
    identity.color = item.colorOverride;
    const auto& c = item.colorOverride;
    using namespace kvr::project;
    if (c.matrix != ColorMatrix::Auto || c.range != ColorRange::Auto || c.transfer != ColorTransfer::Auto ||
        c.primaries != ColorPrimaries::Auto) {
        std::uint64_t h =
            HashMediaKey({static_cast<std::uint64_t>(c.matrix), static_cast<std::uint64_t>(c.range),
                          static_cast<std::uint64_t>(c.transfer), static_cast<std::uint64_t>(c.primaries)});
        if (h < 2) h = 1;
        identity.fileIdentity[0] ^= h;
    }
    return identity;
}

std::uint64_t EstimateDecoderBytes(std::int32_t width, std::int32_t height, std::int32_t bitDepth) {
    if (width <= 0 || height <= 0) return kUnknownDecoderBytes;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    std::uint64_t bytes = 22 * (pixels + pixels / 2);
    if (bitDepth <= 0 || bitDepth > 8) bytes *= 2;
    return bytes;
}

}  // namespace kvr::media
