#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vy::platform {

struct DesktopNotification {
    // Already translated.
    std::wstring title;
    std::wstring body;
};

// Notifications in the desktop's notification centre. Replies arrive on a private context that Tick
// drives, so nothing here ever waits for the notification service.
class DesktopNotifier {
public:
    struct State;

    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void SetNativeWindow(void* nativeWindow);
    // True while notifications can be shown: a session bus exists and a notification service runs.
    bool Prepare();
    // False for an empty title or body, when Prepare fails, or when an earlier delivery failed since
    // the last call; the outcome of this delivery is seen by the next call.
    bool Show(const std::wstring& title, const std::wstring& body);
    // Called every frame: takes the replies of the notification service.
    void Tick(double time);
    void Clear();
    // Replaces delivery while set; an empty handler removes it.
    void SetDeliveryHandlerForTesting(std::function<bool(const DesktopNotification&)> handler);
    // Deliveries whose reply Tick has not taken yet.
    int PendingDeliveriesForTesting() const;

private:
    std::shared_ptr<State> state_;
    std::function<bool(const DesktopNotification&)> testHandler_;
};

}  // namespace vy::platform
