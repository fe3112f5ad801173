#include "editor/gfx/VideoCompositor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "editor/gfx/tests/GfxTesting.h"
#include "framework/color/CubeLut.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuContext.h"
#include "testing/HalfFloat.h"

namespace kvr::gfx {
namespace {

namespace vk = vy::gpu::vk;

class VideoCompositorTest : public testing::CompositorTest {
protected:
    static CompositeRequest Request(int width, int height) {
        CompositeRequest request;
        request.width = width;
        request.height = height;
        return request;
    }

    std::vector<uint8_t> ReadBgra(const CompositeSurface& surface) {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device_->ReadBgra8(surface.texture, surface.width, surface.height, &pixels));
        return pixels;
    }
};

CompositeEffect Effect(uint32_t kind) {
    CompositeEffect e;
    e.kind = kind;
    e.parameters[kCompositeEffectMixSlot] = 100;
    return e;
}

TEST_F(VideoCompositorTest, BadRequestsFailWithTheirSentenceAndReleaseTheSlot) {
    struct Case {
        const char* label;
        std::function<void(CompositeRequest&)> edit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"layer error comes first, whatever its opacity",
         [](CompositeRequest& r) {
             r.width = 0;
             r.layers.resize(2);
             r.layers[1].opacity = 0;
             r.layers[1].error = "The clip's media is offline.";
         },
         "The clip's media is offline."},
        {"empty width", [](CompositeRequest& r) { r.width = 0; }, "The composite output size is invalid."},
        {"negative height", [](CompositeRequest& r) { r.height = -3; },
         "The composite output size is invalid."},
        {"boundary past the layers",
         [](CompositeRequest& r) {
             r.layers.resize(1);
             r.layers[0].opacity = 0;
             r.outputEffectBoundary = 2;
         },
         "The output effect boundary is outside the compositor layer stack."},
        {"ordinary layer without a picture", [](CompositeRequest& r) { r.layers.resize(1); },
         "A compositor layer is not a completed Vulkan RGB surface."},
        {"adjustment layer without a size",
         [](CompositeRequest& r) {
             r.layers.resize(1);
             r.layers[0].adjustment = true;
         },
         "An adjustment layer has no composite to grade."},
        {"513 effects",
         [](CompositeRequest& r) {
             r.layers.resize(2);
             r.layers[0].opacity = 0;
             r.layers[0].effects.assign(500, Effect(2));
             r.layers[1].opacity = 0;
             r.layers[1].effects.assign(13, Effect(3));
         },
         "The compositor effect stack exceeds the bounded 512-effect request limit."},
        {"512 effects and an output step",
         [](CompositeRequest& r) {
             r.layers.resize(1);
             r.layers[0].opacity = 0;
             r.layers[0].effects.assign(512, Effect(2));
             r.toneMappingEnabled = true;
         },
         "The output effect stack exceeds the bounded compositor request limit."},
    };
    for (const Case& c : cases) {
        CompositeRequest request = Request(9, 7);
        c.edit(request);
        EXPECT_FALSE(compositor_.Composite(request, true)) << c.label;
        EXPECT_EQ(compositor_.LastError(), c.message) << c.label;
    }
    // No failure kept its slot: one slot serves a good frame afterwards.
    auto frame = compositor_.Composite(Request(9, 7), true);
    ASSERT_TRUE(frame) << compositor_.LastError();
    EXPECT_TRUE(compositor_.LastError().empty());
    EXPECT_EQ(compositor_.OutputSlotCountForTest(), 1u);
}

TEST_F(VideoCompositorTest, AnUnconfiguredCompositorNamesTheMissingDevice) {
    VideoCompositor bare;
    EXPECT_FALSE(bare.Composite(Request(4, 4), true));
    EXPECT_EQ(bare.LastError(), "No shared Vulkan device is configured.");
}

