#include "editor/gfx/transitions/TransitionRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/project/LegacyTransition.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"
#include "testing/TransitionReference.h"

namespace kvr::gfx {
namespace {

using kvr::testing::Rgba;
using project::TransitionPackage;
namespace vk = vy::gpu::vk;

constexpr int kWidth = 9;
constexpr int kHeight = 6;

std::vector<Rgba> MakePicture(float seed) {
    return kvr::testing::TransitionTestPicture(kWidth, kHeight, seed);
}

class TransitionRendererTest : public kvr::testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped()) return;
        device_ = vy::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
        ASSERT_TRUE(device_);
        renderer_.Configure(device_);
        outgoing_ = Upload(MakePicture(0.2f));
        incoming_ = Upload(MakePicture(0.7f));
    }
    void TearDown() override {
        renderer_.Configure(nullptr);
        GpuTest::TearDown();
    }

    // Written on a queue of its own and published, so the renderer's draws must wait for it.
    std::shared_ptr<vk::Texture> Upload(const std::vector<Rgba>& picture) {
        auto texture = vk::Texture::Create(
            context_, {vk::Format::RgbaHalf, kWidth, kHeight, 1, 1, vk::kTextureSampled}, nullptr);
        std::vector<_Float16> halves;
        for (const Rgba& pixel : picture) {
            for (float channel : pixel) halves.push_back(static_cast<_Float16>(channel));
        }
        auto commands = writer_.MakeCommandBuffer(nullptr);
        EXPECT_TRUE(commands->Upload(*texture, halves.data(), 0, nullptr));
        EXPECT_TRUE(vy::ui::PublishMetalGpuWrite(texture.get(), commands.get(), texture));
        EXPECT_TRUE(commands->Commit(nullptr));
        return texture;
    }

    TransitionRenderRequest Request(const TransitionPackage& package, double progress, bool outgoing = true,
                                    bool incoming = true) {
        TransitionRenderRequest request;
        request.package = &package;
        for (const auto& param : package.params)
            request.params.push_back(static_cast<float>(param.defaultValue));
        request.progress = progress;
        request.seed = 77;
        request.width = kWidth;
        request.height = kHeight;
        const auto frame = [](TransitionInputSide side, std::shared_ptr<vk::Texture> texture) {
            TransitionInputFrame f;
            f.side = side;
            f.texture = std::move(texture);
            f.width = kWidth;
            f.height = kHeight;
            return f;
        };
        if (outgoing) request.frames.push_back(frame(TransitionInputSide::Outgoing, outgoing_));
        if (incoming) request.frames.push_back(frame(TransitionInputSide::Incoming, incoming_));
        return request;
    }

    // A later submit on another queue reads the output after the renderer's published write.
    std::vector<Rgba> Read(const TransitionSurface& surface) {
        auto commands = reader_.MakeCommandBuffer(nullptr);
        vy::ui::EncodeMetalGpuRead(surface.texture.get(), commands.get(), surface.owner);
        auto buffer = commands->ReadBack(*surface.texture, 0, nullptr);
        EXPECT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
        // The read's hold on the output ends in its completion handler.
        context_->WaitIdle();
        const auto* halves = static_cast<const _Float16*>(buffer->Data());
        std::vector<Rgba> pixels(static_cast<std::size_t>(kWidth * kHeight));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            for (int c = 0; c < 4; ++c) pixels[i][c] = static_cast<float>(halves[i * 4 + c]);
        }
        return pixels;
    }

    static const TransitionPackage& Package(const char* id) {
        return *project::FindRenderTransitionPackage(id);
    }

    std::shared_ptr<vy::ui::GraphicsDevice> device_;
    TransitionRenderer renderer_;
    vk::Queue writer_{kvr::testing::SharedGpuContext(nullptr)};
    vk::Queue reader_{kvr::testing::SharedGpuContext(nullptr)};
    std::shared_ptr<vk::Texture> outgoing_;
    std::shared_ptr<vk::Texture> incoming_;
};

