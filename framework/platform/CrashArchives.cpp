#include "framework/platform/CrashArchives.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/CrashReportingState.h"
#include "framework/platform/Zip.h"

namespace vy::platform {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLogTailBytes = 1048576;
constexpr uint64_t kPackageBudget = 67108864;
constexpr size_t kMaxScannedReports = 256;
constexpr size_t kMaxEarlierReports = 10;
constexpr size_t kMaxAttachments = 64;

constexpr const char* kReadme =
    "Diagnostics package saved by the user. Nothing was uploaded.\n"
    "Contains application and system details, log tails, recent crash reports, and project metadata. Media "
    "files "
    "and memory dumps are not included.\n"
    "Project text, file paths, and logs may contain personal information. Review the contents before "
    "sharing.\n"
    "Each log contains at most its last 1 MB; at most ten recent crash reports are included.\n";

std::optional<std::vector<uint8_t>> ReadFileTail(const fs::path& path, uint64_t maxBytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return std::nullopt;
    }
    const long position = std::ftell(file);
    if (position < 0) {
        std::fclose(file);
        return std::nullopt;
    }
    const auto size = static_cast<uint64_t>(position);
    const uint64_t start = size >= maxBytes ? size - maxBytes : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size - start));
    size_t got = 0;
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) == 0)
        got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    return bytes;
}

std::string ArchiveName(std::wstring_view folder, const fs::path& file) {
    return vy::ToUtf8(folder) + "/" + vy::ToUtf8(vy::ToWide(file.filename().string()));
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

void SetError(std::wstring* error, std::wstring_view message) {
    if (error) *error = message;
}

// Crash archives take every name they are given; a repeated name gets "-2", "-3", ... before
// its extension.
class CrashEntries {
public:
    void Add(std::string name, std::vector<uint8_t> data) {
        if (used_.count(name)) {
            const size_t dot = name.rfind('.');
            for (int n = 2;; ++n) {
                std::string candidate = dot == std::string::npos ? name + "-" + std::to_string(n)
                                                                 : name.substr(0, dot) + "-" +
                                                                       std::to_string(n) + name.substr(dot);
                if (!used_.count(candidate)) {
                    name = std::move(candidate);
                    break;
                }
            }
        }
        used_.insert(name);
        entries_.push_back({std::move(name), std::move(data)});
    }
    const std::vector<ZipEntry>& entries() const { return entries_; }

private:
    std::set<std::string> used_;
    std::vector<ZipEntry> entries_;
};

// Diagnostics packages stay under a byte budget of entry data.
class BudgetedEntries {
public:
    bool Add(std::string name, std::vector<uint8_t> data) {
        if (data.size() > kPackageBudget - total_) return false;
        total_ += data.size();
        entries_.push_back({std::move(name), std::move(data)});
        return true;
    }
    bool Has(std::string_view name) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const ZipEntry& e) { return e.name == name; });
    }
    const std::vector<ZipEntry>& entries() const { return entries_; }

private:
    uint64_t total_ = 0;
    std::vector<ZipEntry> entries_;
};

bool ValidAttachmentName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/:\\\0", 4)) == std::string_view::npos;
}

}  // namespace

std::wstring CrashArchiveFileName(const fs::path& reportPath) {
    std::wstring stem = vy::ToWide(reportPath.stem().string());
    if (stem.empty()) stem = L"crash";
    return stem + L".zip";
}

bool WriteCrashArchive(const fs::path& archivePath, const fs::path& reportPath, std::wstring* error) {
    const std::string reportStem = reportPath.stem().string();
    // A report without a stem would put every entry at the archive's root under "/".
    const std::wstring folder = reportStem.empty() ? std::wstring(L"crash") : vy::ToWide(reportStem);
    CrashEntries entries;
    constexpr uint64_t kWhole = std::numeric_limits<uint64_t>::max();

    if (auto report = ReadFileTail(reportPath, kWhole))
        entries.Add(ArchiveName(folder, reportPath), std::move(*report));

    std::vector<fs::path> listed;
    std::error_code ec;
    for (fs::directory_iterator it(reportPath.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && it->path() != reportPath) listed.push_back(it->path());
    }
    std::sort(listed.begin(), listed.end());

    for (const fs::path& file : listed) {
        if (file.stem().string() != reportStem || file.extension() == ".zip") continue;
        if (auto data = ReadFileTail(file, kWhole)) entries.Add(ArchiveName(folder, file), std::move(*data));
    }
    const fs::path& logPath = CrashReportingConfiguration().logPath;
    if (!logPath.empty()) {
        if (auto log = ReadFileTail(logPath, kLogTailBytes))
            entries.Add(ArchiveName(folder, logPath), std::move(*log));
    }
    for (const fs::path& file : listed) {
        const std::string name = file.filename().string();
        if (file.stem().string() == reportStem || name.find("-crash-") == std::string::npos ||
            file.extension() != ".log") {
            continue;
        }
        if (auto data = ReadFileTail(file, kWhole)) entries.Add("earlier/" + name, std::move(*data));
    }
    for (CrashAttachment& attachment : CollectCrashAttachments()) {
        if (attachment.name.empty()) continue;
        entries.Add(vy::ToUtf8(folder) + "/" + attachment.name, Bytes(attachment.data));
    }

    if (entries.entries().empty()) {
        SetError(error, L"nothing to archive");
        return false;
    }
    if (!WriteZip(archivePath, entries.entries(), {})) {
        SetError(error, L"the archive could not be written");
        return false;
    }
    return true;
}