TEST_F(VideoCompositorTest, ARequestWithoutLayersIsTheClearedBackgroundAtEachDepth) {
    struct Case {
        bool transparent;
        int depth;
        uint8_t alpha;
    };
    for (const Case& c : {Case{false, 8, 255}, Case{true, 8, 0}, Case{false, 12, 3}, Case{true, 10, 0}}) {
        CompositeRequest request = Request(13, 5);
        request.transparentBackground = c.transparent;
        request.outputBitDepth = c.depth;
        request.ditherSeed = 0.37f;
        auto frame = compositor_.Composite(request, false);
        ASSERT_TRUE(frame) << compositor_.LastError();
        EXPECT_EQ(frame->width, 13);
        EXPECT_EQ(frame->height, 5);
        std::vector<uint8_t> pixels;
        if (c.depth == 8) {
            ASSERT_TRUE(device_->ReadBgra8(frame->texture, 13, 5, &pixels));
            // Opaque black carries the dither: at most one code value.
            for (size_t i = 0; i < pixels.size(); i += 4) {
                for (int k = 0; k < 3; ++k)
                    ASSERT_LE(pixels[i + k], c.transparent ? 0 : 1) << "pixel " << i / 4;
                ASSERT_EQ(pixels[i + 3], c.alpha);
            }
        } else {
            ASSERT_TRUE(device_->ReadRgb10A2(frame->texture, 13, 5, &pixels));
            for (size_t i = 0; i < pixels.size(); i += 4) {
                uint32_t word;
                std::memcpy(&word, &pixels[i], 4);
                for (int k = 0; k < 3; ++k) ASSERT_LE((word >> (10 * k)) & 0x3ffu, c.transparent ? 0u : 1u);
                ASSERT_EQ(word >> 30, c.alpha);
            }
        }
    }
}

TEST_F(VideoCompositorTest, TheOutputStackGradesWhatLiesBelowItsBoundary) {
    // A table that maps black to a known colour makes the stack visible on the cleared background.
    auto lut = std::make_shared<vy::color::CubeLut>();
    lut->size = 2;
    lut->entries.assign(8, {1.0f, 1.0f, 1.0f});
    lut->entries[0] = {0.5f, 0.25f, 0.125f};
    struct Case {
        const char* label;
        size_t layers;
        uint64_t boundary;
    };
    for (const Case& c :
         {Case{"no layers", 0, 0}, Case{"boundary at the top", 2, 2}, Case{"boundary at the bottom", 2, 0}}) {
        CompositeRequest request = Request(5, 3);
        request.outputBitDepth = 16;
        request.outputTransfer = CompositeTransfer::Linear;
        request.outputLut = lut;
        request.toneMappingEnabled = true;  // at rest: exposure 0, knee 0 leaves black black
        request.sdrConformEnabled = true;
        request.layers.resize(c.layers);
        for (auto& layer : request.layers) layer.opacity = 0;
        request.outputEffectBoundary = c.boundary;
        auto frame = compositor_.Composite(request, true);
        ASSERT_TRUE(frame) << c.label << ": " << compositor_.LastError();
        vk::Queue queue(context_);
        auto commands = queue.MakeCommandBuffer(nullptr);
        auto read = commands->ReadBack(*static_cast<vk::Texture*>(frame->texture), 0, nullptr);
        ASSERT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
        const auto* h = static_cast<const uint16_t*>(read->Data());
        EXPECT_NEAR(kvr::testing::HalfToFloat(h[0]), 0.5f, 1e-3f) << c.label;
        EXPECT_NEAR(kvr::testing::HalfToFloat(h[1]), 0.25f, 1e-3f) << c.label;
        EXPECT_NEAR(kvr::testing::HalfToFloat(h[2]), 0.125f, 1e-3f) << c.label;
        EXPECT_EQ(kvr::testing::HalfToFloat(h[3]), 1.0f) << c.label;
    }
}

