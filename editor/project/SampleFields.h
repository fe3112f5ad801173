#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editor/project/MediaItem.h"

// The compact text forms in which the project file stores per-frame analysis samples and mask
// score images: fixed-point records or run-length bytes, wrapped in Base64.
namespace kvr::project {

// The most bytes a valid object mask's score image holds (1024 x 1024).
inline constexpr std::size_t kMaxMaskScoreBytes = 1'048'576;

std::string EncodeTrackedTargetSamples(const std::vector<TrackedTargetSample>& samples);
// Empties the list first; on failure it stays empty.
bool DecodeTrackedTargetSamples(const std::string& text, std::vector<TrackedTargetSample>& samples);

std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples);
bool DecodeStabilizationSamples(const std::string& text, std::vector<StabilizationSample>& samples);

std::string EncodeMaskScores(const std::vector<unsigned char>& scores);
// Succeeds only with exactly expected bytes, and never above kMaxMaskScoreBytes; on failure scores
// is left empty.
bool DecodeMaskScores(const std::string& text, std::size_t expected, std::vector<unsigned char>& scores);

// "translation", "similarity" or "homography"; other values read "similarity".
const char* StabilizationModelSlug(StabilizationModel model);
// Whole, case-sensitive slugs; stores nothing on refusal.
bool StabilizationModelFromSlug(const std::string& slug, StabilizationModel* model);

}  // namespace kvr::project
