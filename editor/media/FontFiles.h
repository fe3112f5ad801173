#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kvr::media {

struct OpenTypeFontProbe {
    std::vector<std::wstring> families;  // one per face with a usable name, no case-insensitive repeats
    std::string error;
};

// The family names a TrueType or OpenType file or collection declares, from its naming tables.
OpenTypeFontProbe ProbeOpenTypeFont(const std::filesystem::path& path);
// The same over a file's bytes (the size checks of the file reader are the caller's).
OpenTypeFontProbe ProbeOpenTypeFontBytes(std::span<const std::uint8_t> bytes);

// A complete TrueType file with two empty glyphs declaring the family. False, writing nothing, for an
// empty name or one so long that the naming table's 16-bit offsets cannot hold it.
bool WriteMinimalTrueTypeFile(const std::filesystem::path& path, const std::wstring& familyName);

}  // namespace kvr::media
