#include "framework/platform/DesktopShell.h"

#include <gio/gio.h>
#include <glib.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/DbusBus_linux.h"
#include "framework/platform/SystemLanguage.h"

namespace vy::platform {
namespace {

std::mutex gExecutableMutex;
std::filesystem::path gExecutableOverride;

// argv is passed as is, never through a shell. Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice,
// so the program is adopted by init and nothing here waits for it or leaves a zombie.
bool SpawnDetached(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const GSpawnFlags flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL);
    return g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, nullptr);
}

std::string FileUri(const std::filesystem::path& path) {
    if (path.empty()) return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return {};
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
    if (!uri) return {};
    std::string result = uri;
    g_free(uri);
    return result;
}

std::filesystem::path InstanceExecutable() {
    {
        std::lock_guard lock(gExecutableMutex);
        if (!gExecutableOverride.empty()) return gExecutableOverride;
    }
    std::error_code ec;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : executable;
}

std::string RecentApplicationName() {
    return vy::ToUtf8(vy::GetAppInfo().displayName);
}

// The desktop's shared recent list, the file every GTK program reads and writes. It is used
// directly so that noting a document needs neither a display nor a running main loop.
std::string RecentListPath() {
    gchar* path = g_build_filename(g_get_user_data_dir(), "recently-used.xbel", nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

GBookmarkFile* LoadRecentList() {
    GBookmarkFile* list = g_bookmark_file_new();
    // A missing or damaged list starts empty, as it does for GTK.
    if (!g_bookmark_file_load_from_file(list, RecentListPath().c_str(), nullptr)) {
        g_bookmark_file_free(list);
        list = g_bookmark_file_new();
    }
    return list;
}

void SaveRecentList(GBookmarkFile* list) {
    const std::string path = RecentListPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written to a temporary name and renamed, so readers never see half a list.
    g_bookmark_file_to_file(list, path.c_str(), nullptr);
}

}  // namespace

bool OpenUrl(std::wstring_view url) {
    const std::string text = vy::ToUtf8(url);
    // Only absolute addresses with a scheme, written in the characters an address may hold.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr;
    });
    if (text.empty() || !plain || !g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
    return SpawnDetached({"xdg-open", text});
}

bool OpenFile(const std::filesystem::path& path) {
    const std::string uri = FileUri(path);
    return !uri.empty() && SpawnDetached({"xdg-open", uri});
}

bool OpenFolder(const std::filesystem::path& path) {
    return OpenFile(path);
}

bool RevealFile(const std::filesystem::path& path) {
    const std::string uri = FileUri(path);
    if (uri.empty()) return false;
    GDBusConnection* bus = dbus::OpenBus(G_BUS_TYPE_SESSION);
    if (!bus) return false;
    constexpr const char* kFileManager = "org.freedesktop.FileManager1";
    bool handed = dbus::NameReachable(bus, kFileManager);
    if (handed) {
        // The file manager answers only after its window is up; nothing here waits for that.
        GDBusMessage* message = g_dbus_message_new_method_call(kFileManager, "/org/freedesktop/FileManager1",
                                                               kFileManager, "ShowItems");
        const char* uris[] = {uri.c_str(), nullptr};
        g_dbus_message_set_body(message, g_variant_new("(^ass)", uris, ""));
        g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
        handed =
            g_dbus_connection_send_message(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr) &&
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(message);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return handed;
}

const wchar_t* FileManagerName() {
    return L"File Manager";
}

void SetInstanceExecutableForTesting(std::filesystem::path executable) {
    std::lock_guard lock(gExecutableMutex);
    gExecutableOverride = std::move(executable);
}

bool LaunchAnotherInstance(const std::vector<std::filesystem::path>& paths) {
    const std::filesystem::path executable = InstanceExecutable();
    if (executable.empty()) return false;
    std::vector<std::string> arguments{executable.string()};
    std::vector<std::string> documents;
    for (const std::filesystem::path& path : paths) {
        if (path.empty()) continue;
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        if (!ec) documents.push_back(absolute.string());
    }
    if (!documents.empty()) {
        // Documents follow the end of the switches, so a file named like a switch stays a file.
        arguments.push_back("--");
        arguments.insert(arguments.end(), documents.begin(), documents.end());
    }
    return SpawnDetached(arguments);
}

void NoteRecentDocument(const std::filesystem::path& path) {
    if (path.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(path, ec)) || ec) return;
    const std::string uri = FileUri(path);
    if (uri.empty()) return;
    gchar* contentType = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    gchar* mimeType = contentType ? g_content_type_get_mime_type(contentType) : nullptr;
    const std::string application = RecentApplicationName();
    const std::filesystem::path executable = InstanceExecutable();
    gchar* quoted = g_shell_quote(executable.empty() ? application.c_str() : executable.c_str());
    const std::string exec = std::string(quoted) + " %u";
    g_free(quoted);

    GBookmarkFile* list = LoadRecentList();
    g_bookmark_file_set_mime_type(list, uri.c_str(), mimeType ? mimeType : "application/octet-stream");
    g_bookmark_file_add_application(list, uri.c_str(), application.c_str(), exec.c_str());
    SaveRecentList(list);
    g_bookmark_file_free(list);
    g_free(mimeType);
    g_free(contentType);
}

void ClearRecentDocuments() {
    // The list is shared by every program of the desktop, so only our own entries go.
    const std::string application = RecentApplicationName();
    GBookmarkFile* list = LoadRecentList();
    bool changed = false;
    gchar** uris = g_bookmark_file_get_uris(list, nullptr);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        if (!g_bookmark_file_has_application(list, *uri, application.c_str(), nullptr)) continue;
        g_bookmark_file_remove_application(list, *uri, application.c_str(), nullptr);
        gsize remaining = 0;
        g_strfreev(g_bookmark_file_get_applications(list, *uri, &remaining, nullptr));
        if (remaining == 0) g_bookmark_file_remove_item(list, *uri, nullptr);
        changed = true;
    }
    g_strfreev(uris);
    if (changed) SaveRecentList(list);
    g_bookmark_file_free(list);
}

std::wstring LocaleDisplayName(std::wstring_view code) {
    if (code.empty()) return {};
    const std::string locale = vy::ToUtf8(code);
    std::string userLocale = vy::ToUtf8(SystemLocaleCode());
    if (userLocale.empty()) userLocale = "en";

    UErrorCode status = U_ZERO_ERROR;
    char language[ULOC_LANG_CAPACITY] = {};
    uloc_getLanguage(locale.c_str(), language, ULOC_LANG_CAPACITY, &status);
    if (U_FAILURE(status) || language[0] == '\0') return std::wstring(code);

    // ICU echoes a language it has no name for; that is the case of a code the system cannot name.
    UChar languageName[128] = {};
    status = U_ZERO_ERROR;
    const int32_t languageLength = uloc_getDisplayLanguage(locale.c_str(), userLocale.c_str(), languageName,
                                                           std::size(languageName), &status);
    if (U_FAILURE(status) || languageLength <= 0 ||
        vy::FromUtf16(std::u16string_view(languageName, static_cast<size_t>(languageLength))) ==
            vy::ToWide(language)) {
        return std::wstring(code);
    }
    UChar name[256] = {};
    status = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayName(locale.c_str(), userLocale.c_str(), name, std::size(name), &status);
    if (U_FAILURE(status) || length <= 0 || length > static_cast<int32_t>(std::size(name))) {
        return std::wstring(code);
    }
    return vy::FromUtf16(std::u16string_view(name, static_cast<size_t>(length)));
}

}  // namespace vy::platform