TEST_F(VideoCompositorTest, BasePipelinesAreBuiltOnceAndLazyOnesOnlyWhenNeeded) {
    EXPECT_FALSE(compositor_.HasPipelineForTest("presentComposite"));
    ASSERT_TRUE(compositor_.Composite(Request(5, 3), true)) << compositor_.LastError();
    for (const char* kernel : {"clearWorking", "compositeLayerWithEffects", "compositeSimplePlate",
                               "effectSegmentPass", "presentComposite"}) {
        EXPECT_TRUE(compositor_.HasPipelineForTest(kernel)) << kernel;
    }
    for (const char* kernel : {"smallGaussianBlur", "lookPyramidPass", "outputLutPass", "shutterMix"}) {
        EXPECT_FALSE(compositor_.HasPipelineForTest(kernel)) << kernel;
    }
    // The same device keeps everything; another device starts over.
    compositor_.Configure(device_);
    EXPECT_TRUE(compositor_.HasPipelineForTest("presentComposite"));
    auto other = vy::ui::GraphicsDevice::CreateDefault(false, false, 0, {});
    compositor_.Configure(other);
    EXPECT_FALSE(compositor_.HasPipelineForTest("presentComposite"));
    ASSERT_TRUE(compositor_.Composite(Request(5, 3), true)) << compositor_.LastError();
    EXPECT_TRUE(compositor_.HasPipelineForTest("presentComposite"));
}

TEST_F(VideoCompositorTest, WithoutReadWriteTexturesTheSimplePlateIsNeverBuilt) {
    VideoCompositor general;
    general.ForceGeneralPathForTest(true);
    general.Configure(device_);
    ASSERT_TRUE(general.Composite(Request(5, 3), true)) << general.LastError();
    EXPECT_FALSE(general.HasPipelineForTest("compositeSimplePlate"));
    EXPECT_TRUE(general.HasPipelineForTest("compositeLayerWithEffects"));
}

TEST_F(VideoCompositorTest, ProgramFailuresAreReportedAndTriedAgainNextTime) {
    struct Case {
        const char* label;
        std::function<std::string(std::string)> filter;
        std::string prefix;
        // A program that compiled is kept, so only a compile failure is retried by the same compositor.
        bool sameCompositorRecovers;
    };
    const Case cases[] = {
        {"compile", [](std::string s) { return s + "\nthis is not a shader;\n"; },
         "Vulkan could not compile the video compositor: ", true},
        {"missing base kernel",
         [](std::string s) {
             const std::string name = "void presentComposite(";
             return s.replace(s.find(name), name.size(), "void presentCompositeRenamed(");
         },
         "Vulkan could not find the video compositor function: presentComposite", false},
    };
    for (const Case& c : cases) {
        VideoCompositor::SetSourceFilterForTesting(c.filter);
        VideoCompositor fresh;
        fresh.Configure(device_);
        EXPECT_FALSE(fresh.Composite(Request(3, 3), true)) << c.label;
        EXPECT_EQ(fresh.LastError().rfind(c.prefix, 0), 0u) << c.label << ": " << fresh.LastError();
        EXPECT_GT(fresh.LastError().size(), c.prefix.size() - 1) << c.label;
        VideoCompositor::SetSourceFilterForTesting({});
        EXPECT_EQ(static_cast<bool>(fresh.Composite(Request(3, 3), true)), c.sameCompositorRecovers)
            << c.label;
        VideoCompositor again;
        again.Configure(device_);
        EXPECT_TRUE(again.Composite(Request(3, 3), true)) << c.label << ": " << again.LastError();
    }
}

TEST_F(VideoCompositorTest, ARenamedKernelFailsOnlyTheRequestsThatNeedIt) {
    VideoCompositor::SetSourceFilterForTesting([](std::string s) {
        const std::string name = "void outputEffectPass(";
        return s.replace(s.find(name), name.size(), "void outputEffectPassRenamed(");
    });
    VideoCompositor renamed;
    renamed.Configure(device_);
    CompositeRequest graded = Request(6, 4);
    graded.toneMappingEnabled = true;
    EXPECT_FALSE(renamed.Composite(graded, true));
    EXPECT_EQ(renamed.LastError(), "Vulkan could not find the video compositor function: outputEffectPass");
    EXPECT_TRUE(renamed.Composite(Request(6, 4), true)) << renamed.LastError();
}

