#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvr::testing {

// One D-Bus object served on its own thread with its own main context, standing in for a
// desktop service on a private bus. The handler runs on the service thread and must answer the
// invocation.
class FakeBusService {
public:
    struct Call {
        std::string method;
        GVariant* parameters = nullptr;  // owned
    };
    using Handler =
        std::function<void(GDBusMethodInvocation*, const std::string& method, GVariant* parameters)>;

    FakeBusService(const std::string& address, std::string busName, std::string objectPath,
                   const std::string& introspectionXml, Handler handler);
    ~FakeBusService();
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;

    // The name is owned and the object registered.
    bool ready() const { return ready_; }
    // Waits until at least count calls arrived; true when they did.
    bool WaitForCalls(size_t count);
    size_t CallCount();
    // A new reference to the parameters of call index; the caller unrefs it.
    GVariant* Parameters(size_t index);

private:
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    std::string busName_;
    std::string objectPath_;
    Handler handler_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    bool ready_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    std::thread thread_;
};

}  // namespace kvr::testing
