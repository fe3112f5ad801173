#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"
#include "testing/ThreadSync.h"

namespace vy::ui {
namespace {

namespace vk = vy::gpu::vk;

std::vector<uint8_t> Pixels(int width, int height, uint8_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(seed + i * 13);
    return pixels;
}

class GraphicsDeviceTest : public kvr::testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped()) return;
        device_ = GraphicsDevice::CreateDefault(true, true, 0, {});
        ASSERT_TRUE(device_);
    }
    std::shared_ptr<GraphicsDevice> device_;
};

TEST(GraphicsTexture, ADefaultTextureIsEmpty) {
    GraphicsTexture texture;
    EXPECT_EQ(texture.NativeTexture(), nullptr);
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.height, 0);
    EXPECT_EQ(texture.format, GraphicsTextureFormat::Bgra8);
}

TEST(GraphicsDevice, AnUninitializedDeviceAnswersNothing) {
    GraphicsDevice device;
    EXPECT_EQ(device.NativeDevice(), nullptr);
    EXPECT_EQ(device.capabilities.backend, 0u);
    EXPECT_EQ(device.capabilities.maxTextureDimension, 0u);
    EXPECT_FALSE(device.MemoryInfo().available);
    const uint8_t pixel[4] = {};
    EXPECT_FALSE(device.CreateBgra8Texture(pixel, 1, 1));
    std::vector<uint8_t> out = {9};
    EXPECT_FALSE(device.ReadBgra8(nullptr, 1, 1, &out));
    EXPECT_EQ(out, std::vector<uint8_t>{9});
}

TEST_F(GraphicsDeviceTest, TheSoftwareDeviceIsAcceptedAndDescribed) {
    const GraphicsDeviceCapabilities& caps = device_->capabilities;
    EXPECT_EQ(caps.backend, 3u);
    EXPECT_EQ(caps.hardware, context_->Kind() != vk::DeviceKind::Cpu);
    EXPECT_FALSE(caps.gpuDecode);
    EXPECT_FALSE(caps.name.empty());
    EXPECT_TRUE(caps.maxTextureDimension == 16384 || caps.maxTextureDimension == 8192);
    EXPECT_EQ(device_->NativeDevice(), context_.get());
    EXPECT_EQ(device_->NativeImmediateContext(), nullptr);
    EXPECT_EQ(device_->RemovedReason(), 0u);
    // An adapter that no device has falls back to the default one, which is the same shared context.
    auto fallback = GraphicsDevice::CreateDefault(true, true, 0xfeedface, {});
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->NativeDevice(), device_->NativeDevice());

    auto texture = device_->CreateBgra8Texture(Pixels(64, 64, 0).data(), 64, 64);
    const GraphicsMemoryInfo memory = device_->MemoryInfo();
    EXPECT_TRUE(memory.available);
    EXPECT_GE(memory.usedBytes, 64u * 64u * 4u);
    EXPECT_GT(memory.budgetBytes, 0u);
}

TEST_F(GraphicsDeviceTest, UploadsRefuseImpossibleSizesAndMissingPixels) {
    device_->capabilities.maxTextureDimension = 8192;
    const std::vector<uint8_t> row(static_cast<size_t>(8193 * 16 * 4), 0x40);
    struct Case {
        const char* label;
        const void* pixels;
        int width, height;
        bool made;
    };
    const Case cases[] = {
        {"zero width", row.data(), 0, 4, false},
        {"negative height", row.data(), 4, -1, false},
        {"no pixels", nullptr, 4, 4, false},
        {"one past the largest", row.data(), 8193, 10, false},
        {"the largest width", row.data(), 8192, 16, true},
    };
    for (const Case& c : cases) {
        auto texture = device_->CreateBgra8Texture(c.pixels, c.width, c.height);
        EXPECT_EQ(texture != nullptr, c.made) << c.label;
    }
}

