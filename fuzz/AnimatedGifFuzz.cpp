// The GIF block reader over arbitrary bytes: no fault, and a valid result keeps one delay per frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "editor/media/AnimatedGifInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = kvr::media::ReadAnimatedGifInfo(std::span<const std::uint8_t>(data, size));
    if (static_cast<std::size_t>(info.frameCount) != info.delays.size() ||
        (info.valid != (info.frameCount > 0)))
        std::abort();
    for (const std::int32_t delay : info.delays)
        if (delay < 1) std::abort();
    if (info.DurationCentiseconds() < static_cast<std::int64_t>(info.delays.size())) std::abort();
    return 0;
}
