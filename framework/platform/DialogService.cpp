#include "framework/platform/DialogService.h"

#include "framework/base/Text.h"

#include <algorithm>

namespace vy::platform {

OpenFileResult DialogService::OpenFileWithAccess(std::wstring_view title,
                                                 const std::vector<FileDialogFilter>& filters) {
    OpenFileResult result;
    result.path = OpenFile(title, filters);
    if (result.path) result.grant = CreateFolderGrant(*result.path, FolderAccessMode::ReadOnly);
    return result;
}

OpenFilesResult DialogService::OpenFilesWithAccess(std::wstring_view title,
                                                   const std::vector<FileDialogFilter>& filters) {
    OpenFilesResult result;
    result.paths = OpenFiles(title, filters);
    for (const auto& path : result.paths) {
        if (auto grant = CreateFolderGrant(path, FolderAccessMode::ReadOnly))
            result.grants.push_back(std::move(*grant));
    }
    return result;
}

std::vector<std::wstring> FilterExtensions(const std::vector<FileDialogFilter>& filters) {
    std::vector<std::wstring> extensions;
    for (const FileDialogFilter& filter : filters) {
        for (const std::wstring& pattern : filter.patterns) {
            std::wstring_view rest(pattern);
            while (!rest.empty() && (rest.front() == L'.' || rest.front() == L'*')) rest.remove_prefix(1);
            if (rest.empty()) continue;
            std::wstring extension = vy::ToLower(std::wstring(rest));
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
                extensions.push_back(std::move(extension));
            }
        }
    }
    return extensions;
}

bool FileNameMatchesExtensions(std::wstring_view fileName, const std::vector<std::wstring>& extensions) {
    const std::wstring name = vy::ToLower(std::wstring(fileName));
    return std::any_of(extensions.begin(), extensions.end(), [&](const std::wstring& extension) {
        return name.size() > extension.size() + 1 && name.ends_with(extension) &&
               name[name.size() - extension.size() - 1] == L'.';
    });
}

}  // namespace vy::platform
