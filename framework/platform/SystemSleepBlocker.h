#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vy::platform {

// Keeps the machine (never the display) from idle sleep while long work runs. Owned and used by
// one thread.
class SystemSleepBlocker {
public:
    explicit SystemSleepBlocker(std::wstring reason = {});
    ~SystemSleepBlocker();
    SystemSleepBlocker(const SystemSleepBlocker&) = delete;
    SystemSleepBlocker& operator=(const SystemSleepBlocker&) = delete;

    bool SetActive(bool on);
    bool SetReason(std::wstring reason);

    bool Active() const { return active_; }
    const std::wstring& Reason() const { return reason_; }

private:
    bool Acquire();
    bool Release();

    std::wstring reason_;
    // The inhibitor lock the system handed out; closing it lets the machine sleep again.
    int assertionFd_ = -1;
    bool active_ = false;
    // Callers set the state every tick; after a refusal the system is not asked again for a while.
    std::optional<std::chrono::steady_clock::time_point> lastFailure_;
};

}  // namespace vy::platform
