// SVG inspection, parsing and a small rasterization over arbitrary text: no fault, and a parse gives
// an image or an error, never both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nanosvg/nanosvg.h>

#include "editor/media/SvgRaster.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string inspected = text;
    std::vector<std::string> features;
    std::string error;
    const bool ok = kvr::media::InspectSvgXml(inspected, &features, &error);
    if (ok == !error.empty() && ok) std::abort();
    const auto parsed = kvr::media::ParseSvg(text);
    if (static_cast<bool>(parsed.image) == !parsed.error.empty()) std::abort();
    if (parsed.image) {
        const auto raster = kvr::media::RasterizeSvgBytes(text, 16, 16);
        if (!raster.pixels || raster.pixels->size() != 16u * 16u * 4u) std::abort();
    }
    return 0;
}
