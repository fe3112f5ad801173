#pragma once

#include <pulse/pulseaudio.h>

#include <string>

namespace vy::audio::detail {

// The process's one connection to the sound server: a threaded main loop and a context, made on first
// use and made again when the server went away or its address changed. Every listing and every device
// works through it; its callbacks run on the loop's thread with the loop locked.
class PulseHub {
public:
    static PulseHub& Instance();

    // Holds the loop's lock for a scope. Never nested: a wait inside releases only one level, and the
    // loop thread would then never get the lock.
    class Lock {
    public:
        Lock();
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };
    // Releases the held lock for a scope, so that a function that locks for itself can be called.
    class Unlock {
    public:
        Unlock();
        ~Unlock();
        Unlock(const Unlock&) = delete;
        Unlock& operator=(const Unlock&) = delete;
    };

    pa_threaded_mainloop* Loop() const { return loop_; }
    // With the lock held: the ready context, connecting first when needed; null with a sentence about
    // why (the server's own description) when there is no server to talk to.
    pa_context* Context(std::string* why);
    // With the lock held: waits until the operation has finished or was cancelled, then releases it.
    // False when it did not finish.
    bool Await(pa_operation* operation);
    // With the lock held: waits for the next signal of the loop.
    void Wait();
    // A callback's way to wake the waiters.
    static void Signal();

private:
    PulseHub();
    ~PulseHub();
    void DropContext();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::string server_;
};

}  // namespace vy::audio::detail
