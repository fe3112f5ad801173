#include "framework/platform/SystemSleepBlocker.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/DbusBus_linux.h"

namespace vy::platform {
namespace {

constexpr const wchar_t* kDefaultReason = L"Vyntrel background processing";
constexpr auto kRetryAfterFailure = std::chrono::seconds(30);
constexpr int kInhibitTimeoutMs = 5000;

// Asks logind for an "idle" inhibitor: the machine stays awake, the screen may still blank.
int InhibitIdle(const std::string& why) {
    GDBusConnection* bus = dbus::OpenBus(G_BUS_TYPE_SYSTEM);
    if (!bus) return -1;
    const std::string who = vy::ToUtf8(vy::GetAppInfo().displayName);
    GUnixFDList* fds = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", "idle", who.c_str(), why.c_str(), "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kInhibitTimeoutMs, nullptr, &fds, nullptr, nullptr);
    int fd = -1;
    if (reply && fds) {
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        fd = g_unix_fd_list_get(fds, index, nullptr);
    }
    if (fds) g_object_unref(fds);
    if (reply) g_variant_unref(reply);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return fd;
}

}  // namespace

SystemSleepBlocker::SystemSleepBlocker(std::wstring reason)
    : reason_(reason.empty() ? std::wstring(kDefaultReason) : std::move(reason)) {}

SystemSleepBlocker::~SystemSleepBlocker() {
    if (active_ && assertionFd_ >= 0) Release();
}

bool SystemSleepBlocker::Acquire() {
    if (lastFailure_ && std::chrono::steady_clock::now() - *lastFailure_ < kRetryAfterFailure) return false;
    const int fd = InhibitIdle(vy::ToUtf8(reason_));
    if (fd < 0) {
        lastFailure_ = std::chrono::steady_clock::now();
        return false;
    }
    lastFailure_.reset();
    assertionFd_ = fd;
    active_ = true;
    return true;
}

bool SystemSleepBlocker::Release() {
    const bool released = ::close(assertionFd_) == 0;
    assertionFd_ = -1;
    active_ = false;
    return released;
}

bool SystemSleepBlocker::SetActive(bool on) {
    if (on == active_) return true;
    if (on) return Acquire();
    if (assertionFd_ >= 0) return Release();
    active_ = false;
    return true;
}

bool SystemSleepBlocker::SetReason(std::wstring reason) {
    if (reason.empty() || reason == reason_) return true;
    reason_ = std::move(reason);
    // A new reason is worth asking again at once.
    lastFailure_.reset();
    if (!active_) return true;
    if (!Release()) return false;
    return Acquire();
}

}  // namespace vy::platform
