#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/MediaItem.h"

namespace kvr::project {
struct LottieProbe;
}

namespace kvr::media {

// A probed file as the project will hold it, or a message for the user.
struct MediaProbeResult {
    std::filesystem::path path;
    kvr::project::MediaItem item;
    std::string error;
};

// Any importable file, by class: Lottie, SVG and fonts have their own probes, everything else goes
// through the core probe. Blocking, any thread.
MediaProbeResult ProbeMedia(const std::filesystem::path& path);
// Media held in memory; the path decides the class and supplies the names. Fonts are read from disk.
MediaProbeResult ProbeMedia(const std::filesystem::path& path,
                            std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// text empty: read from disk.
MediaProbeResult ProbeLottieMedia(const std::filesystem::path& path, const std::string& text);
MediaProbeResult ProbeSvgMedia(const std::filesystem::path& path, const std::string& text);
MediaProbeResult ProbeFontMedia(const std::filesystem::path& path);

void ApplyLottieProbe(kvr::project::MediaItem& item, const kvr::project::LottieProbe& probe);
// A still image lasts one frame of its rate, 25/1 when it has none.
void NormalizeStillImageMetadata(kvr::project::MediaItem& item);

// The message a user sees for a failed core probe of the path, given its error text.
std::string CoreProbeFailureMessage(const std::filesystem::path& path, const std::string& detail);

}  // namespace kvr::media
