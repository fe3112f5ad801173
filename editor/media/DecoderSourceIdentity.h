#pragma once

#include <cstdint>
#include <initializer_list>

#include "editor/project/MediaItem.h"

namespace kvr::media {

// Whether two decoders or frames come from the same file interpreted the same way. A colour
// interpretation other than auto is folded into the first file identity value.
struct DecoderSourceIdentity {
    std::uint64_t fileIdentity[5] = {};  // identityHigh, identityLow, fileSize, write stamp, change stamp
    std::uint8_t softwareOnly = 0;
    kvr::project::ColorInfo color;

    static DecoderSourceIdentity FromMedia(const kvr::project::MediaItem& item);
    bool operator==(const DecoderSourceIdentity&) const = default;
};

// SplitMix64-mixed hash over a sequence of 64-bit values; the keys of the decoder pool and frame cache.
class MediaKeyHash {
public:
    void Add(std::uint64_t value);
    std::uint64_t Value() const { return m_; }

private:
    std::uint64_t m_ = 0xCBF29CE484222325ULL;
};

std::uint64_t HashMediaKey(std::initializer_list<std::uint64_t> values);

// Bytes a decoder holds: 22 pictures of 4:2:0, doubled above 8 bits; 547,430,400 without a size.
std::uint64_t EstimateDecoderBytes(std::int32_t width, std::int32_t height, std::int32_t bitDepth);

}  // namespace kvr::media
