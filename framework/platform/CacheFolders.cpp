#include "framework/platform/CacheFolders.h"

#include "framework/base/Text.h"
#include "framework/platform/FileFacts.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <vector>

namespace vy::platform {

namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::file_time_type modified;
    uint64_t size = 0;
    fs::path path;
};

struct Collected {
    std::vector<Entry> entries;
    uint64_t total = 0;
};

constexpr std::wstring_view kExcludedNames[] = {
    L"$RECYCLE.BIN",
    L"RECYCLER",
    L"System Volume Information",
    L".Trash",
    L".Trashes",
    L".TemporaryItems",
    L".Spotlight-V100",
    L".DocumentRevisions-V100",
    L".fseventsd",
    L".MobileBackups",
    L"lost+found",
    L"@eaDir",
    L"#recycle",
    L"@Recycle",
    L".@__thumb",
    L".thumbnails",
};

constexpr std::wstring_view kExcludedPackageExtensions[] = {
    L".photoslibrary", L".photolibrary", L".aplibrary",     L".migratedaplibrary", L".lrdata",
    L".lrlibrary",     L".fcpbundle",    L".imovielibrary", L".theater",           L".app",
};

// A file whose type, size or time cannot be read (a dangling link, a file removed meanwhile) is
// skipped on its own; the rest of the folder is still collected.
Collected Collect(const fs::path& folder, std::wstring_view extension, const CacheFileTest& filter,
                  const CacheCancel& cancel) {
    Collected out;
    if (folder.empty()) return out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || ec) return out;
    const std::string wantedExtension = vy::ToUtf8(extension);
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (cancel && cancel()) break;
        const fs::path& path = it->path();
        std::error_code entryError;
        if (!fs::is_regular_file(fs::status(path, entryError)) || entryError) continue;
        if (!wantedExtension.empty() && path.extension().native() != wantedExtension) continue;
        if (filter && !filter(path)) continue;
        const uint64_t size = fs::file_size(path, entryError);
        if (entryError) continue;
        const fs::file_time_type modified = fs::last_write_time(path, entryError);
        if (entryError) continue;
        out.entries.push_back({modified, size, path});
        out.total += size;
    }
    return out;
}

bool InList(std::wstring_view name, std::span<const std::wstring_view> list) {
    return std::any_of(list.begin(), list.end(),
                       [&](std::wstring_view e) { return vy::EqualsNoCase(name, e); });
}

}  // namespace

std::pair<uint64_t, uint64_t> MeasureCacheDirectory(const fs::path& folder, std::wstring_view extension,
                                                    const CacheFileTest& filter, const CacheCancel& cancel) {
    const Collected collected = Collect(folder, extension, filter, cancel);
    return {collected.total, collected.entries.size()};
}

uint64_t SweepCacheDirectory(const fs::path& folder, uint64_t budget, std::wstring_view extension,
                             const CacheFileTest& keep, const CacheFileTest& filter) {
    Collected collected = Collect(folder, extension, filter, {});
    if (budget == 0 || collected.total <= budget) return collected.total;
    std::sort(collected.entries.begin(), collected.entries.end(),
              [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
    for (const Entry& entry : collected.entries) {
        if (collected.total <= budget) break;
        if (keep && keep(entry.path)) continue;
        std::error_code ec;
        if (fs::remove(entry.path, ec) && !ec) collected.total -= entry.size;
    }
    return collected.total;
}

uint64_t ClearCacheDirectory(const fs::path& folder, std::wstring_view extension, const CacheFileTest& filter,
                             const CacheCancel& cancel) {
    const Collected collected = Collect(folder, extension, filter, cancel);
    uint64_t deleted = 0;
    for (const Entry& entry : collected.entries) {
        if (cancel && cancel()) break;
        std::error_code ec;
        if (fs::remove(entry.path, ec) && !ec) deleted += entry.size;
    }
    return deleted;
}

bool IsMediaScanExcludedDirectory(const fs::path& folder) {
    const std::wstring name =
        folder.has_filename() ? vy::ToWide(folder.filename().native()) : vy::ToWide(folder.native());
    if (name.empty() || name == L"." || name == L"..") return false;
    if (InList(vy::ToWide(folder.extension().native()), kExcludedPackageExtensions)) return true;
    return InList(name, kExcludedNames);
}

bool MediaScanExcludesPath(const fs::path& root, const fs::path& file) {
    fs::path rootPath = NormalizePathLexically(root);
    // "/Volumes/Disk/" names the same folder as "/Volumes/Disk".
    if (!rootPath.has_filename() && rootPath.has_relative_path()) rootPath = rootPath.parent_path();
    const std::wstring rootText = vy::ToWide(rootPath.native());
    fs::path current = NormalizePathLexically(file.parent_path());
    while (!current.empty()) {
        if (vy::EqualsNoCase(vy::ToWide(current.native()), rootText)) return false;
        if (IsMediaScanExcludedDirectory(current)) return true;
        const fs::path parent = current.parent_path();
        if (parent == current) return false;
        current = parent;
    }
    return false;
}

}  // namespace vy::platform