std::wstring DiagnosticsArchiveFileName() {
    return vy::GetAppInfo().shortName + L"-diagnostics-" + crash::FormatStamp(crash::WallNow()) + L".zip";
}

DiagnosticsSnapshot CaptureDiagnosticsSnapshot() {
    CrashDetails details;
    details.threadId = crash::CurrentThreadIdentifier();
    details.onUiThread = details.threadId == crash::InstallingThreadId();
    DiagnosticsSnapshot snapshot;
    snapshot.report = crash::ComposeReport(details, {}, true);
    snapshot.logPath = CrashReportingConfiguration().logPath;
    snapshot.reportDirectory = CrashReportingConfiguration().reportDirectory;
    return snapshot;
}

bool WriteDiagnosticsArchive(const fs::path& archivePath, const DiagnosticsSnapshot& snapshot,
                             std::vector<CrashAttachment> attachments, std::wstring* error,
                             const std::function<bool()>& cancelled) {
    if (error) error->clear();
    const auto isCancelled = [&] { return cancelled && cancelled(); };
    const auto fail = [&](std::wstring_view message) {
        SetError(error, message);
        return false;
    };
    constexpr std::wstring_view kCanceled = L"Diagnostics package canceled.";
    constexpr std::wstring_view kOverBudget = L"The diagnostics package exceeds the 64 MB limit.";

    if (isCancelled()) return fail(kCanceled);
    BudgetedEntries entries;
    if (!entries.Add("diagnostics.txt", Bytes(vy::ToUtf8(snapshot.report)))) {
        return fail(L"The diagnostics report exceeds the 64 MB package limit.");
    }
    if (!entries.Add("README.txt", Bytes(kReadme))) return fail(kOverBudget);

    if (!snapshot.logPath.empty()) {
        std::optional<std::vector<uint8_t>> log = ReadFileTail(snapshot.logPath, kLogTailBytes);
        const bool added =
            log ? entries.Add("logs/startup.log", std::move(*log))
                : entries.Add("logs/unavailable.txt", Bytes("The application log could not be read.\n"));
        if (!added) return fail(kOverBudget);
    }

    std::vector<fs::path> reports;
    std::error_code ec;
    fs::directory_iterator it(snapshot.reportDirectory, ec);
    if (!ec) {
        size_t examined = 0;
        for (fs::directory_iterator end; it != end && examined < kMaxScannedReports; ++examined) {
            if (isCancelled()) return fail(kCanceled);
            const fs::path& path = it->path();
            std::error_code typeError;
            if (path.extension() == ".log" && path.filename().string().find("-crash-") != std::string::npos &&
                it->is_regular_file(typeError)) {
                reports.push_back(path);
            }
            it.increment(ec);
            if (ec) break;
        }
    }
    std::sort(reports.begin(), reports.end(), std::greater<>());
    if (reports.size() > kMaxEarlierReports) reports.resize(kMaxEarlierReports);
    for (const fs::path& report : reports) {
        if (isCancelled()) return fail(kCanceled);
        std::optional<std::vector<uint8_t>> data = ReadFileTail(report, kLogTailBytes);
        if (!data) continue;
        if (!entries.Add("earlier/" + report.filename().string(), std::move(*data))) return fail(kOverBudget);
    }

    if (attachments.size() > kMaxAttachments) return fail(L"Too many diagnostics attachments.");
    for (CrashAttachment& attachment : attachments) {
        if (isCancelled()) return fail(kCanceled);
        if (!ValidAttachmentName(attachment.name)) return fail(L"An attachment has an invalid file name.");
        std::string name = "project/" + attachment.name;
        if (entries.Has(name)) return fail(L"Two diagnostics attachments have the same file name.");
        if (!entries.Add(std::move(name), Bytes(attachment.data))) {
            return fail(L"Project metadata exceeds the 64 MB package limit.");
        }
    }

    if (WriteZip(archivePath, entries.entries(), cancelled)) return true;
    if (isCancelled()) return fail(kCanceled);
    return fail(L"The ZIP could not be saved. Check the destination and available disk space.");
}

}  // namespace vy::platform
