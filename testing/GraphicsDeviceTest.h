#pragma once

#include <memory>

#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"

namespace kvr::testing {

// Base of tests that work through the shared graphics device on the test process's Vulkan context.
class GraphicsDeviceTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped()) return;
        device_ = vy::ui::GraphicsDevice::CreateDefault(true, false, 0, {});
        ASSERT_TRUE(device_);
    }
    std::shared_ptr<vy::ui::GraphicsDevice> device_;
};

}  // namespace kvr::testing
