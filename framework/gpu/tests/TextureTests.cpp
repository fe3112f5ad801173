#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "testing/GpuContext.h"
#include "testing/Wait.h"

namespace vy::gpu::vk {
namespace {

using kvr::testing::GpuTest;

std::vector<uint8_t> Pattern(int64_t bytes, uint32_t seed) {
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    for (auto& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

std::vector<uint8_t> Read(Queue& queue, Texture& texture, int level) {
    auto commands = queue.MakeCommandBuffer(nullptr);
    auto buffer = commands->ReadBack(texture, level, nullptr);
    EXPECT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    EXPECT_EQ(commands->Status(), CommandStatus::Completed);
    const auto* bytes = static_cast<const uint8_t*>(buffer->Data());
    return std::vector<uint8_t>(bytes, bytes + buffer->Size());
}

class TextureTest : public GpuTest {};

TEST_F(TextureTest, UploadedPixelsOfEveryFormatReadBackUnchanged) {
    struct Case {
        const char* label;
        Format format;
        int width, height, depth;
    };
    // Odd sizes catch row-pitch mistakes; half floats and 32-bit floats go through as raw bits, so the
    // random patterns avoid NaN payloads by using only the bytes' low values for floats.
    const Case cases[] = {
        {"bgra8", Format::Bgra8, 17, 9, 1},
        {"rgb10a2", Format::Rgb10A2, 5, 3, 1},
        {"rgba16f", Format::RgbaHalf, 3, 2, 1},
        {"rgba8", Format::Rgba8, 7, 4, 1},
        {"r8", Format::R8, 13, 5, 1},
        {"rg8", Format::Rg8, 9, 7, 1},
        {"r16", Format::R16, 11, 3, 1},
        {"rg16", Format::Rg16, 6, 5, 1},
        {"3d table", Format::Rgba32Float, 4, 4, 4},
    };
    Queue queue(context_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TextureDesc desc{c.format, c.width, c.height, c.depth, 1, kTextureSampled};
        std::string error;
        auto texture = Texture::Create(context_, desc, &error);
        ASSERT_TRUE(texture) << error;
        std::vector<uint8_t> pixels = Pattern(texture->LevelBytes(0), 7);
        if (c.format == Format::RgbaHalf || c.format == Format::Rgba32Float) {
            for (size_t i = 1; i < pixels.size(); i += 2) pixels[i] &= 0x3b;
        }
        auto commands = queue.MakeCommandBuffer(&error);
        ASSERT_TRUE(commands->Upload(*texture, pixels.data(), 0, &error)) << error;
        ASSERT_TRUE(commands->Commit(&error)) << error;
        EXPECT_EQ(Read(queue, *texture, 0), pixels);
    }
}

TEST_F(TextureTest, ACopyIntoAPaddedBufferKeepsEachRowAtItsStride) {
    Queue queue(context_);
    const int w = 5, h = 3;
    const int64_t stride = 256;
    std::string error;
    auto texture = Texture::Create(context_, TextureDesc{Format::Rgb10A2, w, h}, &error);
    ASSERT_TRUE(texture) << error;
    const std::vector<uint8_t> pixels = Pattern(texture->LevelBytes(0), 3);
    auto buffer = Buffer::Create(context_, stride * h, &error);
    ASSERT_TRUE(buffer) << error;
    auto commands = queue.MakeCommandBuffer(&error);
    ASSERT_TRUE(commands->Upload(*texture, pixels.data(), 0, &error)) << error;
    EXPECT_FALSE(commands->CopyTextureToBuffer(*texture, *buffer, w * 4 - 4, &error));
    EXPECT_FALSE(commands->CopyTextureToBuffer(*texture, *buffer, stride + 1, &error));
    EXPECT_FALSE(commands->CopyTextureToBuffer(*texture, *buffer, stride * 2, &error));
    ASSERT_TRUE(commands->CopyTextureToBuffer(*texture, *buffer, stride, &error)) << error;
    ASSERT_TRUE(commands->Commit(&error)) << error;
    commands->WaitUntilCompleted();
    const auto* bytes = static_cast<const uint8_t*>(buffer->Data());
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(0, std::memcmp(bytes + y * stride, pixels.data() + y * w * 4, w * 4)) << "row " << y;
    }
}

TEST_F(TextureTest, CopyBlitAndMipmapsMoveThePixels) {
    Queue queue(context_);
    const int w = 8, h = 4;
    std::vector<uint8_t> pixels(w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 30);
            p[1] = static_cast<uint8_t>(y * 60);
            p[2] = 200;
            p[3] = 255;
        }
    }
    auto source = Texture::Create(context_, {Format::Bgra8, w, h, 1, 4}, nullptr);
    auto copy = Texture::Create(context_, {Format::Bgra8, w, h}, nullptr);
    auto half = Texture::Create(context_, {Format::Bgra8, w / 2, h / 2}, nullptr);
    ASSERT_TRUE(source && copy && half);
    auto commands = queue.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(commands->Upload(*source, pixels.data(), 0, nullptr));
    ASSERT_TRUE(commands->CopyTexture(*source, *copy, nullptr));
    ASSERT_TRUE(commands->BlitTexture(*source, *half, false, nullptr));
    ASSERT_TRUE(commands->GenerateMipmaps(*source, nullptr));
    ASSERT_TRUE(commands->Commit(nullptr));

