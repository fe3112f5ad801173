#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "editor/media/HardwareDeviceRegistry.h"
#include "editor/media/VideoDecoder.h"
#include "editor/media/VideoFrame.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GraphicsDeviceTest.h"
#include "testing/MediaFixtures.h"

namespace {

using kvr::media::VideoFrame;

using VideoFrameOnDevice = kvr::testing::GraphicsDeviceTest;

TEST_F(VideoFrameOnDevice, ADeviceTextureStaysValidWhileACopyOfItsFrameHoldsIt) {
    std::vector<uint8_t> pixels(16 * 9 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    std::shared_ptr<vy::ui::GraphicsTexture> texture = device_->CreateBgra8Texture(pixels.data(), 16, 9);
    ASSERT_TRUE(texture);
    std::weak_ptr<vy::ui::GraphicsTexture> watch = texture;

    VideoFrame frame;
    frame.storage = kvr::media::VideoFrameStorage::Gpu;
    frame.format = kvr::media::VideoSurfaceFormat::Rgb32;
    frame.width = 16;
    frame.height = 9;
    frame.nativeHandle = texture->NativeTexture();
    frame.keepAlive = std::move(texture);
    VideoFrame copy = frame;
    std::thread([dropped = std::move(frame)]() mutable { dropped = VideoFrame(); }).join();
    ASSERT_FALSE(watch.expired());

    std::vector<uint8_t> back;
    ASSERT_TRUE(device_->ReadBgra8(copy.nativeHandle, 16, 9, &back));
    EXPECT_EQ(back, pixels);
    copy = VideoFrame();
    EXPECT_TRUE(watch.expired());
}

TEST_F(VideoFrameOnDevice, ASoftwareAdapterNeverTriesHardwareDecoding) {
    if (device_->capabilities.hardware) GTEST_SKIP() << "This machine's Vulkan device is hardware.";
    const uint64_t attempts = kvr::media::detail::SharedHardwareDeviceCreationAttempts();
    kvr::project::MediaItem item;
    item.path = kvr::testing::Untagged576Fixture();
    kvr::media::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(item, device_, nullptr)) << decoder.LastError();
    EXPECT_FALSE(decoder.HardwareAccelerated());
    std::optional<VideoFrame> frame = decoder.DecodeNext();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->storage, kvr::media::VideoFrameStorage::Cpu);
    EXPECT_EQ(kvr::media::detail::SharedHardwareDeviceCreationAttempts(), attempts);
}

}  // namespace
