#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/media/VideoFrame.h"
#include "editor/project/Clip.h"
#include "editor/project/Effect.h"
#include "editor/project/MediaItem.h"
#include "framework/infer/CutoutMatte.h"

namespace kvr::media {

// Derives from the matte's refine record so that settings are handed to it as a base reference (a cast
// between two unrelated structs would be undefined behaviour).
struct CutoutSettings : vy::infer::CutoutRefine {
    float mix = 1;
    std::int32_t view = 0;  // 0 normal, 1 matte over a checkerboard, 2 edges
    std::int32_t fill = 0;  // non-zero fills the background with the fill colour
    float fillRed = 0;
    float fillGreen = 0;
    float fillBlue = 0;
};

// RGBA, rows top to bottom, no padding.
struct CutoutStill {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;

    bool Valid() const { return pixels && width > 0 && height > 0; }
};

// The clip's first enabled "cutout" effect.
const kvr::project::Effect* FindEnabledCutout(const kvr::project::Clip& clip);
CutoutSettings CutoutSettingsFromEffect(const kvr::project::Effect& effect, std::int64_t time,
                                        bool allowViews);
// Never 0, which stands for "no cutout" in frame cache keys.
std::uint64_t CutoutSettingsStamp(const CutoutSettings& settings);

std::filesystem::path CutoutCachePathFor(const std::filesystem::path& folder,
                                         const kvr::project::MediaItem& item, std::int32_t width,
                                         std::int32_t height);
bool WriteCutoutStill(const std::filesystem::path& path, const CutoutStill& still);
std::optional<CutoutStill> LoadCutoutStill(const std::filesystem::path& path);
// The item's first picture, decoded in software.
std::optional<CutoutStill> DecodeCutoutStill(const kvr::project::MediaItem& item,
                                             const std::atomic<bool>& cancel, std::string* error);
// The row stride of a complete CPU BGRA frame, none for anything else.
std::optional<std::uint32_t> ValidatedCutoutBgraStride(const VideoFrame& frame);

void ComputeCutoutAlpha(const CutoutStill& still, const CutoutSettings& settings,
                        std::vector<std::uint8_t>* alpha);
// Samples the matte bilinearly over the picture, whatever their sizes.
void ApplyCutoutBgra(std::uint8_t* bgra, std::int32_t width, std::int32_t height, std::int32_t stride,
                     std::span<const std::uint8_t> matte, std::int32_t matteWidth, std::int32_t matteHeight,
                     const CutoutSettings& settings);
// Replaces the frame's pixels with a cut-out copy; other holders of the old pixels keep them.
bool ApplyCutoutToFrame(VideoFrame& frame, const CutoutSettings& settings);

}  // namespace kvr::media
