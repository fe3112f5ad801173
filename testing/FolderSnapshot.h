#pragma once

#include "testing/TempDir.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace kvr::testing {

// Names of everything directly in a folder.
inline std::set<std::string> FolderEntryNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Every entry of a folder of plain files, by name, with its bytes.
inline std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
    return files;
}

}  // namespace kvr::testing
