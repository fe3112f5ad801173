#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/GraphicDefinition.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

// What importing a Lottie scene gave; it succeeded exactly when error is empty.
struct LottieImport {
    GraphicDefinition definition;  // presetId stays empty unless the import succeeded
    vy::Rational frameRate{0, 1};
    std::vector<std::string> skippedFeatures;
    std::string error;
};

// A cheap test of the text, without parsing: a dotLottie archive or JSON naming a composition's keys.
bool LooksLikeLottieJson(std::string_view text);
// ".lottie" by name; ".json" by content, reading at most 16 MiB.
bool LooksLikeLottieFile(const std::filesystem::path& path);
LottieImport ImportLottieFile(const std::filesystem::path& path);

}  // namespace kvr::project
