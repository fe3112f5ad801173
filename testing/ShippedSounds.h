#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "editor/project/GraphicSounds.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace kvr::testing {

// Points the shipped-asset folder at a temporary folder for the life of the object; sounds resolve once
// installed there.
class ShippedSoundFolder {
public:
    ShippedSoundFolder() { project::SetShippedGraphicAssetFolder(dir_.path()); }
    ~ShippedSoundFolder() { project::SetShippedGraphicAssetFolder({}); }
    ShippedSoundFolder(const ShippedSoundFolder&) = delete;
    ShippedSoundFolder& operator=(const ShippedSoundFolder&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }

    // Puts a real WAV (a quarter second of 880 Hz, 48 kHz stereo, made by ffmpeg) where the sound resolves.
    std::filesystem::path Install(const project::GraphicSoundAsset& sound) const {
        const std::filesystem::path wav = FfmpegFixture(
            "sine-880-quarter.wav",
            {"-f", "lavfi", "-i", "sine=frequency=880:duration=0.25", "-ar", "48000", "-ac", "2"});
        const std::filesystem::path target = project::GraphicSoundFilePath(sound.assetPath);
        EXPECT_FALSE(wav.empty());
        EXPECT_FALSE(target.empty());
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(wav, target, std::filesystem::copy_options::overwrite_existing);
        return target;
    }

private:
    TempDir dir_;
};

}  // namespace kvr::testing
