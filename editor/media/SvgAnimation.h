#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/media/SvgRaster.h"
#include "editor/media/VideoFrame.h"
#include "editor/project/MediaItem.h"

namespace kvr::media {

// An SVG with SMIL animation as a video source: numeric attributes animated by animate and set,
// evaluated into the document and rasterized per frame. Anything outside that subset fails the open
// with a message naming it. One thread at a time.
class SvgAnimation {
public:
    SvgAnimation();
    ~SvgAnimation();
    SvgAnimation(SvgAnimation&&) noexcept;
    SvgAnimation& operator=(SvgAnimation&&) noexcept;
    SvgAnimation(const SvgAnimation&) = delete;
    SvgAnimation& operator=(const SvgAnimation&) = delete;

    // Width or height below 1 mean the SVG's own size.
    bool Open(const std::filesystem::path& path, std::int32_t width, std::int32_t height);
    bool OpenBytes(std::string_view text, std::int32_t width, std::int32_t height);
    std::int64_t Duration() const;  // ticks
    const std::string& LastError() const;
    SvgRaster FrameAt(std::int64_t ticks);
    // The frame at *position snapped to the item's frame grid; advances *position past it. None at the
    // end, for a null position, or on failure (then LastError says why).
    std::optional<VideoFrame> DecodeNext(const kvr::project::MediaItem& item, std::int64_t* position);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvr::media