TEST_F(TransitionRendererTest, DissolveMatchesTheCpuReference) {
    struct Case {
        const char* label;
        double progress;
        float curve, dip, dipColor, hold;
        bool outgoing, incoming;
    };
    const Case cases[] = {
        {"linear", 0.3, 0, 0, 0, 30, true, true},
        {"film", 0.6, 1, 0, 0, 30, true, true},
        {"optical", 0.5, 2, 0, 0, 30, true, true},
        {"dip to black", 0.45, 0, 60, 0, 30, true, true},
        {"dip to white, held", 0.5, 1, 100, 1, 100, true, true},
        {"outgoing only", 0.4, 0, 30, 0, 30, true, false},
        {"incoming only", 0.6, 2, 0, 0, 30, false, true},
        {"progress 0", 0, 2, 100, 1, 100, true, true},
        {"progress 1", 1, 2, 100, 1, 100, true, true},
    };
    const std::vector<Rgba> a = MakePicture(0.2f);
    const std::vector<Rgba> b = MakePicture(0.7f);
    for (const Case& c : cases) {
        TransitionRenderRequest request = Request(Package("dissolve"), c.progress, c.outgoing, c.incoming);
        request.params = {100, c.curve, c.dip, c.dipColor, c.hold};
        const auto surface = renderer_.Render(request);
        ASSERT_TRUE(surface) << c.label << ": " << renderer_.LastError();
        EXPECT_EQ(surface->color.transfer, project::ColorTransfer::Linear);
        TransitionShaderConstants k;
        k.progress = static_cast<float>(c.progress);
        k.intensity = 1;
        k.params[0] = c.curve;
        k.params[1] = c.dip * 0.01f;
        k.params[2] = c.dipColor;
        k.params[3] = c.hold * 0.01f;
        k.hasOutgoing = c.outgoing ? 1.0f : 0.0f;
        k.hasIncoming = c.incoming ? 1.0f : 0.0f;
        const std::vector<Rgba> out = Read(*surface);
        const bool exact = c.progress <= 0 || c.progress >= 1;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Rgba expected = kvr::testing::ReferenceDissolve(a[i], b[i], k);
            for (int ch = 0; ch < 4; ++ch) {
                if (exact) {
                    ASSERT_EQ(out[i][ch], expected[ch]) << c.label << " pixel " << i;
                } else {
                    ASSERT_NEAR(out[i][ch], expected[ch], 1e-3 * std::max(1.0f, std::fabs(expected[ch])))
                        << c.label << " pixel " << i;
                }
            }
        }
    }
}

TEST_F(TransitionRendererTest, SteadyFramesCreateNothingAndTwoHeldResultsRefuseAThird) {
    const TransitionPackage& dissolve = Package("dissolve");
    ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.5))) << renderer_.LastError();
    const std::uint64_t created = renderer_.CreationCount();
    EXPECT_EQ(created, 3u);  // device state, the pipeline, one output
    for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.1 * frame)));
    EXPECT_EQ(renderer_.CreationCount(), created);
    EXPECT_EQ(renderer_.LastPassCount(), 1u);

    auto first = renderer_.Render(Request(dissolve, 0.2));
    auto second = renderer_.Render(Request(dissolve, 0.3));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->texture, second->texture);
    EXPECT_FALSE(renderer_.Render(Request(dissolve, 0.4)));
    EXPECT_EQ(renderer_.LastError(),
              "The previous Smart Transition frames are still in use. Try again after the current composite "
              "finishes.");
    EXPECT_EQ(renderer_.LastPassCount(), 0u);
    first.reset();
    second.reset();
    EXPECT_TRUE(renderer_.Render(Request(dissolve, 0.4))) << renderer_.LastError();
}

TEST_F(TransitionRendererTest, RefusalsNameWhatIsMissing) {
    struct Case {
        const char* label;
        std::uint32_t capabilities;  // on a copy of "dissolve"
        int width;
        const char* package;
        const char* error;  // empty when it renders
    };
    const Case cases[] = {
        {"extra input times", 0x80, kWidth, "dissolve", ""},
        {"bit 0x100", 0x100, kWidth, "dissolve", ""},
        {"both", 0x180, kWidth, "dissolve", ""},
        {"depth", 0x181, kWidth, "dissolve",
         "The transition package dissolve declares a capability this renderer does not provide yet "
         "(capability "
         "bits 1). The 3D substrate and the generators are phase T3 onward."},
        {"the low five", 0x1F, kWidth, "dissolve",
         "The transition package dissolve declares a capability this renderer does not provide yet "
         "(capability "
         "bits 31). The 3D substrate and the generators are phase T3 onward."},
        {"no size", 0, 0, "dissolve", "A Smart Transition was rendered at no size."},
        {"every package now has its shader", 0, kWidth, "wipe", ""},
        {"an id no program knows", 0, kWidth, "unknownPackage",
         "This build has no program for the transition package unknownPackage."},
    };
    for (const Case& c : cases) {
        const bool known = std::string(c.package) != "unknownPackage";
        TransitionPackage package = Package(known ? c.package : "dissolve");
        if (!known) package.id = c.package;
        if (std::string(c.package) == "dissolve") package.capabilities = c.capabilities;
        TransitionRenderRequest request = Request(package, 0.5);
        request.width = c.width;
        const auto surface = renderer_.Render(request);
        EXPECT_EQ(surface.has_value(), std::string(c.error).empty()) << c.label;
        EXPECT_EQ(renderer_.LastError(), c.error) << c.label;
    }
    TransitionRenderRequest missing = Request(Package("dissolve"), 0.5, true, false);
    missing.frames[0].transfer = CompositeTransfer::Srgb;
    EXPECT_FALSE(renderer_.Render(missing));
    EXPECT_EQ(
        renderer_.LastError(),
        "A Smart Transition was handed a picture that is not premultiplied linear BT.709. The excursion does "
        "not convert its inputs.");
}

