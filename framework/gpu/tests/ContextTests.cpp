#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <string>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"
#include "framework/gpu/VkInternal.h"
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

// The ordering tests lean on synchronisation validation: a copy that reads what the previous copy wrote,
// with no barrier between them, must reach the log that fails the test.
TEST_F(ContextTest, AnUnorderedReadAfterWriteReachesTheValidationLog) {
    auto texture = Texture::Create(context_, {Format::Bgra8, 4, 4}, nullptr);
    auto staging = Buffer::Create(context_, texture->LevelBytes(0), nullptr);
    auto back = Buffer::Create(context_, texture->LevelBytes(0), nullptr);
    Queue queue(context_);
    auto commands = queue.MakeCommandBuffer(nullptr);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {4, 4, 1};
    VkCommandBuffer raw = commands->impl().commands.buffer;
    vkCmdCopyBufferToImage(raw, staging->impl().buffer, texture->impl().image, VK_IMAGE_LAYOUT_GENERAL, 1,
                           &region);
    vkCmdCopyImageToBuffer(raw, texture->impl().image, VK_IMAGE_LAYOUT_GENERAL, back->impl().buffer, 1,
                           &region);
    ASSERT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    const std::vector<std::string> messages = kvr::testing::GpuValidationLog::Get().Take();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find("READ_AFTER_WRITE"), std::string::npos) << messages.front();
}

}  // namespace
}  // namespace vy::gpu::vk
