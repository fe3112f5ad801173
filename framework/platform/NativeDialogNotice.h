#pragma once

#include <filesystem>
#include <string_view>

namespace vy::platform {

// Announces, in native-dialog.json in the data folder, that this process shows a modal native dialog,
// so that automation clients can say why the editor does not answer. Withdrawn on destruction.
class NativeDialogPublication {
public:
    explicit NativeDialogPublication(std::wstring_view text);
    ~NativeDialogPublication();
    NativeDialogPublication(const NativeDialogPublication&) = delete;
    NativeDialogPublication& operator=(const NativeDialogPublication&) = delete;

    // Empty when nothing was published.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vy::platform
