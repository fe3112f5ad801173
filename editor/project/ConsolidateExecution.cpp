#include "editor/project/ConsolidateExecution.h"

#include <system_error>

#include "framework/base/Text.h"
#include "framework/platform/AtomicFile.h"
#include "framework/platform/FileFacts.h"
#include "framework/platform/StagingPaths.h"

namespace kvr::project {

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec)) && !ec;
}

void CreateFolder(const fs::path& folder) {
    if (folder.empty() || IsDirectory(folder)) return;
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure surfaces as a failed copy
}

bool SameFileOnDisk(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// The copy is completed and flushed under a name of our own, then published under the destination
// name only if nothing has appeared there meanwhile: a file the run did not make is never replaced.
bool CopyWithoutReplacing(const fs::path& source, const fs::path& destination) {
    const fs::path staging = vy::platform::ProcessUniqueSiblingPath(
        destination, vy::ToWide(destination.stem().native()) + L".consolidating",
        vy::ToWide(destination.extension().native()));
    if (!vy::platform::CopyFileDurable(source, staging)) {
        vy::platform::RemoveFile(staging);
        return false;
    }
    if (!vy::platform::MoveFileNoReplace(staging, destination)) {
        vy::platform::RemoveFile(staging);
        return false;
    }
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    return vy::platform::FlushDirectoryChanges(folder);
}

bool CopyItem(const ConsolidateItem& item) {
    if (item.source.empty() || item.destination.empty()) return false;
    if (!item.replacesExisting) return CopyWithoutReplacing(item.source, item.destination);
    // Replacing a file that is the source itself would leave a move nothing to keep.
    if (SameFileOnDisk(item.source, item.destination)) return false;
    return vy::platform::CopyFileDurable(item.source, item.destination);
}

// A later item still has to read this source (the same file gathered twice).
bool SourceStillNeeded(const std::vector<ConsolidateItem>& items, std::size_t after) {
    for (std::size_t i = after + 1; i < items.size(); ++i) {
        if (items[i].status == ConsolidateItemStatus::pending &&
            relink_detail::RelinkPathsEqual(items[i].source, items[after].source)) {
            return true;
        }
    }
    return false;
}

fs::path TargetFolder(const ConsolidatePlan& plan) {
    if (!plan.destination.empty()) return plan.destination;
    for (const ConsolidateItem& item : plan.items) {
        if (!item.destination.empty() && item.destination.has_parent_path())
            return item.destination.parent_path();
    }
    return {};
}

std::wstring CountText(std::int32_t count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + (count == 1 ? one : many);
}

std::wstring RunMessage(const ConsolidateReport& report) {
    const std::int32_t transferred = report.copied + report.moved;
    std::wstring message = transferred >= 1
                               ? L"Consolidated " + CountText(transferred, L" file", L" files") + L"."
                               : L"No files were copied.";
    if (report.failed >= 1) {
        message += L" " + CountText(report.failed, L" file failed", L" files failed") +
                   L" and stayed on the old path.";
    }
    if (report.skipped >= 1) {
        message += L" " + CountText(report.skipped, L" file was skipped.", L" files were skipped.");
    }
    if (report.wasCanceled) message += L" The rest were canceled.";
    return message;
}

}  // namespace

ConsolidateReport ExecuteConsolidate(const ConsolidatePlan& plan, ConsolidateTransfer transfer,
                                     const std::atomic<bool>* cancel,
                                     const ConsolidateProgressCallback& progress) {
    ConsolidateReport report;
    report.items = plan.items;
    ConsolidateProgress state;
    state.bytesTotal = static_cast<std::int64_t>(plan.bytes);
    for (const ConsolidateItem& item : plan.items) {
        if (item.status == ConsolidateItemStatus::pending) ++state.filesTotal;
    }
    state.running = true;
    const auto notify = [&] {
        if (progress) progress(state);
    };

    CreateFolder(TargetFolder(plan));

    for (std::size_t i = 0; i < report.items.size(); ++i) {
        ConsolidateItem& item = report.items[i];
        if (item.status != ConsolidateItemStatus::pending) continue;
        if (item.destination.has_parent_path()) CreateFolder(item.destination.parent_path());
        if (cancel && cancel->load()) {
            item.status = ConsolidateItemStatus::canceled;
            item.reason = L"Canceled. This file stayed on the old path.";
            report.wasCanceled = true;
            continue;
        }
        state.currentName = item.name;
        notify();
        if (!CopyItem(item)) {
            item.status = ConsolidateItemStatus::failed;
            item.reason = L"The copy failed. This file stays on the old path.";
            continue;
        }
        if (transfer == ConsolidateTransfer::move) {
            const bool removed = !SourceStillNeeded(report.items, i) &&
                                 !SameFileOnDisk(item.source, item.destination) &&
                                 vy::platform::RemoveFile(item.source);
            item.status = removed ? ConsolidateItemStatus::moved : ConsolidateItemStatus::copied;
            if (!removed) item.reason = L"Copied, but the original could not be removed.";
        } else {
            item.status = ConsolidateItemStatus::copied;
        }
        state.bytesDone += item.bytes;
        ++state.filesDone;
        notify();
    }

    for (const ConsolidateItem& item : report.items) {
        switch (item.status) {
            case ConsolidateItemStatus::copied:
                ++report.copied;
                break;
            case ConsolidateItemStatus::moved:
                ++report.moved;
                break;
            case ConsolidateItemStatus::skipped:
                ++report.skipped;
                break;
            case ConsolidateItemStatus::failed:
                ++report.failed;
                break;
            case ConsolidateItemStatus::canceled:
                ++report.canceled;
                break;
            case ConsolidateItemStatus::pending:
                break;
        }
    }
    state.running = false;
    state.canceled = report.wasCanceled;
    state.currentName.clear();
    notify();
    report.message = RunMessage(report);
    return report;
}

}  // namespace kvr::project
