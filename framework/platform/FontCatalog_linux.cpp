#include "framework/platform/FontCatalog.h"

#include "framework/base/FontFamilies.h"
#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/EmbeddedResources.h"
#include "framework/platform/FontCatalogNative.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

namespace vy::platform {

namespace fs = std::filesystem;

namespace {

struct ShippedFamily {
    const wchar_t* family;
    const char* face;
};

// The carried families and the face that stands for each, in this order.
const ShippedFamily kShippedFamilies[] = {
    {vy::kUiFontFamily, "Urbanist-Regular"},
    {vy::kClassicUiFontFamily, "Silkscreen-Regular"},
    {vy::kDosVgaFontFamily, "unscii-16"},
    {vy::kMonoUiFontFamily, "JetBrainsMono-Regular"},
};

std::string FileNameUtf8(std::string_view face) {
    if (face.empty()) return {};
    return std::string(face) + ".ttf";
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path ResourceFolder() {
    const std::optional<AppPaths> paths = ResolveAppPaths();
    return paths ? paths->resourceDirectory : fs::path();
}

fs::path CacheFolder() {
    const std::optional<AppPaths> paths = ResolveAppPaths();
    return paths ? paths->cacheDirectory : fs::path();
}

// The face file outside the program: the resource folder, then the executable's folder.
fs::path ShippedFaceFile(std::string_view face) {
    const std::string name = FileNameUtf8(face);
    if (name.empty()) return {};
    std::error_code ec;
    for (const fs::path& folder : {ResourceFolder(), ExecutableFolder()}) {
        if (folder.empty()) continue;
        const fs::path candidate = folder / name;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

uint64_t ContentHash(std::span<const uint8_t> bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Writes carried bytes once under a content-hashed name, so that fontconfig, FreeType and HarfBuzz,
// which open files by path, can use them; concurrent writers each finish a private file and rename.
fs::path WriteShippedFaceFile(std::string_view face, std::span<const uint8_t> bytes) {
    const fs::path folder = CacheFolder();
    if (folder.empty() || bytes.empty()) return {};
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(ContentHash(bytes)));
    const fs::path target = folder / "fonts" / (std::string(face) + "-" + hash + ".ttf");
    std::error_code ec;
    if (fs::file_size(target, ec) == bytes.size() && !ec) return target;
    fs::create_directories(target.parent_path(), ec);
    const fs::path staging = target.string() + "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            fs::remove(staging, ec);
            return {};
        }
    }
    fs::rename(staging, target, ec);
    if (ec) {
        fs::remove(staging, ec);
        return {};
    }
    return target;
}

std::wstring FamilyOf(FcPattern* pattern) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
    return vy::ToWide(reinterpret_cast<const char*>(family));
}

// The private collection of mapped files; guarded by the catalogue lock.
struct MappedFonts {
    FcConfig* collection = nullptr;
    uint64_t build = 0;  // tells thread-local font maps that the collection was replaced
    std::vector<std::wstring> families;
    std::vector<FcPattern*> descriptors;

    void Reset() {
        for (FcPattern* pattern : descriptors) FcPatternDestroy(pattern);
        descriptors.clear();
        families.clear();
        if (collection) FcConfigDestroy(collection);
        collection = nullptr;
    }
    ~MappedFonts() { Reset(); }
};

MappedFonts& Mapped() {
    static MappedFonts mapped;
    return mapped;
}

// Pango 1.50 never drops the reference to the configuration that set_config takes; the last owner
// of a font map hands it back by clearing the configuration first.
void ReleaseMappedFontMap(void* map) {
    if (!map) return;
    if (G_OBJECT(map)->ref_count == 1) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), nullptr);
    g_object_unref(map);
}

// Each thread draws mapped faces through its own font map over the current collection.
struct ThreadFontMap {
    PangoFontMap* map = nullptr;
    uint64_t build = 0;
    ~ThreadFontMap() { ReleaseMappedFontMap(map); }
};

struct ChangeWatch {
    std::mutex mutex;
    std::atomic<bool> started{false};
    std::chrono::steady_clock::time_point lastPoll{};
    FcConfig* registeredWith = nullptr;
};

ChangeWatch& Changes() {
    static ChangeWatch watch;
    return watch;
}

