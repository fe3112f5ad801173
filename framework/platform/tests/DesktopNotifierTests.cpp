#include "framework/platform/DesktopNotifier.h"

#include <gtest/gtest.h>

#include <atomic>

#include "framework/base/AppInfo.h"
#include "framework/platform/tests/FakeBusService.h"
#include "testing/ScopedEnv.h"
#include "testing/SessionBus.h"
#include "testing/ThreadSync.h"

namespace {

using kvr::testing::ScopedEnv;
using vy::platform::DesktopNotification;
using vy::platform::DesktopNotifier;

constexpr const char* kNotificationsXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "</interface></node>";

class FakeNotifications {
public:
    explicit FakeNotifications(const std::string& address)
        : service_(
              address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", kNotificationsXml,
              [this](GDBusMethodInvocation* invocation, const std::string&, GVariant*) {
                  if (fail_.load()) {
                      g_dbus_method_invocation_return_dbus_error(invocation, "org.test.Refused", "refused");
                  } else {
                      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
                  }
              }) {}

    kvr::testing::FakeBusService& service() { return service_; }
    void SetFailing(bool fail) { fail_.store(fail); }

private:
    std::atomic<bool> fail_{false};
    kvr::testing::FakeBusService service_;
};

// Drives the notifier's replies until the predicate holds.
bool TickUntil(DesktopNotifier& notifier, const std::function<bool()>& done) {
    return kvr::testing::WaitUntil([&] {
        notifier.Tick(0);
        return done();
    });
}

TEST(DesktopNotifier, WithoutASessionBusNothingIsShown) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session_bus_socket");
    DesktopNotifier notifier;
    EXPECT_FALSE(notifier.Prepare());
    EXPECT_FALSE(notifier.Show(L"Export finished", L"clip.mp4"));
    notifier.Tick(0);
}

TEST(DesktopNotifier, WithoutANotificationServiceNothingIsShown) {
    kvr::testing::SessionBus bus;
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon could not be started";
    DesktopNotifier notifier;
    EXPECT_FALSE(notifier.Prepare());
    EXPECT_FALSE(notifier.Show(L"Export finished", L"clip.mp4"));
}

TEST(DesktopNotifier, ShowSendsTitleAndBodyToTheNotificationService) {
    kvr::testing::SessionBus bus;
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon could not be started";
    FakeNotifications service(bus.address());
    ASSERT_TRUE(service.service().ready());
    vy::AppInfo info;
    info.displayName = L"Kelvaro";
    vy::SetAppInfo(info);

    DesktopNotifier notifier;
    EXPECT_TRUE(notifier.Prepare());
    EXPECT_TRUE(notifier.Show(L"Export finished", L"clip \u00e9.mp4"));
    ASSERT_TRUE(service.service().WaitForCalls(1));
    GVariant* parameters = service.service().Parameters(0);
    const gchar *app, *icon, *summary, *body;
    guint32 replaces = 1;
    gint32 timeout = 0;
    GVariant* actions = nullptr;
    GVariant* hints = nullptr;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                  &hints, &timeout);
    EXPECT_STREQ(app, "Kelvaro");
    EXPECT_EQ(replaces, 0u);
    EXPECT_STREQ(summary, "Export finished");
    EXPECT_STREQ(body, "clip \xc3\xa9.mp4");
    EXPECT_EQ(g_variant_n_children(actions), 0u);
    EXPECT_EQ(timeout, -1);
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_variant_unref(parameters);
}

TEST(DesktopNotifier, AFailedDeliveryMakesTheNextShowFalse) {
    kvr::testing::SessionBus bus;
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon could not be started";
    FakeNotifications service(bus.address());
    ASSERT_TRUE(service.service().ready());
    service.SetFailing(true);

    DesktopNotifier notifier;
    auto replied = [&] { return notifier.PendingDeliveriesForTesting() == 0; };
    EXPECT_TRUE(notifier.Show(L"One", L"first"));
    ASSERT_TRUE(TickUntil(notifier, replied));
    service.SetFailing(false);
    // The refusal of the first delivery is reported by the next call, whose own delivery succeeds.
    EXPECT_FALSE(notifier.Show(L"Two", L"second"));
    ASSERT_TRUE(TickUntil(notifier, replied));
    EXPECT_TRUE(notifier.Show(L"Three", L"third"));
    ASSERT_TRUE(service.service().WaitForCalls(3));
}

TEST(DesktopNotifier, EmptyTextsAreRefusedAndTheTestingHandlerReplacesDelivery) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session_bus_socket");
    DesktopNotifier notifier;
    std::vector<std::wstring> seen;
    bool answer = false;
    notifier.SetDeliveryHandlerForTesting([&](const DesktopNotification& n) {
        seen.push_back(n.title + L"|" + n.body);
        return answer;
    });
    EXPECT_TRUE(notifier.Prepare());
    EXPECT_FALSE(notifier.Show(L"Title", L""));
    EXPECT_FALSE(notifier.Show(L"", L"Body"));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(notifier.Show(L"Title", L"Body"));
    answer = true;
    EXPECT_TRUE(notifier.Show(L"Title", L"Body"));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Title|Body", L"Title|Body"}));
    notifier.SetDeliveryHandlerForTesting({});
    EXPECT_FALSE(notifier.Prepare());
}

}  // namespace
