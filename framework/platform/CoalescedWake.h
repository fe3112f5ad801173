#pragma once

#include <functional>
#include <memory>

namespace vy::platform {

// How background threads wake the interface thread: at most one wake is outstanding at a time,
// and a wake delivered after the owner is gone does nothing.
class CoalescedWake {
public:
    CoalescedWake();
    // Closes the wake: callbacks guarded earlier never run again.
    ~CoalescedWake();
    CoalescedWake(const CoalescedWake&) = delete;
    CoalescedWake& operator=(const CoalescedWake&) = delete;

    // Installs the poster that delivers a wake to the interface thread and reports whether it did.
    // It is called with the wake's lock held, so it must not call back into the wake. A wake
    // already waiting is delivered at once.
    void Connect(std::function<bool()> poster);

    // Wraps callback so that it runs only while this wake is open; the wrapper may outlive it.
    std::function<void()> GuardUiCallback(std::function<void()> callback) const;

    // From any thread: posts a wake unless one is already outstanding.
    void Raise();

    // On the interface thread, when a posted wake arrives: whether one was outstanding. Clears it,
    // so the next Raise posts again.
    bool TakePending();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vy::platform
