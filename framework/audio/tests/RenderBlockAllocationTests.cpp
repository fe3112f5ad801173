#include "framework/audio/AudioRenderCore.h"
#include "framework/audio/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Counts the allocations of the thread that asks, so a test can show that a piece of code allocates
// nothing. Replaces the global allocation functions of this test program.
namespace {

thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void* TryAllocate(std::size_t size) noexcept {
    if (counting) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* Allocate(std::size_t size) {
    if (void* p = TryAllocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every unaligned form, so that each allocation meets the matching release.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return TryAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return TryAllocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

TEST(RenderBlock, AllocatesNothing) {
    vy::audio::AudioRingBuffer ring(4096, 2);
    vy::audio::AudioRenderCore core;
    core.Begin(&ring, 48000, 2);
    std::vector<float> frames(1024 * 2, 0.5f);
    std::vector<float> out(1024 * 2);

    // The counter works: a vector allocates.
    counting = true;
    { std::vector<int> probe(3); }
    counting = false;
    ASSERT_EQ(allocations, 1u);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        ring.Write(frames.data(), static_cast<std::uint64_t>(300 + i));
        core.RenderBlock(out.data(), 512, std::chrono::steady_clock::now());
        core.PlayedFramesAt(std::chrono::steady_clock::now());
        core.TakeLevels();
    }
    counting = false;
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
