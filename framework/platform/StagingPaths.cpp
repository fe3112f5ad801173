#include "framework/platform/StagingPaths.h"

#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/FileFacts.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>

#include <unistd.h>

namespace vy::platform {
namespace fs = std::filesystem;

// Asks the system for a folder on the parent's volume where a replacement item may be prepared;
// empty when the system offers none.
fs::path RequestItemReplacementDirectory(const fs::path& parent);

namespace {

constexpr uint64_t kHashSeed = 0x14650fb0739d0383ULL;
constexpr uint64_t kFnvPrime = 0x100000001b3ULL;

std::wstring HexToken(uint32_t value) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring token(8, L'0');
    for (int i = 7; i >= 0; --i) {
        token[static_cast<size_t>(i)] = kDigits[value & 0xf];
        value >>= 4;
    }
    return token;
}

std::wstring ComputeStagingToken() {
    using namespace std::chrono;
    const int64_t values[] = {
        CurrentProcessId(),
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(),
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(),
    };
    uint64_t h = kHashSeed;
    for (int64_t v : values) {
        h ^= static_cast<uint64_t>(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= kFnvPrime;
    }
    h ^= h >> 32;
    return HexToken(static_cast<uint32_t>(h));
}

// FNV-1a over the path's bytes as given, so equal spellings share one name.
std::string PathHashText(const fs::path& path) {
    uint64_t h = kHashSeed;
    for (unsigned char byte : path.native()) {
        h ^= byte;
        h *= kFnvPrime;
    }
    char text[24];
    std::snprintf(text, sizeof text, "-%016llx", static_cast<unsigned long long>(h));
    return text;
}

fs::path CachedItemReplacementDirectory(const fs::path& destination) {
    static std::mutex mutex;
    static std::map<std::string, fs::path> cache;
    const std::string key = destination.has_parent_path() ? destination.parent_path().string() : ".";
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    fs::path folder = RequestItemReplacementDirectory(fs::path(key));
    if (!folder.empty()) cache.emplace(key, folder);
    return folder;
}

fs::path SiblingStagingPath(const fs::path& destination) {
    return PathWithStemSuffix(destination, L".tmp-" + StagingFileToken());
}

bool IsLowerHex(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
}

}  // namespace

const std::wstring& StagingFileToken() {
    static const std::wstring token = ComputeStagingToken();
    return token;
}

int64_t CurrentProcessId() {
    return static_cast<int64_t>(::getpid());
}

fs::path PathWithSuffix(const fs::path& path, std::wstring_view suffix) {
    return fs::path(path.native() + vy::ToUtf8(suffix));
}

fs::path PathWithStemSuffix(const fs::path& path, std::wstring_view suffix) {
    if (!path.has_extension()) return PathWithSuffix(path, suffix);
    std::wstring name = vy::ToWide(path.stem().native());
    name += suffix;
    name += vy::ToWide(path.extension().native());
    return path.parent_path() / vy::ToUtf8(name);
}

fs::path StagingPathFor(const fs::path& destination) {
    if (destination.empty()) return {};
    if (!AppSandboxActive()) return SiblingStagingPath(destination);

    fs::path replacementFolder = CachedItemReplacementDirectory(destination);
    if (!replacementFolder.empty()) return replacementFolder / destination.filename();

    std::optional<AppPaths> paths = ResolveAppPaths();
    if (paths && !paths->tempDirectory.empty()) {
        std::error_code ec;
        fs::create_directories(paths->tempDirectory, ec);
        std::string name = destination.stem().native() + PathHashText(destination) + ".tmp-" +
                           vy::ToUtf8(StagingFileToken()) + destination.extension().native();
        return paths->tempDirectory / name;
    }
    return SiblingStagingPath(destination);
}

fs::path BackupPathFor(const fs::path& destination) {
    if (!AppSandboxActive()) return PathWithSuffix(destination, L".bak");
    std::optional<AppPaths> paths = ResolveAppPaths();
    if (!paths) return PathWithSuffix(destination, L".bak");
    std::error_code ec;
    const fs::path parent = fs::weakly_canonical(destination, ec).parent_path();
    const fs::path data = fs::weakly_canonical(paths->dataDirectory, ec);
    if (parent == data) return PathWithSuffix(destination, L".bak");
    return paths->dataDirectory / (destination.filename().native() + PathHashText(destination) + ".bak");
}

fs::path ProcessUniqueSiblingPath(const fs::path& path, std::wstring_view base, std::wstring_view extension) {
    static std::atomic<uint64_t> siblingCounter{0};
    std::wstring name(base);
    for (wchar_t& c : name) {
        if (c < 0x20 || std::wstring_view(L"\"*/:<>?\\|").find(c) != std::wstring_view::npos) c = L'_';
    }
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) name.pop_back();
    if (name.empty()) name = L"media";
    if (name.size() > 160) name.resize(160);
    std::wstring suffix(extension);
    if (!suffix.empty() && suffix.front() != L'.') suffix.insert(suffix.begin(), L'.');
    const uint64_t n = siblingCounter.fetch_add(1) + 1;
    std::wstring fileName = name + L"-" + StagingFileToken() + L"-" + vy::ToWide(std::to_string(n)) + suffix;
    return path.parent_path() / vy::ToUtf8(fileName);
}

fs::path ProcessUniqueTempDirectory(std::wstring_view prefix) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec || base.empty()) base = "/tmp";
    fs::path canonical = fs::weakly_canonical(base, ec);
    if (!ec && !canonical.empty()) base = canonical;
    std::wstring name(prefix);
    for (wchar_t& c : name) {
        if (c < 0x20 || c == L'/' || c == L':' || c == L'\\') c = L'-';
    }
    if (name.empty()) name = L"vy";
    return base / vy::ToUtf8(name + L"-" + StagingFileToken());
}

bool IsStagingPathFor(const fs::path& candidate, const fs::path& destination) {
    if (candidate.empty() || destination.empty()) return false;
    if (NormalizePathLexically(candidate.parent_path()) !=
        NormalizePathLexically(destination.parent_path())) {
        return false;
    }
    const std::wstring name = vy::ToWide(candidate.filename().native());
    const std::wstring prefix = vy::ToWide(destination.stem().native()) + L".tmp-";
    const std::wstring extension = vy::ToWide(destination.extension().native());
    if (name.size() <= prefix.size() + extension.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0) return false;
    for (size_t i = prefix.size(); i < name.size() - extension.size(); ++i) {
        if (!IsLowerHex(name[i])) return false;
    }
    return true;
}

size_t RemoveStagingFilesFor(const fs::path& destination) {
    if (destination.empty()) return 0;
    const fs::path folder = destination.parent_path();
    if (folder.empty()) return 0;
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError || !fs::is_regular_file(status) || !IsStagingPathFor(it->path(), destination))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++removed;
        } else if (!removeError) {
            std::error_code afterError;
            const fs::file_status after = fs::status(it->path(), afterError);
            if (afterError || after.type() == fs::file_type::not_found) ++removed;
        }
    }
    return removed;
}

}  // namespace vy::platform
