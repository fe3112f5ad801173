#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kvr::media {

// The block structure of a GIF: images, their delays and the loop count; no pixels are decoded.
struct AnimatedGifInfo {
    bool valid = false;  // read up to the trailer, with at least one image
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frameCount = 0;
    std::int32_t loopCount = -1;       // 0 loops for ever; -1 without a looping extension
    std::vector<std::int32_t> delays;  // centiseconds, at least 1 each

    // Saturating sum of the delays, each counted as at least 1.
    std::int64_t DurationCentiseconds() const;
};

AnimatedGifInfo ReadAnimatedGifInfo(std::span<const std::uint8_t> bytes);
AnimatedGifInfo ReadAnimatedGifInfo(const std::filesystem::path& path);

}  // namespace kvr::media
