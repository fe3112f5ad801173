#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"

namespace kvr::testing {

// A GPU test with the shared graphics device of media work, made on the test process's context.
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
