#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/media/VideoFrame.h"
#include "editor/project/MediaItem.h"

struct NSVGimage;

namespace kvr::media {

// Labels of SVG content that is not drawn faithfully, compared by the SVG users.
inline constexpr const char* kSvgFeatureText = "text";
inline constexpr const char* kSvgFeatureFilters = "filters";
inline constexpr const char* kSvgFeatureImages = "embedded images";
inline constexpr const char* kSvgFeatureUse = "symbol reuse";
inline constexpr const char* kSvgFeatureForeignObject = "HTML foreign objects";
inline constexpr const char* kSvgFeatureSmil = "SVG animation (SMIL)";
inline constexpr const char* kSvgFeatureScripts = "SVG scripts";
inline constexpr const char* kSvgFeatureCss = "SVG animation (CSS)";

inline constexpr std::size_t kMaxSvgBytes = 16'777'216;

// A CPU picture in premultiplied BGRA; on failure no pixels, a zero size and the error.
struct SvgRaster {
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::string error;
    std::vector<std::string> features;
};

// A parse yields an image or an error, never both.
struct ParsedSvg {
    std::unique_ptr<NSVGimage, void (*)(NSVGimage*)> image{nullptr, nullptr};
    std::vector<std::string> features;
    std::string error;
};

// The whole file (1 byte to 16 MiB, a leading byte-order mark removed), or empty text.
std::string ReadSvgFile(const std::filesystem::path& path);
// Checks the XML against the limits, lists the features that are not drawn and rewrites prefixed and
// foreign markup into plain SVG in place.
bool InspectSvgXml(std::string& text, std::vector<std::string>* features, std::string* error);
bool CssHasAnimation(std::string_view css);
ParsedSvg ParseSvg(std::string text);

// Width or height below 1 mean the SVG's own size; each side is capped at 8192.
SvgRaster RasterizeSvgBytes(std::string text, std::int32_t width, std::int32_t height);
SvgRaster RasterizeSvgFile(const std::filesystem::path& path, std::int32_t width, std::int32_t height);
// Shares the raster's pixels.
VideoFrame MakeSvgVideoFrame(const SvgRaster& raster, const kvr::project::MediaItem& item);
// Also used by the animated source: a frame around a raster, at the item's display size.
VideoFrame WrapSvgRaster(const SvgRaster& raster, const kvr::project::MediaItem& item, std::int64_t pts,
                         std::int64_t duration);
// The item's frame period, or 1/25 s when its rate is not set.
std::int64_t SvgFramePeriod(const kvr::project::MediaItem& item);

// Band threads for large pictures; on by default. Change only while nothing rasterizes.
void SetSvgRasterThreadsEnabledForTesting(bool enabled);
// How many bands a picture of this size is drawn in.
int SvgRasterBandCount(std::int32_t width, std::int32_t height);

// An SVG number at the start of the text ("-5.", ".5e3"), in the C locale; on success the view is
// advanced past it.
bool ReadSvgNumberPrefix(std::string_view& text, double* value);
// "%.17g" in the C locale; false when it does not fit 64 characters.
bool FormatSvgNumber(double value, std::string* out);

}  // namespace kvr::media
