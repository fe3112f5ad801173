// The animated SVG source over arbitrary text: opening never faults, and an open animation draws
// frames at any time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/media/SvgAnimation.h"
#include "framework/core/TimeBase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Odd first bytes put the rest inside an animation element, so its attribute grammar is reached.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1))
        text =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="4" height="4"><animate )" +
            text.substr(1) + "/></rect></svg>";
    kvr::media::SvgAnimation animation;
    if (!animation.OpenBytes(text, 8, 8)) {
        if (animation.LastError().empty() || animation.Duration() != 0) std::abort();
        return 0;
    }
    if (animation.Duration() < 0) std::abort();
    for (const std::int64_t t :
         {std::int64_t{0}, animation.Duration() / 2, animation.Duration(), -vy::kTicksPerSecond}) {
        const auto raster = animation.FrameAt(t);
        if (raster.pixels && (raster.width != 8 || raster.height != 8)) std::abort();
    }
    return 0;
}
