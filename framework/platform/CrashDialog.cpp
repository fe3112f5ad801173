#include "framework/platform/CrashDialog.h"

#include "framework/base/AppInfo.h"
#include "framework/base/UiText.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/CrashArchives.h"
#include "framework/platform/CrashReporting.h"
#include "framework/platform/DialogService.h"

#include <system_error>

namespace vy::platform::crash {
namespace fs = std::filesystem;

DialogContent MakeDialogContent(const std::wstring& reportText, const fs::path& reportPath) {
    const CrashReportingConfig& config = CrashReportingConfiguration();
    DialogContent content;
    content.productName = config.productName.empty() ? vy::GetAppInfo().displayName : config.productName;
    content.headline =
        vy::FormatUiText(L"{0} has stopped because of an unexpected error.", {content.productName});
    content.message = vy::TranslateUiText(
        L"A crash report was saved. Copy the details below and share them when you ask for help.");
    content.reportText = reportText;
    content.reportPath = reportPath;
    content.copyDetailsLabel = vy::TranslateUiText(L"Copy Details");
    content.copiedLabel = vy::TranslateUiText(L"Copied");
    content.copyLogsLabel = vy::TranslateUiText(L"Copy Crash Logs");
    content.copyLogsFailedText = vy::TranslateUiText(L"The crash logs could not be copied.");
    content.openFolderLabel = vy::TranslateUiText(L"Open Report Folder");
    content.helpLabel = vy::TranslateUiText(L"Join the Discord");
    content.helpUrl = config.helpUrl;
    content.closeLabel = vy::TranslateUiText(L"Close");
    content.saveLogsLabel = vy::TranslateUiText(L"Save Crash Logs...");
    content.savedLabel = vy::TranslateUiText(L"Saved");
    content.saveDialogTitle = vy::TranslateUiText(L"Save Crash Logs");
    content.zipFilterName = vy::TranslateUiText(L"Zip archive");
    content.saveFailedText = vy::TranslateUiText(L"The crash logs could not be saved to {0}.");
    return content;
}

bool SaveCrashArchive(void* ownerWindow, const DialogContent& content, fs::path* outPath,
                      std::wstring* outError) {
    if (outPath) outPath->clear();
    SaveFileRequest request;
    request.title = content.saveDialogTitle;
    request.suggestedName = CrashArchiveFileName(content.reportPath);
    request.filters = {{content.zipFilterName, {L"zip"}}};
    std::unique_ptr<DialogService> service = CreateDialogService(ownerWindow);
    if (!service) {
        if (outError) *outError = L"no save panel is available";
        return false;
    }
    std::optional<fs::path> chosen = service->SaveFile(request);
    if (!chosen) return false;
    if (!chosen->has_extension()) *chosen += ".zip";
    if (outPath) *outPath = *chosen;
    return WriteCrashArchive(*chosen, content.reportPath, outError);
}

bool StageCrashLogsArchive(const DialogContent& content, fs::path* outPath, std::wstring* outError) {
    if (outPath) outPath->clear();
    fs::path folder = content.reportPath.parent_path();
    if (folder.empty()) {
        std::error_code ec;
        folder = fs::temp_directory_path(ec);
        if (ec || folder.empty()) {
            if (outError) *outError = L"no directory is available for the crash logs";
            return false;
        }
    }
    const fs::path archive = folder / CrashArchiveFileName(content.reportPath);
    if (outPath) *outPath = archive;
    return WriteCrashArchive(archive, content.reportPath, outError);
}

bool CopyCrashLogs(const DialogContent& content, fs::path* outPath, std::wstring* outError) {
    fs::path staged;
    const bool ok = StageCrashLogsArchive(content, &staged, outError);
    if (outPath) *outPath = staged;
    if (!ok) return false;
    if (WriteClipboardFiles({staged}, content.reportText)) return true;
    if (PlatformOfferCrashLogsClipboard(staged, content.reportText)) return true;
    if (WriteClipboardText(content.reportText)) return true;
    if (outError) *outError = L"the clipboard could not be written";
    return false;
}

}  // namespace vy::platform::crash