TEST_F(TransitionRendererTest, AFailureAfterAnEvictionFreesEveryEvictedSlot) {
    renderer_.SetTestFixtureShaderEnabled(true);
    for (const char* id : {"dissolve", "wipe", "melt", "timefall"}) {
        ASSERT_TRUE(renderer_.Render(Request(Package(id), 0.5))) << id << ": " << renderer_.LastError();
    }
    EXPECT_EQ(renderer_.Residency().residentSlots, 4u);
    context_->WaitIdle();
    const std::uint64_t before = device_->MemoryInfo().usedBytes;
    // 400 MiB by the pool's count pushes out all four slots; the capability check then refuses it before
    // anything is allocated.
    TransitionPackage deep = Package("dissolve");
    deep.capabilities = 0x181;
    TransitionRenderRequest request = Request(deep, 0.5);
    request.width = 5120;
    request.height = 5120;
    EXPECT_FALSE(renderer_.Render(request));
    context_->WaitIdle();
    EXPECT_LT(device_->MemoryInfo().usedBytes, before);
    EXPECT_EQ(renderer_.Residency().residentSlots, 0u);
}

TEST_F(TransitionRendererTest, TheFixtureSwitchAndReconfiguringRebuildWhatTheyMust) {
    const TransitionPackage& dissolve = Package("dissolve");
    // Five packages in turn evict through the four slots under the validation layer.
    renderer_.SetTestFixtureShaderEnabled(true);
    for (const char* id : {"dissolve", "wipe", "melt", "timefall", "springPush"}) {
        const auto surface = renderer_.Render(Request(Package(id), 0.25, true, false));
        ASSERT_TRUE(surface) << id << ": " << renderer_.LastError();
        const std::vector<Rgba> out = Read(*surface);
        EXPECT_EQ(out[3], MakePicture(0.2f)[3]) << id << ": a lone side shows unchanged";
    }
    EXPECT_EQ(renderer_.Residency().residentSlots, 4u);
    const std::uint32_t fixturePipelines = renderer_.Residency().pipelines;
    renderer_.SetTestFixtureShaderEnabled(false);
    ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.5)));
    EXPECT_EQ(renderer_.Residency().pipelines, fixturePipelines + 1);

    // Released or reconfigured straight after a render: the submitted work keeps what it uses.
    ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.5)));
    renderer_.Release();
    EXPECT_FALSE(renderer_.Residency().deviceReady);
    ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.5))) << renderer_.LastError();
    const std::uint64_t created = renderer_.CreationCount();
    renderer_.Configure(device_);
    ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.5)));
    EXPECT_EQ(renderer_.CreationCount(), created);
    renderer_.Configure(vy::ui::GraphicsDevice::CreateDefault(true, true, 0, {}));
    EXPECT_EQ(renderer_.CreationCount(), 0u);
    ASSERT_TRUE(renderer_.Render(Request(dissolve, 0.5))) << renderer_.LastError();
    EXPECT_EQ(renderer_.CreationCount(), 3u);
    renderer_.Configure(nullptr);
    EXPECT_FALSE(renderer_.Render(Request(dissolve, 0.5)));
    EXPECT_EQ(renderer_.LastError(), "The graphics device is unavailable. Restart the editor and try again.");
}

TEST_F(TransitionRendererTest, IdleSlotsAreFreedAfterThirtyFrames) {
    ASSERT_TRUE(renderer_.Render(Request(Package("dissolve"), 0.5)));
    for (int frame = 0; frame < 30; ++frame) renderer_.StepResidency();
    EXPECT_EQ(renderer_.Residency().residentSlots, 1u);
    renderer_.StepResidency();
    EXPECT_EQ(renderer_.Residency().residentSlots, 0u);
    EXPECT_EQ(renderer_.Residency().residentBytes, 0u);
}

}  // namespace
}  // namespace kvr::gfx
