#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/gpu/Context.h"

namespace kvr::testing {

// Warnings and errors the validation layer reported in this process.
class GpuValidationLog {
public:
    static GpuValidationLog& Get() {
        static GpuValidationLog log;
        return log;
    }
    void Add(std::string_view message) {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(message);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(messages_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// The one Vulkan context of a test process, under the validation layer with synchronisation checks. The
// shared-context options are set first, so devices made through the factories share it. Null (with the
// reason) when the machine has no usable Vulkan device.
inline std::shared_ptr<vy::gpu::vk::Context> SharedGpuContext(std::string* why) {
    static std::string reason;
    static std::shared_ptr<vy::gpu::vk::Context> context = [] {
        // Parallel ctest runs share the machine; lavapipe otherwise starts a thread per core.
        ::setenv("LP_NUM_THREADS", "4", 0);
        vy::gpu::vk::ContextOptions options;
        options.validation = true;
        options.onValidationMessage = [](std::string_view m) { GpuValidationLog::Get().Add(m); };
        vy::gpu::vk::SetSharedContextOptionsForTesting(options);
        auto made = vy::gpu::vk::AcquireSharedContext(0, &reason);
        // Keeps the driver and the layer mapped until exit, so the leak checker can name them (they
        // are unloaded with the instance otherwise, and their leaks cannot be told apart from ours).
        for (const char* library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
            ::dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return made;
    }();
    if (!context && why) *why = reason;
    return context;
}

// Base of GPU tests: skips without a Vulkan device and fails on any validation message.
class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        context_ = SharedGpuContext(&why);
        if (!context_) GTEST_SKIP() << "No Vulkan device: " << why;
        GpuValidationLog::Get().Take();
    }
    void TearDown() override {
        // Nothing may still be running on the GPU when the process exits and unloads the driver.
        if (context_) context_->WaitIdle();
        for (const std::string& message : GpuValidationLog::Get().Take()) ADD_FAILURE() << message;
    }
    std::shared_ptr<vy::gpu::vk::Context> context_;
};

}  // namespace kvr::testing
