#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "editor/project/MediaItem.h"
#include "framework/core/Color.h"
#include "framework/core/TimeBase.h"

// A video item reduced to runs of representative colour over time. Reentrant: each analysis owns its
// decoder.
namespace kvr::media {

// One frame, at most four samples a second.
std::int64_t SceneColorSampleInterval(vy::Rational frameRate);
// The mean of the lit samples of a 16 x 16 grid (all samples when fewer than 1 in 20 are lit).
void SampleFrameSceneColor(const std::uint8_t* bgra, std::int32_t width, std::int32_t height,
                           std::int32_t stride, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);
// Sixteen levels: 8, 24, ..., 248.
std::uint8_t QuantizeSceneChannel(std::uint8_t value);
// Extends the last run when the colour is within a neighbouring level in every channel.
void AppendSceneColorSample(kvr::project::MediaSceneColors& colors, std::uint8_t red, std::uint8_t green,
                            std::uint8_t blue, std::int64_t duration);
vy::Color SceneColorFromRun(const kvr::project::SceneColorRun& run);
vy::Color SceneColorAt(const kvr::project::MediaSceneColors& colors, std::int64_t time);

kvr::project::MediaSceneColors AnalyzeSceneColors(const kvr::project::MediaItem& item,
                                                  const std::atomic<bool>& cancel, std::string* error);

}  // namespace kvr::media
