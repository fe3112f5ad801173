#include "framework/platform/FileFacts.h"

#include "framework/base/Text.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool IsTypedSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring_view TrimTyped(std::wstring_view text) {
    while (!text.empty() && IsTypedSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTypedSpace(text.back())) text.remove_suffix(1);
    return text;
}

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + static_cast<int64_t>(t.tv_nsec);
}

}  // namespace

namespace detail {

fs::file_status QueryPathStatus(const fs::path& path, std::error_code* error) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) ec.clear();
    if (error) *error = ec;
    return status;
}

}  // namespace detail

fs::path NormalizePathLexically(const fs::path& path) {
    if (path.empty()) return {};
    if (path.has_root_directory()) return path.lexically_normal();
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec || absolute.empty()) return path.lexically_normal();
    return absolute.lexically_normal();
}

fs::path UserHomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return fs::path(found->pw_dir);
    }
    return {};
}

fs::path ExpandUserPath(const fs::path& path) {
    const std::string& text = path.native();
    if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/')) return path;
    fs::path home = UserHomeDirectory();
    if (home.empty()) return path;
    size_t start = 1;
    while (start < text.size() && text[start] == '/') ++start;
    if (start == text.size()) return home;
    return home / text.substr(start);
}

fs::path ResolveTypedPath(std::wstring_view text, const fs::path& base) {
    text = TrimTyped(text);
    if (text.empty()) return {};
    if (text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') && text.back() == text.front()) {
        text = TrimTyped(text.substr(1, text.size() - 2));
        if (text.empty()) return {};
    }
    fs::path result = ExpandUserPath(fs::path(vy::ToUtf8(text)));
    if (!result.has_root_directory() && !base.empty()) result = base / result;
    return result.lexically_normal();
}

bool IsNetworkPath(const fs::path&) {
    return false;
}

bool RemoveFile(const fs::path& path) {
    std::error_code ec;
    if (fs::remove(path, ec)) return true;
    if (ec) return false;
    std::error_code statusError;
    fs::file_status status = fs::status(path, statusError);
    return statusError || status.type() == fs::file_type::not_found;
}

bool DirectoryAcceptsNewFiles(const fs::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(detail::QueryPathStatus(folder, &ec)) || ec) return false;
    static std::atomic<uint64_t> probeCounter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const std::string name =
        ".vy-write-probe-" +
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "-" +
        std::to_string(probeCounter.fetch_add(1));
    const fs::path probe = folder / name;
    FilePtr file(std::fopen(probe.c_str(), "wb"));
    if (!file) return false;
    file.reset();
    std::error_code removeError;
    fs::remove(probe, removeError);
    return true;
}

bool FileAcceptsWrites(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::file_status status = detail::QueryPathStatus(path, &ec);
    if (ec || status.type() == fs::file_type::not_found) return true;
    if (fs::is_directory(status)) return false;
    FilePtr file(std::fopen(path.c_str(), "ab"));
    return file != nullptr;
}

bool FilesEqual(const fs::path& a, const fs::path& b) {
    for (const fs::path* p : {&a, &b}) {
        std::error_code ec;
        fs::file_type type = fs::status(*p, ec).type();
        if (type == fs::file_type::none || type == fs::file_type::not_found) return false;
    }
    std::error_code sizeErrorA, sizeErrorB;
    const uintmax_t sizeA = fs::file_size(a, sizeErrorA);
    const uintmax_t sizeB = fs::file_size(b, sizeErrorB);
    if (sizeErrorA || sizeErrorB || sizeA != sizeB) return false;
    FilePtr fileA(std::fopen(a.c_str(), "rb"));
    FilePtr fileB(std::fopen(b.c_str(), "rb"));
    if (!fileA || !fileB) return false;
    std::array<char, 8192> blockA;
    std::array<char, 8192> blockB;
    for (;;) {
        const size_t readA = std::fread(blockA.data(), 1, blockA.size(), fileA.get());
        const size_t readB = std::fread(blockB.data(), 1, blockB.size(), fileB.get());
        if (readA != readB) return false;
        if (std::char_traits<char>::compare(blockA.data(), blockB.data(), readA) != 0) return false;
        if (readA == 0) return !std::ferror(fileA.get()) && !std::ferror(fileB.get());
    }
}

FileIdentity ReadFileIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 0) return {};
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.size = static_cast<uint64_t>(st.st_size);
    char serial[20];
    std::snprintf(serial, sizeof serial, "%llx", static_cast<unsigned long long>(st.st_ino));
    identity.fileId = vy::ToWide(serial);
    identity.modifiedTimeNs = Nanoseconds(st.st_mtim);
    identity.changeTimeNs = Nanoseconds(st.st_ctim);
    identity.valid = !identity.fileId.empty();
    return identity;
}

bool MatchesRecordedFileIdentityCompact(const FileIdentity& identity, uint64_t currentFileId,
                                        uint64_t recordedDevice, uint64_t recordedFileId,
                                        uint64_t recordedSize, int64_t recordedModifiedTimeNs,
                                        int64_t recordedChangeTimeNs) {
    if (!identity.valid) {
        return recordedDevice == 0 && recordedFileId == 0 && recordedSize != 0 &&
               recordedSize == identity.size;
    }
    if (recordedSize != 0 && recordedSize != identity.size) return false;
    if (recordedDevice != 0 && recordedDevice != identity.device) return true;
    if (recordedFileId != 0 && recordedFileId != currentFileId) return true;
    if (recordedModifiedTimeNs != 0 && recordedModifiedTimeNs != identity.modifiedTimeNs) return false;
    if (recordedChangeTimeNs == 0 || recordedChangeTimeNs == identity.changeTimeNs) return true;
    return recordedDevice != 0 && recordedFileId != 0 && recordedSize != 0;
}

}  // namespace vy::platform
