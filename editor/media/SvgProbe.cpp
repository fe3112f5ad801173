#include "editor/media/SvgProbe.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <nanosvg/nanosvg.h>

#include "editor/media/SvgAnimation.h"
#include "editor/media/SvgRaster.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

SvgProbe ProbeSvgBytes(std::string text) {
    SvgProbe probe;
    const ParsedSvg parsed = ParseSvg(text);
    probe.features = parsed.features;
    if (!parsed.image) {
        probe.error = parsed.error;
        return probe;
    }
    const auto side = [](float value) {
        return static_cast<std::int32_t>(
            std::clamp<double>(std::round(static_cast<double>(value)), 1, 2147483647.0));
    };
    probe.width = side(parsed.image->width);
    probe.height = side(parsed.image->height);
    const auto smil = std::find(probe.features.begin(), probe.features.end(), kSvgFeatureSmil);
    if (smil == probe.features.end()) return probe;
    SvgAnimation animation;
    if (!animation.OpenBytes(text, 1, 1)) {
        probe.animationError = animation.LastError();
        return probe;
    }
    probe.duration = std::max(animation.Duration(), vy::kTicksPerSecond / 30);
    probe.features.erase(smil);
    return probe;
}

SvgProbe ProbeSvgFile(const std::filesystem::path& path) {
    std::string text = ReadSvgFile(path);
    if (!text.empty()) return ProbeSvgBytes(std::move(text));
    SvgProbe probe;
    std::error_code code;
    if (path.empty() || !std::filesystem::is_regular_file(path, code) || code) {
        probe.error = "The SVG file was not found or is not a regular file.";
    } else if (const std::uintmax_t size = std::filesystem::file_size(path, code);
               !code && size > kMaxSvgBytes) {
        probe.error = "This SVG is larger than 16 MB. Export a simpler file and import that.";
    } else {
        probe.error = "The SVG file is empty or could not be read.";
    }
    return probe;
}

}  // namespace kvr::media
