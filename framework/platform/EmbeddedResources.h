#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vy::platform {

// A picture carried in the program; the bytes live as long as the program.
struct EmbeddedImage {
    std::string_view name;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
};

// A font file carried in the program, named with its extension ("Urbanist-Regular.ttf").
struct EmbeddedFontFile {
    std::string_view name;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
};

// The nine carried font files, in a fixed order.
std::span<const EmbeddedFontFile> EmbeddedFontResources();
// Exact, case-sensitive match of the file name; null when absent.
const EmbeddedFontFile* FindEmbeddedFont(std::string_view name);

// Modules register their constant image tables, typically from a static initializer. The first
// registration of a name wins; records without a name, data or size are kept but never found.
bool RegisterEmbeddedImages(std::span<const EmbeddedImage> images);
const EmbeddedImage* FindEmbeddedImage(std::string_view name) noexcept;
size_t EmbeddedImageCount() noexcept;

}  // namespace vy::platform
