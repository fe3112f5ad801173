#pragma once

#include <sys/types.h>
#include <string>

namespace kvr::testing {

// A private message bus (dbus-daemon with the session configuration) for tests of D-Bus clients.
// address() is empty when the daemon could not be started.
class DbusDaemon {
public:
    DbusDaemon();
    ~DbusDaemon();
    DbusDaemon(const DbusDaemon&) = delete;
    DbusDaemon& operator=(const DbusDaemon&) = delete;

    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace kvr::testing
