#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "testing/GpuContext.h"

namespace vy::gpu::vk {
namespace {

using BufferCopyTest = kvr::testing::GpuTest;

TEST_F(BufferCopyTest, CopiesPaddedRowsIntoALevelAndRefusesRowsItCannotCopy) {
    const int w = 5, h = 3;
    const int64_t rowBytes = w * 4 + 12;
    auto texture = Texture::Create(context_, {Format::Bgra8, w, h, 1, 2}, nullptr);
    auto buffer = Buffer::Create(context_, rowBytes * h, nullptr);
    ASSERT_TRUE(texture && buffer);
    auto* bytes = static_cast<uint8_t*>(buffer->Data());
    for (int64_t i = 0; i < buffer->Size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);

    Queue queue(context_);
    struct Case {
        const char* label;
        int64_t rowBytes;
        int level;
    };
    for (const Case& c :
         {Case{"part of a pixel", rowBytes - 2, 0}, Case{"shorter than a row", w * 4 - 4, 0},
          Case{"more rows than the buffer holds", rowBytes + 4, 0}, Case{"no such level", rowBytes, 2}}) {
        SCOPED_TRACE(c.label);
        auto commands = queue.MakeCommandBuffer(nullptr);
        std::string error;
        EXPECT_FALSE(commands->CopyBufferToTexture(*buffer, c.rowBytes, *texture, c.level, &error));
        EXPECT_FALSE(error.empty());
    }

    auto commands = queue.MakeCommandBuffer(nullptr);
    std::string error;
    ASSERT_TRUE(commands->CopyBufferToTexture(*buffer, rowBytes, *texture, 0, &error)) << error;
    auto back = commands->ReadBack(*texture, 0, nullptr);
    ASSERT_TRUE(back && commands->Commit(&error)) << error;
    commands->WaitUntilCompleted();
    const auto* read = static_cast<const uint8_t*>(back->Data());
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(std::memcmp(read + y * w * 4, bytes + y * rowBytes, w * 4), 0) << "row " << y;
    }
}

}  // namespace
}  // namespace vy::gpu::vk
