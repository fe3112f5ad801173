#include "framework/audio/PulseHub_linux.h"

#include <cstdlib>

namespace vy::audio::detail {

namespace {

std::string ServerAddress() {
    const char* server = std::getenv("PULSE_SERVER");
    return server != nullptr ? server : "";
}

void OnContextState(pa_context*, void*) {
    PulseHub::Signal();
}

}  // namespace

PulseHub& PulseHub::Instance() {
    static PulseHub hub;
    return hub;
}

PulseHub::PulseHub() : loop_(pa_threaded_mainloop_new()) {
    if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseHub::~PulseHub() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    DropContext();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

PulseHub::Lock::Lock() {
    if (pa_threaded_mainloop* loop = Instance().loop_) pa_threaded_mainloop_lock(loop);
}

PulseHub::Lock::~Lock() {
    if (pa_threaded_mainloop* loop = Instance().loop_) pa_threaded_mainloop_unlock(loop);
}

PulseHub::Unlock::Unlock() {
    if (pa_threaded_mainloop* loop = Instance().loop_) pa_threaded_mainloop_unlock(loop);
}

PulseHub::Unlock::~Unlock() {
    if (pa_threaded_mainloop* loop = Instance().loop_) pa_threaded_mainloop_lock(loop);
}

void PulseHub::Signal() {
    pa_threaded_mainloop_signal(Instance().loop_, 0);
}

void PulseHub::Wait() {
    pa_threaded_mainloop_wait(loop_);
}

void PulseHub::DropContext() {
    if (context_ == nullptr) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

pa_context* PulseHub::Context(std::string* why) {
    if (loop_ == nullptr) {
        if (why != nullptr) *why = "the sound server's event loop could not start";
        return nullptr;
    }
    const std::string server = ServerAddress();
    if (context_ != nullptr && (pa_context_get_state(context_) != PA_CONTEXT_READY || server != server_)) {
        DropContext();
    }
    if (context_ != nullptr) return context_;

    server_ = server;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kelvaro");
    if (context_ == nullptr) {
        if (why != nullptr) *why = "the sound server connection could not be created";
        return nullptr;
    }
    pa_context_set_state_callback(context_, OnContextState, nullptr);
    // The server named by PULSE_SERVER, or the user's default; never one started on our behalf.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return context_;
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            Wait();
        }
    }
    if (why != nullptr) *why = pa_strerror(pa_context_errno(context_));
    DropContext();
    return nullptr;
}

bool PulseHub::Await(pa_operation* operation) {
    if (operation == nullptr) return false;
    // Installed while the lock is held, so no change of state can slip past before the wait.
    pa_operation_set_state_callback(
        operation, [](pa_operation*, void*) { Signal(); }, nullptr);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) Wait();
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

}  // namespace vy::audio::detail
