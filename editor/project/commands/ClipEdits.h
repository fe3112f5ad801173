#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/project/ClipParameters.h"
#include "editor/project/commands/EditCommand.h"
#include "framework/core/Color.h"

// How a clip's picture is laid onto the frame, and single built-in parameter values of one clip.
// Factories return null when their arguments alone show no edit can come of them.
namespace kvr::project::commands {

// Each field is changed only when present.
struct UvTransformEdit {
    std::optional<bool> enabled;
    std::optional<int> wrap;
    std::optional<double> offsetU;
    std::optional<double> offsetV;
    std::optional<double> velocityU;
    std::optional<double> velocityV;
    std::optional<double> tileU;
    std::optional<double> tileV;
    std::optional<double> rotation;
};

ProjectCommandPtr SetBlendMode(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, BlendMode mode);
ProjectCommandPtr SetScaleMode(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, ScaleMode mode);
ProjectCommandPtr SetScaleFilter(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                 ScaleFilter filter);
// Unlinking keeps the picture's width by giving an unkeyed Scale X the value of Scale at the time.
ProjectCommandPtr SetUniformScale(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, bool uniform,
                                  std::int64_t time);
ProjectCommandPtr SetUvTransform(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                 const UvTransformEdit& edit, std::int64_t time);
ProjectCommandPtr SetClipBackground(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                    vy::Color color);
// Blank and visualization clips only.
ProjectCommandPtr SetBlankColor(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                vy::Color color);
// Refused on a locked or missing track or clip, a parameter the clip lacks, or a value that is not finite.
ProjectCommandPtr SetParameter(std::uint64_t sequenceId, std::uint64_t clipId, ParamId param, double value,
                               std::int64_t time);

}  // namespace kvr::project::commands