    EXPECT_EQ(Read(queue, *copy, 0), pixels);
    const std::vector<uint8_t> halved = Read(queue, *half, 0);
    ASSERT_EQ(halved.size(), static_cast<size_t>(w / 2 * h / 2 * 4));
    // Nearest sampling of a 2:1 reduction picks one of each 2x2 block's pixels.
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            const uint8_t* p = &halved[static_cast<size_t>((y * (w / 2) + x) * 4)];
            EXPECT_TRUE(p[0] == x * 60 || p[0] == x * 60 + 30) << x << "," << y;
            EXPECT_TRUE(p[1] == y * 120 || p[1] == y * 120 + 60) << x << "," << y;
        }
    }
    // The last level of an 8x4 chain is one pixel: the average of everything.
    const std::vector<uint8_t> last = Read(queue, *source, 3);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_NEAR(last[0], 105, 2);
    EXPECT_NEAR(last[1], 90, 2);
    EXPECT_EQ(last[2], 200);
}

TEST_F(TextureTest, ImpossibleTexturesAreRefusedWithAReason) {
    struct Case {
        const char* label;
        TextureDesc desc;
    };
    const Case cases[] = {
        {"zero width", {Format::Bgra8, 0, 4}},
        {"negative height", {Format::Bgra8, 4, -1}},
        {"beyond the device", {Format::Bgra8, 1 << 20, 4}},
        {"too many levels", {Format::Bgra8, 4, 4, 1, 4}},
        {"no depth", {Format::Bgra8, 4, 4, 0}},
        {"no levels", {Format::Bgra8, 4, 4, 1, 0}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Texture::Create(context_, c.desc, &error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
    }
    EXPECT_EQ(MipLevelCount(8, 4), 4);
}

TEST_F(TextureTest, TexturesCountTowardTheDevicesMemory) {
    const uint64_t bytes = 256u * 256u * 8u;
    uint64_t during = 0;
    {
        auto texture = Texture::Create(context_, {Format::RgbaHalf, 256, 256}, nullptr);
        ASSERT_TRUE(texture);
        during = context_->AllocatedBytes();
        EXPECT_GE(during, bytes);
        Queue queue(context_);
        auto commands = queue.MakeCommandBuffer(nullptr);
        commands->Retain(texture);
        ASSERT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
    }
    // The layout change and the retained texture are released on the completion thread.
    EXPECT_TRUE(kvr::testing::WaitUntil([&] { return context_->AllocatedBytes() + bytes <= during; }));
}

}  // namespace
}  // namespace vy::gpu::vk
