#pragma once

#include "framework/platform/FolderAccess.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

struct FileDialogFilter {
    std::wstring name;
    // File name extensions, each optionally written "*.ext" or ".ext".
    std::vector<std::wstring> patterns;
};

struct SaveFileRequest {
    std::wstring title;
    std::wstring suggestedName;
    // Empty: the system's choice.
    std::filesystem::path folder;
    std::vector<FileDialogFilter> filters;
    // Kept for callers; no panel reads it.
    bool keepExtension = true;
};

struct OpenFileResult {
    std::optional<std::filesystem::path> path;
    std::optional<FolderGrant> grant;
};

struct OpenFilesResult {
    std::vector<std::filesystem::path> paths;
    std::vector<FolderGrant> grants;
};

enum class SaveChangesChoice { Save = 0, DontSave = 1, Cancel = 2 };

// The program's one door to the system's file panels. Main thread only; titles are translated here.
// Asynchronous calls return at once and call back later on the main thread, exactly once; with an
// empty callback they do nothing.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::optional<FolderGrant> SelectFolder(std::wstring_view title, FolderAccessMode mode,
                                                    const std::filesystem::path& folder) = 0;
    virtual void SelectFolderAsync(std::wstring_view title, FolderAccessMode mode,
                                   const std::filesystem::path& folder,
                                   std::function<void(std::optional<FolderGrant>)> callback) = 0;
    virtual std::optional<std::filesystem::path> OpenFile(std::wstring_view title,
                                                          const std::vector<FileDialogFilter>& filters) = 0;
    virtual OpenFileResult OpenFileWithAccess(std::wstring_view title,
                                              const std::vector<FileDialogFilter>& filters);
    virtual std::vector<std::filesystem::path> OpenFiles(std::wstring_view title,
                                                         const std::vector<FileDialogFilter>& filters) = 0;
    virtual OpenFilesResult OpenFilesWithAccess(std::wstring_view title,
                                                const std::vector<FileDialogFilter>& filters);
    virtual std::optional<std::filesystem::path> SaveFile(const SaveFileRequest& request) = 0;
    virtual void SaveFileAsync(const SaveFileRequest& request,
                               std::function<void(std::optional<std::filesystem::path>)> callback) = 0;
    virtual SaveChangesChoice ConfirmSaveChanges(std::wstring_view documentName) = 0;
};

// nativeWindow is the program's main window (may be null); the service does not keep it alive.
std::unique_ptr<DialogService> CreateDialogService(void* nativeWindow);

// The file name extensions the filters allow, without "*" and "." prefixes, each once (ignoring
// case); empty when every file is allowed.
std::vector<std::wstring> FilterExtensions(const std::vector<FileDialogFilter>& filters);
// Whether a file name has one of the extensions, ignoring case.
bool FileNameMatchesExtensions(std::wstring_view fileName, const std::vector<std::wstring>& extensions);

}  // namespace vy::platform
