#include "framework/platform/DbusBus_linux.h"

#include <sys/stat.h>
#include <cstdlib>
#include <string>

namespace vy::platform::dbus {
namespace {

constexpr int kBusCallTimeoutMs = 2000;

std::string BusAddress(GBusType type) {
    const char* variable = type == G_BUS_TYPE_SYSTEM ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS";
    if (const char* address = std::getenv(variable); address && *address) return address;
    std::string socket;
    if (type == G_BUS_TYPE_SYSTEM) {
        socket = "/run/dbus/system_bus_socket";
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        socket = std::string(runtime) + "/bus";
    }
    struct stat info {};
    if (socket.empty() || ::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    return "unix:path=" + socket;
}

bool CallBool(GDBusConnection* connection, const char* method, GVariant* parameters) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        parameters, G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr);
    if (!reply) return false;
    gboolean answer = FALSE;
    g_variant_get(reply, "(b)", &answer);
    g_variant_unref(reply);
    return answer;
}

}  // namespace

GDBusConnection* OpenBus(GBusType type) {
    const std::string address = BusAddress(type);
    if (address.empty()) return nullptr;
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

bool NameReachable(GDBusConnection* connection, const char* name) {
    if (CallBool(connection, "NameHasOwner", g_variant_new("(s)", name))) return true;
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                  kBusCallTimeoutMs, nullptr, nullptr);
    if (!reply) return false;
    bool found = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const char* each = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &each)) found = g_strcmp0(each, name) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

}  // namespace vy::platform::dbus
