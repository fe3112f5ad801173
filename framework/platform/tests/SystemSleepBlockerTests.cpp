#include "framework/platform/SystemSleepBlocker.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "framework/platform/tests/FakeBusService.h"
#include "testing/ScopedEnv.h"
#include "testing/SessionBus.h"

namespace {

using kvr::testing::ScopedEnv;

constexpr const char* kLogindXml =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='h' direction='out'/></method>"
    "</interface></node>";

// logind's inhibitor lock is a pipe: the lock holds while any copy of the write end is open.
class FakeLogind {
public:
    explicit FakeLogind(const std::string& address)
        : service_(address, "org.freedesktop.login1", "/org/freedesktop/login1", kLogindXml,
                   [this](GDBusMethodInvocation* invocation, const std::string&, GVariant*) {
                       int ends[2];
                       if (::pipe(ends) != 0) {
                           g_dbus_method_invocation_return_dbus_error(invocation, "org.test.Failed", "pipe");
                           return;
                       }
                       {
                           std::lock_guard lock(mutex_);
                           readEnds_.push_back(ends[0]);
                       }
                       GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes the fd
                       g_dbus_method_invocation_return_value_with_unix_fd_list(invocation,
                                                                               g_variant_new("(h)", 0), fds);
                       g_object_unref(fds);
                   }) {}
    ~FakeLogind() {
        for (int fd : readEnds_) ::close(fd);
    }

    kvr::testing::FakeBusService& service() { return service_; }

    // True once every holder of lock index has closed it.
    bool Released(size_t index) {
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            if (index >= readEnds_.size()) return false;
            fd = readEnds_[index];
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1) return false;
        char c;
        return ::read(fd, &c, 1) == 0;
    }

    std::string Why(size_t index) {
        GVariant* parameters = service_.Parameters(index);
        if (!parameters) return {};
        const gchar *what, *who, *why, *mode;
        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
        std::string result = std::string(what) + "|" + why + "|" + mode;
        g_variant_unref(parameters);
        return result;
    }

private:
    std::mutex mutex_;
    std::vector<int> readEnds_;
    kvr::testing::FakeBusService service_;
};

TEST(SystemSleepBlocker, WithoutASystemBusActivationFailsAndTheBlockerStaysInactive) {
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    vy::platform::SystemSleepBlocker blocker(L"Exporting");
    EXPECT_FALSE(blocker.SetActive(true));
    EXPECT_FALSE(blocker.Active());
    EXPECT_TRUE(blocker.SetActive(false));
    EXPECT_TRUE(blocker.SetReason(L"Rendering"));
    EXPECT_EQ(blocker.Reason(), L"Rendering");
}

TEST(SystemSleepBlocker, AnEmptyReasonMeansTheDefaultOne) {
    vy::platform::SystemSleepBlocker blocker(L"");
    EXPECT_EQ(blocker.Reason(), L"Vyntrel background processing");
    EXPECT_FALSE(blocker.Active());
    EXPECT_TRUE(blocker.SetReason(L""));
    EXPECT_EQ(blocker.Reason(), L"Vyntrel background processing");
}

TEST(SystemSleepBlocker, HoldsOneIdleInhibitorAndClosesItOnRelease) {
    kvr::testing::SessionBus daemon;
    ASSERT_FALSE(daemon.address().empty()) << "dbus-daemon could not be started";
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", daemon.address());
    FakeLogind logind(daemon.address());
    ASSERT_TRUE(logind.service().ready());

    vy::platform::SystemSleepBlocker blocker(L"Exporting");
    ASSERT_TRUE(blocker.SetActive(true));
    EXPECT_TRUE(blocker.SetActive(true));
    EXPECT_TRUE(blocker.Active());
    EXPECT_EQ(logind.service().CallCount(), 1u);
    EXPECT_EQ(logind.Why(0), "idle|Exporting|block");

    // The same reason keeps the same lock.
    EXPECT_TRUE(blocker.SetReason(L"Exporting"));
    EXPECT_EQ(logind.service().CallCount(), 1u);

    // A new reason replaces the lock.
    EXPECT_TRUE(blocker.SetReason(L"Rendering previews"));
    EXPECT_TRUE(blocker.Active());
    EXPECT_TRUE(logind.Released(0));
    ASSERT_EQ(logind.service().CallCount(), 2u);
    EXPECT_EQ(logind.Why(1), "idle|Rendering previews|block");

    EXPECT_TRUE(blocker.SetActive(false));
    EXPECT_FALSE(blocker.Active());
    EXPECT_TRUE(logind.Released(1));
}

TEST(SystemSleepBlocker, DestructionReleasesAHeldLock) {
    kvr::testing::SessionBus daemon;
    ASSERT_FALSE(daemon.address().empty());
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", daemon.address());
    FakeLogind logind(daemon.address());
    ASSERT_TRUE(logind.service().ready());
    {
        vy::platform::SystemSleepBlocker blocker(L"Exporting");
        ASSERT_TRUE(blocker.SetActive(true));
    }
    EXPECT_TRUE(logind.Released(0));
}

TEST(SystemSleepBlocker, AfterARefusalTheSystemIsAskedAgainOnlyForANewReason) {
    kvr::testing::SessionBus daemon;
    ASSERT_FALSE(daemon.address().empty());
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", daemon.address());
    vy::platform::SystemSleepBlocker blocker(L"Exporting");
    // No logind on the bus yet: refused.
    EXPECT_FALSE(blocker.SetActive(true));

    FakeLogind logind(daemon.address());
    ASSERT_TRUE(logind.service().ready());
    // Within the back-off the bus is not asked again.
    EXPECT_FALSE(blocker.SetActive(true));
    EXPECT_EQ(logind.service().CallCount(), 0u);

    EXPECT_TRUE(blocker.SetReason(L"Rendering"));
    EXPECT_TRUE(blocker.SetActive(true));
    EXPECT_EQ(logind.service().CallCount(), 1u);
}

}  // namespace
