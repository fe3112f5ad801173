#include "framework/platform/CoalescedWake.h"

#include <mutex>
#include <utility>

namespace vy::platform {

struct CoalescedWake::State {
    std::mutex mutex;
    std::function<bool()> poster;
    bool pending = false;  // delivered or waiting to be, and not yet taken
    bool closed = false;   // the owner is gone
};

CoalescedWake::CoalescedWake() : state_(std::make_shared<State>()) {}

CoalescedWake::~CoalescedWake() {
    std::lock_guard lock(state_->mutex);
    state_->pending = false;
    state_->closed = true;
    state_->poster = nullptr;
}

void CoalescedWake::Connect(std::function<bool()> poster) {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->poster = std::move(poster);
    if (state_->pending && state_->poster && !state_->poster()) state_->pending = false;
}

std::function<void()> CoalescedWake::GuardUiCallback(std::function<void()> callback) const {
    return [weak = std::weak_ptr<State>(state_), callback = std::move(callback)] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            if (state->closed) return;
        }
        callback();
    };
}

void CoalescedWake::Raise() {
    std::lock_guard lock(state_->mutex);
    if (state_->closed || state_->pending) return;
    state_->pending = true;
    // Without a poster the wake waits for Connect to deliver it.
    if (state_->poster && !state_->poster()) state_->pending = false;
}

bool CoalescedWake::TakePending() {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return false;
    return std::exchange(state_->pending, false);
}

}  // namespace vy::platform
