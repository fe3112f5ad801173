#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

// Families the program can draw with: installed ones (the system's font configuration), the four
// carried in the program, and mapped ones (font files registered for this process only). Callers
// poll the generations to learn that their own caches are stale.

std::vector<std::wstring> InstalledFontFamilies();
uint64_t FontCatalogGeneration();
void NotifyFontCatalogChanged();
// A list replaces the installed families; nullopt restores the system's.
void SetInstalledFontFamiliesForTest(std::optional<std::vector<std::wstring>> families);

std::vector<std::wstring> UniqueEmbeddedFontFamilies(const std::vector<std::wstring>& installed,
                                                     const std::vector<std::wstring>& embedded);
// What a font picker lists besides the installed families.
std::vector<std::wstring> FontPickerIncludedFamilies();
std::vector<std::wstring> EmbeddedFontFamilies();
bool IsEmbeddedFontFamily(std::wstring_view name);
// Installed or carried; mapped families are asked separately.
bool FontFamilyAvailable(std::wstring_view name);

// At most 64 distinct files per list; setting an unchanged list rebuilds nothing.
void SetMappedFontFiles(std::vector<std::filesystem::path> files);
void SetApplicationFontFiles(std::vector<std::filesystem::path> files);
void ClearMappedFontFiles();
std::vector<std::filesystem::path> ApplicationFontFiles();
uint64_t MappedFontCollectionGeneration();
std::vector<std::wstring> MappedFontFamilies();
bool MappedFontFamilyAvailable(std::wstring_view name);

// The mapped collection: a private fontconfig configuration (FcConfig*) of the mapped and application
// files, valid until the next rebuild; null when no file is mapped.
void* MappedFontCollectionNative();
// Calls fn with the collection while the catalogue lock is held: fn must not call back into the catalogue.
void WithMappedFontCollectionNative(const std::function<void(void*)>& fn);

// A face of a mapped family: a Pango font map over the mapped collection (for the calling thread)
// and a description selecting the family at the size in points. Releases both on destruction.
struct MappedFontFace {
    void* fontMap = nullptr;      // PangoFontMap*, one reference held
    void* description = nullptr;  // PangoFontDescription*, owned
    MappedFontFace() = default;
    MappedFontFace(const MappedFontFace&) = delete;
    MappedFontFace& operator=(const MappedFontFace&) = delete;
    ~MappedFontFace();
};
std::unique_ptr<MappedFontFace> CreateMappedFontFaceNative(std::wstring_view family, float size);

// Bit 1 regular, 2 bold, 4 italic, 8 bold italic; 0 means unknown (callers then allow every style).
uint32_t FontFamilyFaces(std::wstring_view name);

// The bytes of a carried face: a view of the program's own data, or of a file read from the
// resource folders (then held in `owned`).
struct ShippedFaceData {
    std::span<const uint8_t> bytes;
    std::shared_ptr<const std::vector<uint8_t>> owned;
};

// What names a carried face to the text stack: its family, and a file fontconfig, FreeType and
// HarfBuzz can open (carried faces are written once to the cache folder under content-hashed names;
// empty when that folder cannot be written).
struct ShippedFaceDescriptor {
    std::wstring family;
    std::wstring style;
    std::filesystem::path file;
    ShippedFaceData data;
};

// `face` is a face file name without extension, such as "Urbanist-Regular".
bool ShippedFaceAvailable(std::string_view face);
std::optional<ShippedFaceData> CopyShippedFaceData(std::string_view face);
std::optional<ShippedFaceDescriptor> CopyShippedFaceDescriptor(std::string_view face);
// Carried faces are registered with the default configuration instead; always null here.
void* EmbeddedFontCollectionNative();
// Makes the carried faces usable by family name through the default font configuration.
void RegisterShippedFacesWithFontConfig();

}  // namespace vy::platform
