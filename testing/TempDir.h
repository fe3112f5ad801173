#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvr::testing {

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for fixtures; they fail the current test on error. Writing creates missing
// parent folders.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes a script or program file with mode 0755.
void WriteExecutableFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kvr::testing