TEST_F(GraphicsDeviceTest, UploadCopyAndReadBackKeepThePixels) {
    const int w = 13, h = 7;
    const std::vector<uint8_t> pixels = Pixels(w, h, 3);
    auto uploaded = device_->CreateBgra8Texture(pixels.data(), w, h);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->width, w);
    EXPECT_EQ(uploaded->format, GraphicsTextureFormat::Bgra8);
    // A chain of copies stays on the GPU: each waits on the previous one's published write.
    std::shared_ptr<GraphicsTexture> copy = uploaded;
    for (int i = 0; i < 3; ++i) {
        copy = device_->CopyBgra8Texture(copy->NativeTexture(), w, h);
        ASSERT_TRUE(copy) << i;
    }
    std::vector<uint8_t> out;
    ASSERT_TRUE(device_->ReadBgra8(copy->NativeTexture(), w, h, &out));
    EXPECT_EQ(out, pixels);
    ASSERT_TRUE(device_->ReadBgra8(uploaded->NativeTexture(), w, h, &out));
    EXPECT_EQ(out, pixels);
}

TEST_F(GraphicsDeviceTest, HalfFloatUploadsRecordTheirFormatAndBytes) {
    const uint16_t pixels[3 * 2 * 4] = {0x3c00, 0x3800, 0x0000, 0x3c00, 0x4000, 0x3400, 0x3555, 0x3c00,
                                        0x0001, 0x7bff, 0x3c00, 0x3c00, 0x3c00, 0x3c00, 0x3c00, 0x0000,
                                        0x2e66, 0x3a66, 0x3f33, 0x3c00, 0x0000, 0x0000, 0x0000, 0x3c00};
    auto texture = device_->CreateLinearTextureHalf(pixels, 3, 2);
    ASSERT_TRUE(texture);
    EXPECT_EQ(static_cast<uint32_t>(texture->format), 2u);
    auto* native = static_cast<vk::Texture*>(texture->NativeTexture());
    EXPECT_EQ(native->format(), vk::Format::RgbaHalf);
    EXPECT_EQ(native->LevelBytes(0), 3 * 2 * 8);

    vk::Queue queue(context_);
    auto commands = queue.MakeCommandBuffer(nullptr);
    auto buffer = commands->ReadBack(*native, 0, nullptr);
    ASSERT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    EXPECT_EQ(std::memcmp(buffer->Data(), pixels, sizeof pixels), 0);

    // Other values are uploaded as 8-bit BGRA and keep the value they were given.
    const std::vector<uint8_t> bgra = Pixels(2, 2, 1);
    auto other = device_->CreateUploadedTexture(bgra.data(), 2, 2, static_cast<GraphicsTextureFormat>(1));
    ASSERT_TRUE(other);
    EXPECT_EQ(static_cast<uint32_t>(other->format), 1u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(device_->ReadBgra8(other->NativeTexture(), 2, 2, &out));
    EXPECT_EQ(out, bgra);
}

TEST_F(GraphicsDeviceTest, CopiesAndReadBacksRefuseMismatchesAndLeaveTheOutputAlone) {
    const std::vector<uint8_t> pixels = Pixels(8, 4, 5);
    auto texture = device_->CreateBgra8Texture(pixels.data(), 8, 4);
    const std::vector<uint16_t> halves(8 * 4 * 4, 0x3c00);
    auto half = device_->CreateLinearTextureHalf(halves.data(), 8, 4);
    std::string error;
    auto elsewhere = vk::Context::Create(0, {}, &error);
    ASSERT_TRUE(elsewhere) << error;
    auto foreign = vk::Texture::Create(elsewhere, {vk::Format::Bgra8, 8, 4}, &error);
    ASSERT_TRUE(foreign) << error;
    struct Case {
        const char* label;
        void* texture;
        int width, height;
    };
    const Case cases[] = {
        {"width off by one", texture->NativeTexture(), 9, 4},
        {"height off by one", texture->NativeTexture(), 8, 3},
        {"no texture", nullptr, 8, 4},
        {"zero size", texture->NativeTexture(), 0, 0},
        {"wrong format", half->NativeTexture(), 8, 4},
        {"another device", foreign.get(), 8, 4},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(device_->CopyBgra8Texture(c.texture, c.width, c.height)) << c.label;
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_FALSE(device_->ReadBgra8(c.texture, c.width, c.height, &out)) << c.label;
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.label;
    }
    EXPECT_FALSE(device_->ReadBgra8(texture->NativeTexture(), 8, 4, nullptr));
    std::vector<uint8_t> out = {7};
    EXPECT_FALSE(device_->ReadRgb10A2(texture->NativeTexture(), 8, 4, &out));
    EXPECT_EQ(out, std::vector<uint8_t>{7});
}

TEST_F(GraphicsDeviceTest, TenBitReadBacksPutRedInTheLowBits) {
    // Blue at full scale, green and red at zero, alpha 3: bits 20-31 set, 0-19 clear.
    const uint32_t word = (0x3ffu << 20) | (3u << 30);
    auto texture = vk::Texture::Create(context_, {vk::Format::Rgb10A2, 1, 1}, nullptr);
    vk::Queue queue(context_);
    auto commands = queue.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(commands->Upload(*texture, &word, 0, nullptr));
    ASSERT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    std::vector<uint8_t> out;
    ASSERT_TRUE(device_->ReadRgb10A2(texture.get(), 1, 1, &out));
    ASSERT_EQ(out.size(), 4u);
    uint32_t read = 0;
    std::memcpy(&read, out.data(), 4);
    EXPECT_EQ(read & 0xfff00000u, 0xfff00000u);
    EXPECT_EQ(read & 0x000fffffu, 0u);
}

TEST_F(GraphicsDeviceTest, InterfaceAttemptsCountAsRecentForFiftyMilliseconds) {
    int64_t now = 1'000'000;
    device_->SetSteadyClockForTests([&] { return now; });
    EXPECT_FALSE(device_->UiSubmissionRecentlyActive());
    ASSERT_TRUE(device_->TryLockSubmission());
    device_->UnlockSubmission();
    EXPECT_TRUE(device_->UiSubmissionRecentlyActive());
    now += 50'000;
    EXPECT_TRUE(device_->UiSubmissionRecentlyActive());
    now += 1'000;
    EXPECT_FALSE(device_->UiSubmissionRecentlyActive());
    // A clock that went backwards does not count as recent either.
    ASSERT_TRUE(device_->TryLockSubmission(0));
    device_->UnlockSubmission();
    now -= 10;
    EXPECT_FALSE(device_->UiSubmissionRecentlyActive());
}

TEST_F(GraphicsDeviceTest, AFailedInterfaceTryMakesTheNextVideoLockYieldOnce) {
    kvr::testing::Gate held;
    kvr::testing::Gate release;
    std::thread video([&] {
        device_->LockSubmission();
        held.Open();
        release.Wait();
        device_->UnlockSubmission();
    });
    ASSERT_TRUE(held.Wait());
    EXPECT_FALSE(device_->TryLockSubmission());
    EXPECT_FALSE(device_->TryLockSubmission(500));
    EXPECT_TRUE(device_->InterfaceContendedForTests());
    EXPECT_TRUE(device_->UiSubmissionRecentlyActive());
    release.Open();
    video.join();

    device_->LockSubmission();
    EXPECT_FALSE(device_->InterfaceContendedForTests());
    // The lock is recursive: a holder may copy and read back, which take it again.
    const std::vector<uint8_t> pixels = Pixels(4, 4, 9);
    auto texture = device_->CreateBgra8Texture(pixels.data(), 4, 4);
    auto copy = device_->CopyBgra8Texture(texture->NativeTexture(), 4, 4);
    std::vector<uint8_t> out;
    EXPECT_TRUE(copy && device_->ReadBgra8(copy->NativeTexture(), 4, 4, &out));
    EXPECT_EQ(out, pixels);
    device_->UnlockSubmission();
    EXPECT_TRUE(device_->TryLockSubmission(500));
    EXPECT_FALSE(device_->InterfaceContendedForTests());
    device_->UnlockSubmission();
}

TEST_F(GraphicsDeviceTest, CopiesOfAnUnpublishedTextureWaitForItsWriteOnTheCpu) {
    // A texture written outside the device's own uploads, with only a noted write and no owner.
    const std::vector<uint8_t> pixels = Pixels(6, 6, 11);
    auto texture = vk::Texture::Create(context_, {vk::Format::Bgra8, 6, 6}, nullptr);
    vk::Queue queue(context_);
    auto writer = queue.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(writer->Upload(*texture, pixels.data(), 0, nullptr));
    ASSERT_TRUE(writer->Commit(nullptr));
    auto copy = device_->CopyBgra8Texture(texture.get(), 6, 6);
    ASSERT_TRUE(copy);
    std::vector<uint8_t> out;
    ASSERT_TRUE(device_->ReadBgra8(copy->NativeTexture(), 6, 6, &out));
    EXPECT_EQ(out, pixels);
}

}  // namespace
}  // namespace vy::ui
