#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/gfx/CompositorSource.h"
#include "editor/gfx/VideoCompositor.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"

namespace kvr::gfx::testing {

// Runs test kernels compiled together with the compositor's whole program, so they call its real
// functions and read its real block declarations. Kernels write words to `probeWords` (buffer 6).
class ProgramProbeTest : public kvr::testing::GpuTest {
protected:
    static constexpr const char* kProbeOutput = R"(
layout(std430, binding = 6) buffer KvrProbeOut {
    uint probeWords[];
};
void putU(uint offset, uint v) { probeWords[offset / 4u] = v; }
void putF(uint offset, float v) { putU(offset, floatBitsToUint(v)); }
void putU2(uint o, uvec2 v) { putU(o, v.x); putU(o + 4u, v.y); }
void putF2(uint o, vec2 v) { putF(o, v.x); putF(o + 4u, v.y); }
void putU4(uint o, uvec4 v) { putU2(o, v.xy); putU2(o + 8u, v.zw); }
void putF4(uint o, vec4 v) { putF2(o, v.xy); putF2(o + 8u, v.zw); }
)";

    std::shared_ptr<vy::gpu::vk::ComputePipeline> Kernel(const std::string& probeText, const char* entry) {
        std::string error;
        auto library =
            vy::gpu::vk::ShaderLibrary::Compile(AssembleCompositorSource() + kProbeOutput + probeText,
                                                vy::gpu::vk::ShaderStage::Compute, {}, {}, &error);
        EXPECT_TRUE(library) << error;
        if (!library) return nullptr;
        auto pipeline = vy::gpu::vk::ComputePipeline::Create(context_, *library, entry, 8, 8, &error);
        EXPECT_TRUE(pipeline) << error;
        return pipeline;
    }

    std::shared_ptr<vy::gpu::vk::Texture> Upload(vy::gpu::vk::Format format, int width, int height,
                                                 const std::vector<std::vector<uint8_t>>& levels) {
        vy::gpu::vk::TextureDesc desc{format, width, height};
        desc.mipLevels = static_cast<int>(levels.size());
        auto texture = vy::gpu::vk::Texture::Create(context_, desc, nullptr);
        EXPECT_TRUE(texture);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        for (size_t l = 0; l < levels.size(); ++l) {
            EXPECT_TRUE(commands->Upload(*texture, levels[l].data(), static_cast<int>(l), nullptr));
        }
        EXPECT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
        return texture;
    }

    std::shared_ptr<vy::gpu::vk::Buffer> OutputBuffer(size_t words) {
        auto out = vy::gpu::vk::Buffer::Create(context_, static_cast<int64_t>(words * 4), nullptr);
        std::memset(out->Data(), 0, words * 4);
        return out;
    }

    static std::vector<uint32_t> Words(const vy::gpu::vk::Buffer& buffer) {
        std::vector<uint32_t> words(static_cast<size_t>(buffer.Size() / 4));
        std::memcpy(words.data(), buffer.Data(), words.size() * 4);
        return words;
    }

    static void Finish(vy::gpu::vk::CommandBuffer& commands) {
        EXPECT_TRUE(commands.Commit(nullptr));
        commands.WaitUntilCompleted();
        EXPECT_EQ(commands.Status(), vy::gpu::vk::CommandStatus::Completed);
    }

    vy::gpu::vk::Queue queue_{kvr::testing::SharedGpuContext(nullptr)};
};

// A compositor bound to the shared graphics device; the program text filter is cleared after each test.
class CompositorTest : public kvr::testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped()) return;
        device_ = vy::ui::GraphicsDevice::CreateDefault(false, false, 0, {});
        ASSERT_TRUE(device_);
        compositor_.Configure(device_);
    }
    void TearDown() override {
        VideoCompositor::SetSourceFilterForTesting({});
        GpuTest::TearDown();
    }

    std::shared_ptr<vy::ui::GraphicsDevice> device_;
    VideoCompositor compositor_;
};

}  // namespace kvr::gfx::testing
