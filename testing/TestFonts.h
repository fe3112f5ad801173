#pragma once

#include "testing/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kvr::testing {

// A font configuration that sees only fonts-dejavu-core and a folder the test may add fonts to,
// with its cache in a temporary folder; carried faces are added by the program itself. Call before
// anything in the process touches fontconfig. XDG_CACHE_HOME and XDG_DATA_HOME point into the same
// temporary folder, so the application folders the program creates and writes stay there too.
class TestFonts {
public:
    static const TestFonts& Install() {
        static const TestFonts fonts;
        return fonts;
    }

    static constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

    std::filesystem::path extraFolder() const { return root_ / "extra-fonts"; }
    std::filesystem::path cacheHome() const { return root_ / "cache"; }

private:
    TestFonts() {
        std::filesystem::create_directories(extraFolder());
        std::filesystem::create_directories(cacheHome());
        const std::filesystem::path config = root_ / "fonts.conf";
        WriteFileBytes(config,
                       "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                       "  <dir>" +
                           std::string(kDejaVuFolder) +
                           "</dir>\n"
                           "  <dir>" +
                           extraFolder().string() +
                           "</dir>\n"
                           "  <cachedir>" +
                           (root_ / "fc-cache").string() +
                           "</cachedir>\n"
                           "</fontconfig>\n");
        ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cacheHome().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    }

    TempDir dir_;
    std::filesystem::path root_ = dir_.path();
};

}  // namespace kvr::testing
