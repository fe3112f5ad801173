#include "framework/platform/FontCatalog.h"

#include "framework/base/Text.h"
#include "framework/platform/FontCatalogNative.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

namespace vy::platform {
namespace {

constexpr size_t kFontFileLimit = 64;

struct CachedList {
    std::vector<std::wstring> families;
    uint64_t generation = 0;  // counters start at 1, so the first query always builds
};

struct CatalogState {
    std::mutex lock;
    std::atomic<uint64_t> generation{1};
    CachedList installed;
    std::optional<std::vector<std::wstring>> installedOverride;
    std::vector<std::filesystem::path> mappedFiles;
    std::vector<std::filesystem::path> applicationFiles;
    std::atomic<uint64_t> mappedGeneration{1};
    CachedList mapped;
};

CatalogState& State() {
    static CatalogState state;
    return state;
}

wchar_t FoldC(wchar_t c) {
    // The process keeps the C locale, so only A to Z fold.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool LessCaseInsensitive(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = FoldC(a[i]);
        const wchar_t y = FoldC(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Case-insensitive order; exact repeats end up side by side and collapse, names differing only in
// case both stay.
void SortFamilies(std::vector<std::wstring>& families) {
    std::sort(families.begin(), families.end(), [](const std::wstring& a, const std::wstring& b) {
        if (LessCaseInsensitive(a, b)) return true;
        if (LessCaseInsensitive(b, a)) return false;
        return a < b;
    });
    families.erase(std::unique(families.begin(), families.end()), families.end());
}

bool ContainsNoCase(const std::vector<std::wstring>& list, std::wstring_view name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::wstring& e) { return vy::EqualsNoCase(e, name); });
}

std::vector<std::filesystem::path> NormalizedFontFileSet(const std::vector<std::filesystem::path>& files,
                                                         size_t limit) {
    std::vector<std::filesystem::path> out;
    out.reserve(std::min(files.size(), limit));
    for (const auto& file : files) {
        if (out.size() >= limit) break;
        if (file.empty()) continue;
        std::filesystem::path normal = file.lexically_normal();
        if (std::find(out.begin(), out.end(), normal) != out.end()) continue;
        out.push_back(std::move(normal));
    }
    return out;
}

void RebuildMappedCollectionLocked(CatalogState& state) {
    std::vector<std::filesystem::path> combined = state.mappedFiles;
    for (const auto& file : state.applicationFiles) {
        if (std::find(combined.begin(), combined.end(), file) == combined.end()) combined.push_back(file);
    }
    fontnative::RebuildMappedFontCollectionNative(combined);
    state.mapped = CachedList{};
    ++state.mappedGeneration;
}

void SetFileList(std::vector<std::filesystem::path> CatalogState::*list,
                 std::vector<std::filesystem::path> files) {
    std::vector<std::filesystem::path> normalized = NormalizedFontFileSet(files, kFontFileLimit);
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    if (state.*list == normalized) return;
    state.*list = std::move(normalized);
    RebuildMappedCollectionLocked(state);
}

}  // namespace

std::vector<std::wstring> InstalledFontFamilies() {
    fontnative::PollFontChanges();
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    const uint64_t generation = state.generation.load();
    if (state.installed.generation == generation) return state.installed.families;
    std::vector<std::wstring> families =
        state.installedOverride ? *state.installedOverride : fontnative::EnumerateInstalledFontFamilies();
    SortFamilies(families);
    state.installed = CachedList{families, generation};
    return families;
}

uint64_t FontCatalogGeneration() {
    fontnative::PollFontChanges();
    return State().generation.load();
}

void NotifyFontCatalogChanged() {
    ++State().generation;
}

void SetInstalledFontFamiliesForTest(std::optional<std::vector<std::wstring>> families) {
    CatalogState& state = State();
    {
        std::lock_guard lock(state.lock);
        state.installedOverride = std::move(families);
    }
    ++state.generation;
}

std::vector<std::wstring> UniqueEmbeddedFontFamilies(const std::vector<std::wstring>& installed,
                                                     const std::vector<std::wstring>& embedded) {
    std::vector<std::wstring> out;
    for (const auto& name : embedded) {
        if (name.empty() || ContainsNoCase(installed, name) || ContainsNoCase(out, name)) continue;
        out.push_back(name);
    }
    std::stable_sort(out.begin(), out.end(), LessCaseInsensitive);
    return out;
}

std::vector<std::wstring> FontPickerIncludedFamilies() {
    {
        CatalogState& state = State();
        std::lock_guard lock(state.lock);
        if (state.installedOverride) return {};
    }
    return UniqueEmbeddedFontFamilies(InstalledFontFamilies(), EmbeddedFontFamilies());
}

std::vector<std::wstring> EmbeddedFontFamilies() {
    static const std::vector<std::wstring> families = [] {
        std::vector<std::wstring> list = fontnative::EnumerateEmbeddedFontFamilies();
        SortFamilies(list);
        return list;
    }();
    return families;
}

bool IsEmbeddedFontFamily(std::wstring_view name) {
    if (name.empty()) return false;
    std::wstring_view resolved = name;
    if (vy::EqualsNoCase(name, L"Urbanist") || vy::EqualsNoCase(name, L"Satoshi")) {
        resolved = L"Urbanist";
    } else if (vy::IsSuiteDosFontFamily(name)) {
        resolved = L"unscii";
    }
    return ContainsNoCase(EmbeddedFontFamilies(), resolved);
}

bool FontFamilyAvailable(std::wstring_view name) {
    if (name.empty()) return false;
    if (IsEmbeddedFontFamily(name)) return true;
    return ContainsNoCase(InstalledFontFamilies(), name);
}

void SetMappedFontFiles(std::vector<std::filesystem::path> files) {
    SetFileList(&CatalogState::mappedFiles, std::move(files));
}

void SetApplicationFontFiles(std::vector<std::filesystem::path> files) {
    SetFileList(&CatalogState::applicationFiles, std::move(files));
}

void ClearMappedFontFiles() {
    SetMappedFontFiles({});
}

std::vector<std::filesystem::path> ApplicationFontFiles() {
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    return state.applicationFiles;
}

uint64_t MappedFontCollectionGeneration() {
    return State().mappedGeneration.load();
}

std::vector<std::wstring> MappedFontFamilies() {
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    const uint64_t generation = state.mappedGeneration.load();
    if (state.mapped.generation == generation) return state.mapped.families;
    std::vector<std::wstring> families = fontnative::EnumerateMappedFontFamilies();
    SortFamilies(families);
    state.mapped = CachedList{families, generation};
    return families;
}

bool MappedFontFamilyAvailable(std::wstring_view name) {
    if (name.empty()) return false;
    return ContainsNoCase(MappedFontFamilies(), name);
}

void* MappedFontCollectionNative() {
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    return fontnative::MappedFontCollectionNativeHandle();
}

void WithMappedFontCollectionNative(const std::function<void(void*)>& fn) {
    if (!fn) return;
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    fn(fontnative::MappedFontCollectionNativeHandle());
}

std::unique_ptr<MappedFontFace> CreateMappedFontFaceNative(std::wstring_view family, float size) {
    CatalogState& state = State();
    std::lock_guard lock(state.lock);
    auto face = std::make_unique<MappedFontFace>();
    if (!fontnative::CreateMappedFontFaceNativeHandle(family, std::max(size, 1.0f), &face->fontMap,
                                                      &face->description)) {
        return nullptr;
    }
    return face;
}

uint32_t FontFamilyFaces(std::wstring_view) {
    return 0;
}

}  // namespace vy::platform
