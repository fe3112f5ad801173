#pragma once

#include <cstdint>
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

// The facts media import needs of a Lottie composition; error empty on success.
struct LottieProbe {
    std::int32_t width = 0;
    std::int32_t height = 0;
    vy::Rational frameRate{30, 1};
    std::int64_t duration = 0;  // ticks
    std::wstring name;
    std::string error;
    std::vector<std::string> skippedFeatures;
};

// Reads the composition's canvas, exact frame rate and duration; name may be empty.
LottieProbe ProbeLottieBytes(std::string bytes, const std::wstring& name);
LottieProbe ProbeLottieFile(const std::filesystem::path& path);

}  // namespace kvr::project
