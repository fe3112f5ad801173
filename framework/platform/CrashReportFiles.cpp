#include "framework/platform/CrashReportFiles.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>
#include <system_error>
#include <vector>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/CrashReporting.h"
#include "framework/platform/CrashReportingState.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;

// Made once, on the crash path: one thread reaches it.
std::wstring& ReportStem() {
    static std::wstring stem;
    return stem;
}

}  // namespace

namespace crash {

std::wstring FormatLocal(WallInstant instant, const wchar_t* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    wchar_t buffer[32];
    const int length =
        std::swprintf(buffer, std::size(buffer), format, local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(length));
}

std::wstring FormatStamp(WallInstant instant) {
    return FormatLocal(instant, L"%04d%02d%02d-%02d%02d%02d");
}

}  // namespace crash

fs::path NextCrashReportPath(std::wstring_view extension) {
    std::wstring& stem = ReportStem();
    if (stem.empty()) {
        std::wstring prefix = vy::ToLower(vy::GetAppInfo().shortName);
        if (prefix.empty()) prefix = L"vy";
        stem = prefix + L"-crash-" + crash::FormatStamp(crash::WallNow());
    }
    fs::path path = CrashReportDirectory() / vy::ToUtf8(stem);
    std::string suffix = ".";
    suffix += vy::ToUtf8(extension);
    path += suffix;
    return path;
}

bool WriteCrashReportFile(const fs::path& path, std::wstring_view text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const std::string bytes = vy::ToUtf8(text);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // A failed close can lose buffered bytes too, so it counts as a short write.
    const bool closed = std::fclose(file) == 0;
    return written == bytes.size() && closed;
}

uint64_t PruneCrashReports(const fs::path& folder, uint64_t keep) {
    std::error_code ec;
    if (!fs::is_directory(fs::status(folder, ec))) return 0;
    std::vector<std::pair<fs::path, std::wstring>> files;
    std::vector<std::wstring> stems;
    fs::directory_iterator it(folder, ec);
    // A folder that fails part way is pruned from what was read; installation goes on either way.
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::wstring name = vy::ToWide(it->path().filename().string());
        if (name.find(L"-crash-") == std::wstring::npos) continue;
        std::wstring stem = vy::ToWide(it->path().stem().string());
        if (std::find(stems.begin(), stems.end(), stem) == stems.end()) stems.push_back(stem);
        files.emplace_back(it->path(), std::move(stem));
    }
    if (stems.size() <= keep) return 0;
    std::sort(stems.begin(), stems.end());
    stems.resize(stems.size() - keep);
    uint64_t deleted = 0;
    for (const auto& [path, stem] : files) {
        if (!std::binary_search(stems.begin(), stems.end(), stem)) continue;
        std::error_code removeError;
        if (fs::remove(path, removeError)) ++deleted;
    }
    return deleted;
}

std::wstring ReadLogTail(const fs::path& path, uint64_t maxBytes) {
    if (maxBytes == 0 || path.empty()) return {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return {};
    }
    const long size = std::ftell(file);
    if (size < 1) {
        std::fclose(file);
        return {};
    }
    const uint64_t fileSize = static_cast<uint64_t>(size);
    const uint64_t start = fileSize > maxBytes ? fileSize - maxBytes : 0;
    std::string bytes(static_cast<size_t>(fileSize - start), '\0');
    size_t got = 0;
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) == 0)
        got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);

    std::wstring text = vy::ToWide(bytes);
    if (start > 0) {
        const size_t newline = text.find(L'\n');
        if (newline != std::wstring::npos) text.erase(0, newline + 1);
    }
    std::erase(text, L'\r');
    while (!text.empty() && text.back() == L'\n') text.pop_back();
    return text;
}

}  // namespace vy::platform