void RegisterShippedFacesLocked(ChangeWatch& watch) {
    FcConfig* current = FcConfigGetCurrent();
    if (!current || watch.registeredWith == current) return;
    for (const EmbeddedFontFile& font : EmbeddedFontResources()) {
        std::string_view face = font.name;
        face.remove_suffix(face.size() > 4 ? 4 : 0);
        const fs::path file = WriteShippedFaceFile(face, {font.data, static_cast<size_t>(font.size)});
        if (!file.empty()) FcConfigAppFontAddFile(current, reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    watch.registeredWith = current;
}

}  // namespace

namespace fontnative {

std::vector<std::wstring> EnumerateInstalledFontFamilies() {
    Changes().started = true;
    std::vector<std::wstring> families;
    FcConfig* config = FcConfigGetCurrent();
    FcFontSet* set = config ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    if (!set) return families;
    for (int i = 0; i < set->nfont; ++i) {
        std::wstring family = FamilyOf(set->fonts[i]);
        if (!family.empty()) families.push_back(std::move(family));
    }
    return families;
}

void PollFontChanges() {
    ChangeWatch& watch = Changes();
    if (!watch.started) return;
    std::unique_lock lock(watch.mutex, std::try_to_lock);
    if (!lock) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - watch.lastPoll < std::chrono::seconds(1)) return;
    watch.lastPoll = now;
    if (FcConfigUptoDate(nullptr)) return;
    const bool hadShipped = watch.registeredWith != nullptr;
    FcInitBringUptoDate();
    watch.registeredWith = nullptr;
    if (hadShipped) RegisterShippedFacesLocked(watch);
    NotifyFontCatalogChanged();
}

std::vector<std::wstring> EnumerateEmbeddedFontFamilies() {
    std::vector<std::wstring> families;
    for (const ShippedFamily& shipped : kShippedFamilies) {
        if (ShippedFaceAvailable(shipped.face)) families.push_back(shipped.family);
    }
    return families;
}

std::vector<std::wstring> EnumerateMappedFontFamilies() {
    return Mapped().families;
}

void RebuildMappedFontCollectionNative(const std::vector<fs::path>& files) {
    MappedFonts& mapped = Mapped();
    mapped.Reset();
    ++mapped.build;
    if (files.empty()) return;
    mapped.collection = FcConfigCreate();
    if (!mapped.collection) return;
    for (const fs::path& file : files) {
        FcFontSet* before = FcConfigGetFonts(mapped.collection, FcSetApplication);
        const int start = before ? before->nfont : 0;
        if (!FcConfigAppFontAddFile(mapped.collection, reinterpret_cast<const FcChar8*>(file.c_str())))
            continue;
        FcFontSet* set = FcConfigGetFonts(mapped.collection, FcSetApplication);
        for (int i = start; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            mapped.families.push_back(FamilyOf(set->fonts[i]));
            FcPatternReference(set->fonts[i]);
            mapped.descriptors.push_back(set->fonts[i]);
        }
    }
}

void* MappedFontCollectionNativeHandle() {
    return Mapped().collection;
}

bool CreateMappedFontFaceNativeHandle(std::wstring_view family, float size, void** fontMap,
                                      void** description) {
    MappedFonts& mapped = Mapped();
    const std::string wanted = vy::ToUtf8(family);
    if (!mapped.collection || wanted.empty()) return false;
    gchar* wantedFolded = g_utf8_casefold(wanted.c_str(), static_cast<gssize>(wanted.size()));
    const size_t count = std::min(mapped.families.size(), mapped.descriptors.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string name = vy::ToUtf8(mapped.families[i]);
        gchar* folded = g_utf8_casefold(name.c_str(), static_cast<gssize>(name.size()));
        const bool match = g_strcmp0(folded, wantedFolded) == 0;
        g_free(folded);
        if (!match) continue;
        g_free(wantedFolded);
        thread_local ThreadFontMap threadMap;
        if (!threadMap.map || threadMap.build != mapped.build) {
            ReleaseMappedFontMap(threadMap.map);
            threadMap.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
            threadMap.build = mapped.build;
            if (threadMap.map)
                pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(threadMap.map), mapped.collection);
        }
        if (!threadMap.map) return false;
        PangoFontDescription* desc = pango_fc_font_description_from_pattern(mapped.descriptors[i], FALSE);
        pango_font_description_set_size(desc, static_cast<gint>(size * PANGO_SCALE));
        *fontMap = g_object_ref(threadMap.map);
        *description = desc;
        return true;
    }
    g_free(wantedFolded);
    return false;
}

}  // namespace fontnative

MappedFontFace::~MappedFontFace() {
    if (description) pango_font_description_free(static_cast<PangoFontDescription*>(description));
    ReleaseMappedFontMap(fontMap);
}

bool ShippedFaceAvailable(std::string_view face) {
    const std::string name = FileNameUtf8(face);
    if (name.empty()) return false;
    return FindEmbeddedFont(name) != nullptr || !ShippedFaceFile(face).empty();
}

std::optional<ShippedFaceData> CopyShippedFaceData(std::string_view face) {
    const std::string name = FileNameUtf8(face);
    if (name.empty()) return std::nullopt;
    if (const EmbeddedFontFile* font = FindEmbeddedFont(name)) {
        return ShippedFaceData{{font->data, static_cast<size_t>(font->size)}, nullptr};
    }
    const fs::path file = ShippedFaceFile(face);
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    auto owned = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    if (owned->empty()) return std::nullopt;
    return ShippedFaceData{{owned->data(), owned->size()}, owned};
}

std::optional<ShippedFaceDescriptor> CopyShippedFaceDescriptor(std::string_view face) {
    std::optional<ShippedFaceData> data = CopyShippedFaceData(face);
    if (!data) return std::nullopt;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    std::optional<ShippedFaceDescriptor> out;
    FT_Face ftFace = nullptr;
    if (FT_New_Memory_Face(library, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0,
                           &ftFace) == 0) {
        ShippedFaceDescriptor descriptor;
        descriptor.family = ftFace->family_name ? vy::ToWide(ftFace->family_name) : std::wstring();
        descriptor.style = ftFace->style_name ? vy::ToWide(ftFace->style_name) : std::wstring();
        descriptor.file = data->owned ? ShippedFaceFile(face) : WriteShippedFaceFile(face, data->bytes);
        descriptor.data = std::move(*data);
        out = std::move(descriptor);
        FT_Done_Face(ftFace);
    }
    FT_Done_FreeType(library);
    return out;
}

void* EmbeddedFontCollectionNative() {
    return nullptr;
}

void RegisterShippedFacesWithFontConfig() {
    ChangeWatch& watch = Changes();
    std::lock_guard lock(watch.mutex);
    RegisterShippedFacesLocked(watch);
}

}  // namespace vy::platform
