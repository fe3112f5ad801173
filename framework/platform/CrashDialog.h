#pragma once

#include <filesystem>
#include <string>

namespace vy::platform::crash {

// Every text the crash dialog shows, complete before any window exists.
struct DialogContent {
    std::wstring productName;
    std::wstring headline;
    std::wstring message;
    std::wstring reportText;
    std::filesystem::path reportPath;
    std::wstring copyDetailsLabel;
    std::wstring copiedLabel;
    std::wstring copyLogsLabel;
    std::wstring copyLogsFailedText;
    std::wstring openFolderLabel;
    std::wstring helpLabel;
    std::wstring helpUrl;
    std::wstring closeLabel;
    std::wstring saveLogsLabel;
    std::wstring savedLabel;
    std::wstring saveDialogTitle;
    std::wstring zipFilterName;
    // Its placeholder is filled with the chosen path when used.
    std::wstring saveFailedText;
};

DialogContent MakeDialogContent(const std::wstring& reportText, const std::filesystem::path& reportPath);

// Shows the dialog on the main thread and returns when it has closed; from another thread it waits
// at most 120 seconds for the main thread to do so.
void PlatformShowCrashDialog(const DialogContent& content);

// Asks where to save the crash logs and writes the archive there; false without an error text when
// the user cancels.
bool SaveCrashArchive(void* ownerWindow, const DialogContent& content, std::filesystem::path* outPath,
                      std::wstring* outError);
// Writes the archive beside the report (or in the temporary folder when the report has no folder).
bool StageCrashLogsArchive(const DialogContent& content, std::filesystem::path* outPath,
                           std::wstring* outError);
// Stages the archive and puts it on the clipboard, with the report as the text beside it.
bool CopyCrashLogs(const DialogContent& content, std::filesystem::path* outPath, std::wstring* outError);
// The last resort for the clipboard; this system has none.
bool PlatformOfferCrashLogsClipboard(const std::filesystem::path& stagedArchive,
                                     const std::wstring& reportText);

}  // namespace vy::platform::crash
