#include "framework/platform/NativeDialogNotice.h"

#include "framework/base/Text.h"
#include "framework/base/UiText.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/FileFacts.h"
#include "framework/platform/Json.h"

#include <system_error>

#include <unistd.h>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

unsigned long long OwnProcessId() {
    return static_cast<unsigned long long>(::getpid());
}

}  // namespace

// Every failure is silent: the dialog shows all the same, only without the notice.
NativeDialogPublication::NativeDialogPublication(std::wstring_view text) {
    const auto paths = ResolveAppPaths();
    if (!paths) return;
    const fs::path file = paths->dataDirectory / "native-dialog.json";
    Json notice = Json::MakeObject();
    notice.Set("process_id", OwnProcessId());
    notice.Set("title", vy::ToUtf8(vy::TranslateUiText(text)));
    if (!Json::WriteFile(file, notice, 2)) return;
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) {
        RemoveFile(file);
        return;
    }
    path_ = file;
}

NativeDialogPublication::~NativeDialogPublication() {
    if (path_.empty()) return;
    Json notice;
    if (!Json::ReadFile(path_, &notice)) return;
    // A newer notice of another process owns the file now.
    if (notice["process_id"].AsUint(0) != OwnProcessId()) return;
    std::error_code ec;
    fs::remove(path_, ec);
}

}  // namespace vy::platform