TEST_F(VideoCompositorTest, AGpuFailureIsReportedByTheWaitOrWhenItsSlotIsReused) {
    compositor_.FailNextCommandForTest();
    EXPECT_FALSE(compositor_.Composite(Request(8, 8), true));
    EXPECT_EQ(compositor_.LastError(), "The Vulkan compositor command failed: the test asked for a failure");
    ASSERT_TRUE(compositor_.Composite(Request(8, 8), true)) << compositor_.LastError();

    // Not waited for, the failure is not seen by its own call but by the next use of its slot.
    compositor_.FailNextCommandForTest();
    auto unseen = compositor_.Composite(Request(8, 8), false);
    ASSERT_TRUE(unseen);
    unseen.reset();
    EXPECT_FALSE(compositor_.Composite(Request(8, 8), true));
    EXPECT_EQ(compositor_.LastError(), "The previous Vulkan compositor command failed: unknown error");
    // The slot was released and the failure forgotten.
    EXPECT_TRUE(compositor_.Composite(Request(8, 8), true)) << compositor_.LastError();
    EXPECT_EQ(compositor_.OutputSlotCountForTest(), 1u);
}

TEST_F(VideoCompositorTest, HeldFramesTakeTheirOwnSlotsAndDroppedOnesAreReused) {
    auto first = compositor_.Composite(Request(8, 8), false);
    auto second = compositor_.Composite(Request(8, 8), false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->texture, second->texture);
    EXPECT_EQ(compositor_.OutputSlotCountForTest(), 2u);
    void* firstTexture = first->texture;
    first.reset();
    auto third = compositor_.Composite(Request(8, 8), false);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->texture, firstTexture);
    EXPECT_EQ(compositor_.OutputSlotCountForTest(), 2u);
    // 8 x 8: two half-float working pictures, the particle plate (8 bytes a pixel) and BGRA output.
    EXPECT_EQ(compositor_.OutputSlotBytesForTest(), 2u * (64u * 8u * 3u + 64u * 4u));
}

TEST_F(VideoCompositorTest, AlternatingSizesRebuildTheFreeSlotUnlessFramesAreHeld) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(compositor_.Composite(Request(i % 2 ? 6 : 4, 4), true));
    }
    EXPECT_EQ(compositor_.OutputSlotCountForTest(), 1u);
    auto a = compositor_.Composite(Request(4, 4), true);
    auto b = compositor_.Composite(Request(6, 4), true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(compositor_.OutputSlotCountForTest(), 2u);
    void* small = a->texture;
    a.reset();
    b.reset();
    auto again = compositor_.Composite(Request(4, 4), true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->texture, small);
}

TEST_F(VideoCompositorTest, WarmRequestsAllocateNothing) {
    CompositeRequest request = Request(21, 11);
    request.layers.resize(1);
    request.layers[0].opacity = 0;
    request.layers[0].effects.assign(3, Effect(2));
    ASSERT_TRUE(compositor_.Composite(request, true));
    context_->WaitIdle();
    const uint64_t before = context_->AllocatedBytes();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(compositor_.Composite(request, true)) << compositor_.LastError();
    }
    context_->WaitIdle();
    EXPECT_EQ(context_->AllocatedBytes(), before);
}

TEST_F(VideoCompositorTest, CompositorsOnSeveralThreadsShareTheDeviceInOrder) {
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&, t] {
            VideoCompositor own;
            own.Configure(device_);
            for (int i = 0; i < 6; ++i) {
                CompositeRequest request = Request(7 + t, 5);
                request.transparentBackground = (i + t) % 2 == 0;
                auto frame = own.Composite(request, false);
                std::vector<uint8_t> pixels;
                if (!frame || !device_->ReadBgra8(frame->texture, frame->width, frame->height, &pixels) ||
                    pixels[3] != (request.transparentBackground ? 0 : 255)) {
                    ++failures;
                }
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace kvr::gfx
