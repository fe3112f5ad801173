#pragma once

#include <gio/gio.h>

namespace vy::platform::dbus {

// A private connection to the session or system bus, or null when there is none. Addresses
// come from DBUS_SESSION_BUS_ADDRESS / DBUS_SYSTEM_BUS_ADDRESS and the standard sockets; no
// bus is ever autolaunched. The caller owns the reference.
GDBusConnection* OpenBus(GBusType type);

// True when the name has an owner or the bus can start one.
bool NameReachable(GDBusConnection* connection, const char* name);

}  // namespace vy::platform::dbus
