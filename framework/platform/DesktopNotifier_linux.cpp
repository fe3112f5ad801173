#include "framework/platform/DesktopNotifier.h"

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/base/UiText.h"
#include "framework/platform/DbusBus_linux.h"

#include <gio/gio.h>

#include <atomic>

namespace vy::platform {

namespace {

constexpr const char* kNotificationsName = "org.freedesktop.Notifications";
constexpr int kNotifyTimeoutMs = 5000;

}  // namespace

struct DesktopNotifier::State {
    State() : context(g_main_context_new()), cancellable(g_cancellable_new()) {}
    ~State() {
        if (connection != nullptr) g_object_unref(connection);
        g_object_unref(cancellable);
        g_main_context_unref(context);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    GMainContext* context;
    GCancellable* cancellable;
    GDBusConnection* connection = nullptr;
    // -1 no service, 0 not yet known, 1 available.
    std::atomic<int> authorization{0};
    std::atomic<bool> lastDeliveryFailed{false};
    // Replies not yet delivered; each holds a reference to this state.
    int pending = 0;
};

namespace {

struct PendingReply {
    std::shared_ptr<DesktopNotifier::State> state;
};

void OnNotifyReply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* reply = static_cast<PendingReply*>(data);
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    reply->state->lastDeliveryFailed.store(value == nullptr);
    if (value != nullptr) g_variant_unref(value);
    if (error != nullptr) g_error_free(error);
    --reply->state->pending;
    delete reply;
}

void Iterate(GMainContext* context) {
    while (g_main_context_iteration(context, FALSE)) {
    }
}

}  // namespace

DesktopNotifier::DesktopNotifier() : state_(std::make_shared<State>()) {}

DesktopNotifier::~DesktopNotifier() {
    // Cancelled calls still reply, at once; they must run before the state can go.
    g_cancellable_cancel(state_->cancellable);
    while (state_->pending > 0) g_main_context_iteration(state_->context, TRUE);
}

void DesktopNotifier::SetNativeWindow(void*) {}

bool DesktopNotifier::Prepare() {
    if (testHandler_) return true;
    if (state_->connection == nullptr) {
        state_->connection = dbus::OpenBus(G_BUS_TYPE_SESSION);
        if (state_->connection == nullptr) {
            state_->authorization.store(-1);
            return false;
        }
    }
    state_->authorization.store(dbus::NameReachable(state_->connection, kNotificationsName) ? 1 : -1);
    return state_->authorization.load(std::memory_order_acquire) > 0;
}

bool DesktopNotifier::Show(const std::wstring& title, const std::wstring& body) {
    const std::wstring shownTitle = vy::TranslateUiText(title);
    const std::wstring shownBody = vy::TranslateUiText(body);
    if (shownTitle.empty() || shownBody.empty()) return false;
    if (testHandler_) return testHandler_({shownTitle, shownBody});
    if (!Prepare()) return false;

    const std::string appName = vy::ToUtf8(vy::GetAppInfo().displayName);
    GVariant* parameters =
        g_variant_new("(susss@as@a{sv}i)", appName.c_str(), 0u, "", vy::ToUtf8(shownTitle).c_str(),
                      vy::ToUtf8(shownBody).c_str(), g_variant_new_strv(nullptr, 0),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), -1);
    // The reply is dispatched on our private context, which Tick iterates.
    g_main_context_push_thread_default(state_->context);
    ++state_->pending;
    g_dbus_connection_call(state_->connection, kNotificationsName, "/org/freedesktop/Notifications",
                           kNotificationsName, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, state_->cancellable, OnNotifyReply,
                           new PendingReply{state_});
    g_main_context_pop_thread_default(state_->context);
    return !state_->lastDeliveryFailed.exchange(false);
}

void DesktopNotifier::Tick(double) {
    Iterate(state_->context);
}

void DesktopNotifier::Clear() {}

int DesktopNotifier::PendingDeliveriesForTesting() const {
    return state_->pending;
}

void DesktopNotifier::SetDeliveryHandlerForTesting(std::function<bool(const DesktopNotification&)> handler) {
    testHandler_ = std::move(handler);
}

}  // namespace vy::platform
