#include "framework/platform/tests/FakeBusService.h"

#include <chrono>

namespace kvr::testing {

FakeBusService::FakeBusService(const std::string& address, std::string busName, std::string objectPath,
                               const std::string& introspectionXml, Handler handler)
    : busName_(std::move(busName)), objectPath_(std::move(objectPath)), handler_(std::move(handler)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    node_ = g_dbus_node_info_new_for_xml(introspectionXml.c_str(), nullptr);
    if (!node_ || address.empty()) return;

    // Everything the connection dispatches goes to the service thread's context.
    g_main_context_push_thread_default(context_);
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection_) {
        static const GDBusInterfaceVTable vtable = {&FakeBusService::OnMethodCall, nullptr, nullptr, {}};
        const guint registration = g_dbus_connection_register_object(
            connection_, objectPath_.c_str(), node_->interfaces[0], &vtable, this, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", busName_.c_str(), 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        guint32 result = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
        }
        ready_ = registration != 0 && result == 1;
    }
    g_main_context_pop_thread_default(context_);

    thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
}

FakeBusService::~FakeBusService() {
    if (thread_.joinable()) {
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
    }
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    // Let the connection's last callbacks run before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    for (Call& call : calls_) g_variant_unref(call.parameters);
    if (node_) g_dbus_node_info_unref(node_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void FakeBusService::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* method, GVariant* parameters,
                                  GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<FakeBusService*>(self);
    // Recorded before answering, so a caller that has its reply also sees the call.
    {
        std::lock_guard lock(service->mutex_);
        service->calls_.push_back({method, g_variant_ref(parameters)});
    }
    service->changed_.notify_all();
    service->handler_(invocation, method, parameters);
}

bool FakeBusService::WaitForCalls(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return calls_.size() >= count; });
}

size_t FakeBusService::CallCount() {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

GVariant* FakeBusService::Parameters(size_t index) {
    std::lock_guard lock(mutex_);
    return index < calls_.size() ? g_variant_ref(calls_[index].parameters) : nullptr;
}

}  // namespace kvr::testing
