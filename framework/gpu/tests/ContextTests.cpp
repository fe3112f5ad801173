#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <string>
#include <vector>

#include "framework/gpu/Context.h"
#include "testing/GpuContext.h"

namespace vy::gpu::vk {
namespace {

class ContextTest : public kvr::testing::GpuTest {};

bool Offered(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> all(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, all.data());
    for (const auto& e : all) {
        if (std::string(e.extensionName) == name) return true;
    }
    return false;
}

TEST_F(ContextTest, SurfaceExtensionsAreOnWheneverTheLoaderOffersThem) {
    for (const char* name : {"VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface"}) {
        EXPECT_EQ(context_->InstanceExtensionEnabled(name), Offered(name)) << name;
    }
    EXPECT_TRUE(context_->DeviceExtensionEnabled("VK_KHR_push_descriptor"));
    EXPECT_FALSE(context_->DeviceName().empty());
    EXPECT_NE(context_->AdapterId(), 0u);
    EXPECT_GE(context_->MaxImageDimension2D(), 8192u);
    EXPECT_GT(context_->DeviceLocalHeapBytes(), 0u);
    EXPECT_FALSE(context_->Lost());
}

TEST_F(ContextTest, EveryRequestForTheSameAdapterSharesOneContext) {
    struct Case {
        const char* label;
        uint64_t adapter;
    };
    const Case cases[] = {{"automatic", 0}, {"by id", context_->AdapterId()}, {"unknown id", 0x5eed}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AcquireSharedContext(c.adapter, &error), context_) << c.label << ": " << error;
    }
}

}  // namespace
}  // namespace vy::gpu::vk
