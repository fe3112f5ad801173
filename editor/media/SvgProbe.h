#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvr::media {

struct SvgProbe {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t duration = 0;   // ticks; 0 for a still
    std::string animationError;  // why an SMIL animation cannot play; the file is still usable
    std::string error;           // why the file cannot be used at all
    std::vector<std::string> features;
};

SvgProbe ProbeSvgBytes(std::string text);
SvgProbe ProbeSvgFile(const std::filesystem::path& path);

}  // namespace kvr::media
