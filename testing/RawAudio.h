#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"

namespace kvr::testing {

// Sound the ffmpeg CLI makes from these input arguments (say an "-f lavfi -i aevalsrc=..." source),
// written as raw interleaved 32-bit float and read back; empty when ffmpeg fails. For libraries below
// the media layer, which cannot decode files themselves.
inline std::vector<float> FfmpegRawFloats(const std::string& name, std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"-f", "f32le", "-c:a", "pcm_f32le"});
    const std::filesystem::path path = FfmpegFixture(name + ".f32", arguments);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

}  // namespace kvr::testing
