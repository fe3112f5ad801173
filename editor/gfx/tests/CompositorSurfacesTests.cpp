#include "editor/gfx/CompositorSurfaces.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/color/CubeLut.h"
#include "testing/GpuContext.h"

namespace kvr::gfx {
namespace {

class CompositorSurfacesTest : public kvr::testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped()) return;
        surfaces_ = std::make_unique<CompositorSurfaces>(context_);
    }
    std::shared_ptr<CompositorSurfaces::Slot> Slot(int w, int h, int depth = 8) {
        std::string error;
        auto slot = surfaces_->AcquireSlot(w, h, depth, &error);
        EXPECT_TRUE(slot) << error;
        return slot;
    }
    std::unique_ptr<CompositorSurfaces> surfaces_;
};

TEST_F(CompositorSurfacesTest, OutputFormatsFollowTheDepth) {
    struct Case {
        int depth;
        vy::gpu::vk::Format format;
    };
    for (const Case& c : {Case{8, vy::gpu::vk::Format::Bgra8}, Case{10, vy::gpu::vk::Format::Rgb10A2},
                          Case{16, vy::gpu::vk::Format::RgbaHalf}}) {
        auto slot = Slot(5, 3, c.depth);
        EXPECT_EQ(slot->output->format(), c.format);
        EXPECT_EQ(slot->workingA->format(), vy::gpu::vk::Format::RgbaHalf);
        surfaces_->ReleaseSlot(*slot);
    }
    // Each depth change rebuilt the one free slot.
    EXPECT_EQ(surfaces_->slots().size(), 1u);
}

TEST_F(CompositorSurfacesTest, IdleSlotsBeyondFourAreTrimmedOldestFirstUnderMemoryPressure) {
    std::vector<std::shared_ptr<CompositorSurfaces::Slot>> held;
    for (int i = 0; i < 7; ++i) held.push_back(Slot(4, 4));
    ASSERT_EQ(surfaces_->slots().size(), 7u);
    // Still claimed: nothing may go, whatever the pressure.
    surfaces_->SetWorkingSetForTest(1, true);
    surfaces_->TrimIdleSlots(nullptr);
    EXPECT_EQ(surfaces_->slots().size(), 7u);
    for (auto& slot : held) surfaces_->ReleaseSlot(*slot);
    // Below the threshold nothing is trimmed either.
    surfaces_->SetWorkingSetForTest(uint64_t{1} << 50, false);
    surfaces_->TrimIdleSlots(nullptr);
    EXPECT_EQ(surfaces_->slots().size(), 7u);
    surfaces_->SetWorkingSetForTest(1, false);
    auto kept = Slot(4, 4);  // takes slot 0, the oldest, and trims the next oldest
    ASSERT_EQ(surfaces_->slots().size(), 4u);
    EXPECT_EQ(surfaces_->slots()[0], held[0]);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(surfaces_->slots()[i], held[i + 3]);
}

TEST_F(CompositorSurfacesTest, EffectSurfaceSetsAreReusedBySizeAndKeptWithinTheirBudget) {
    EXPECT_EQ(CompositorSurfaces::kSurfaceBudgetBytes, 384u * 1024 * 1024);
    EXPECT_EQ(CompositorSurfaces::SurfaceSetBytes(64, 36), 2304u * 32 / 3 * 2 + 2304u * 8 / 3);
    auto slot = Slot(8, 8);
    std::string error;
    auto* a = surfaces_->AcquireEffectSurfaces(*slot, 17, 9, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->full0->MipLevels(), 5);
    EXPECT_EQ(a->levels[0]->Width(), 8);   // 17 >> 1
    EXPECT_EQ(a->levels[0]->Height(), 4);  // 9 >> 1
    EXPECT_EQ(a->levels[2]->Width(), 2);   // 17 >> 3
    EXPECT_EQ(a->levels[2]->Height(), 1);  // 9 < 16
    EXPECT_EQ(surfaces_->AcquireEffectSurfaces(*slot, 17, 9, &error), a);
    // Four sizes fill the four sets; a fifth rebuilds the least recently used.
    for (int w : {20, 21, 22}) ASSERT_TRUE(surfaces_->AcquireEffectSurfaces(*slot, w, 9, &error));
    ASSERT_TRUE(surfaces_->AcquireEffectSurfaces(*slot, 17, 9, &error));
    auto* e = surfaces_->AcquireEffectSurfaces(*slot, 30, 9, &error);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->width, 30u);
    int sizes20 = 0;
    for (const auto& set : slot->surfaces) sizes20 += set.lastUse != 0 && set.width == 20;
    EXPECT_EQ(sizes20, 0);
    // Over the budget, the oldest other sets are emptied until the rest fits.
    surfaces_->SetBudgetsForTest(CompositorSurfaces::SurfaceSetBytes(30, 9) * 2,
                                 CompositorSurfaces::kHeldBudgetBytes);
    ASSERT_TRUE(surfaces_->AcquireEffectSurfaces(*slot, 31, 9, &error));
    int filled = 0;
    for (const auto& set : slot->surfaces) filled += set.lastUse != 0;
    EXPECT_EQ(filled, 1);
    // Three half-float pictures and BGRA output of 8 x 8, two 31 x 9 pictures with a third more for
    // their mips, and the reduced levels 15 x 4, 7 x 2, 3 x 1 and four of 1 x 1.
    EXPECT_EQ(CompositorSurfaces::SlotBytes(*slot),
              64u * 8 * 3 + 64u * 4 + 2u * (2232 + 744) + (60u + 14 + 3 + 4) * 8);
}

TEST_F(CompositorSurfacesTest, HeldBackdropsAreFoundByContentAndEvictedLeastRecentlyUsed) {
    auto design = [](float seed) {
        CompositeEffect e;
        e.kind = kBackdropKind;
        e.parameters[4] = seed;
        return e;
    };
    std::string error;
    bool reused = true;
    CompositorSurfaces::HeldEntry* first =
        surfaces_->AcquireHeldBackdrop(design(1), 8, 4, CompositeBlendSpace::Linear, &reused, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(reused);
    // Not drawn yet, so not reusable; once filled, the same content is a hit.
    EXPECT_NE(surfaces_->AcquireHeldBackdrop(design(1), 8, 4, CompositeBlendSpace::Linear, &reused, &error),
              nullptr);
    EXPECT_FALSE(reused);
    for (auto& entry : surfaces_->held()) entry.filled = entry.texture != nullptr;
    auto* hit = surfaces_->AcquireHeldBackdrop(design(1), 8, 4, CompositeBlendSpace::Linear, &reused, &error);
    EXPECT_TRUE(reused);
    EXPECT_EQ(hit->texture->Width(), 8);
    EXPECT_NE(BackdropPlateContentKey(design(1), 8, 4, CompositeBlendSpace::Linear),
              BackdropPlateContentKey(design(1), 8, 4, CompositeBlendSpace::Gamma));
    // Three more designs fill the cache; a fifth replaces the least recently used (design 2).
    for (float seed : {2.0f, 3.0f, 4.0f}) {
        ASSERT_TRUE(
            surfaces_->AcquireHeldBackdrop(design(seed), 8, 4, CompositeBlendSpace::Linear, &reused, &error));
    }
    for (auto& entry : surfaces_->held()) entry.filled = true;
    ASSERT_TRUE(
        surfaces_->AcquireHeldBackdrop(design(1), 8, 4, CompositeBlendSpace::Linear, &reused, &error));
    ASSERT_TRUE(
        surfaces_->AcquireHeldBackdrop(design(5), 8, 4, CompositeBlendSpace::Linear, &reused, &error));
    const uint64_t evicted = BackdropPlateContentKey(design(2), 8, 4, CompositeBlendSpace::Linear);
    for (const auto& entry : surfaces_->held()) EXPECT_NE(entry.key, evicted);
    auto telemetry = surfaces_->Telemetry();
    EXPECT_EQ(telemetry.hits, 2u);
    EXPECT_EQ(telemetry.misses, 6u);
    EXPECT_EQ(telemetry.entries, 4u);
    EXPECT_EQ(telemetry.bytes, 4u * 8 * 4 * 8);
    // Past the byte budget the older entries go.
    EXPECT_EQ(CompositorSurfaces::kHeldBudgetBytes, 128u * 1024 * 1024);
    surfaces_->SetBudgetsForTest(CompositorSurfaces::kSurfaceBudgetBytes, 16 * 8 * 8 + 8 * 4 * 8);
    ASSERT_TRUE(
        surfaces_->AcquireHeldBackdrop(design(6), 16, 8, CompositeBlendSpace::Linear, &reused, &error));
    EXPECT_EQ(surfaces_->Telemetry().entries, 2u);
    // An injected failure names the cache, once.
    surfaces_->FailNextEffectResourceAllocation();
    EXPECT_FALSE(
        surfaces_->AcquireHeldBackdrop(design(7), 8, 4, CompositeBlendSpace::Linear, &reused, &error));
    EXPECT_EQ(error, "Vulkan could not allocate the held Backdrop cache.");
    EXPECT_TRUE(
        surfaces_->AcquireHeldBackdrop(design(7), 8, 4, CompositeBlendSpace::Linear, &reused, &error));
}

TEST_F(CompositorSurfacesTest, AnimatedPlatesAndBuffersAreKeptForReuse) {
    auto slot = Slot(8, 8);
    std::string error;
    auto one = surfaces_->AcquireAnimatedBackdrop(*slot, 8, 8, 1, &error);
    auto two = surfaces_->AcquireAnimatedBackdrop(*slot, 4, 4, 3, &error);
    auto four = surfaces_->AcquireAnimatedBackdrop(*slot, 2, 2, 4, &error);
    ASSERT_TRUE(one && two && four);
    EXPECT_EQ(slot->animatedPlates[1].texture, two);
    EXPECT_EQ(surfaces_->AcquireAnimatedBackdrop(*slot, 4, 4, 2, &error), two);
    surfaces_->FailNextEffectResourceAllocation();
    EXPECT_FALSE(surfaces_->AcquireAnimatedBackdrop(*slot, 4, 4, 2, &error));
    EXPECT_EQ(error, "Vulkan could not allocate the animated Backdrop plate.");

    ASSERT_TRUE(surfaces_->EnsureEffectBuffer(*slot, 10, &error));
    EXPECT_EQ(slot->effectBufferCapacity, 4096u);
    auto buffer = slot->effectBuffer;
    ASSERT_TRUE(surfaces_->EnsureEffectBuffer(*slot, 4096, &error));
    EXPECT_EQ(slot->effectBuffer, buffer);
    ASSERT_TRUE(surfaces_->EnsureEffectBuffer(*slot, 4097, &error));
    EXPECT_EQ(slot->effectBufferCapacity, 8192u);

    ASSERT_TRUE(surfaces_->EnsureShutterTextures(6, 5, &error));
    auto shutter = surfaces_->shutterTextures()[2];
    ASSERT_TRUE(surfaces_->EnsureShutterTextures(6, 5, &error));
    EXPECT_EQ(surfaces_->shutterTextures()[2], shutter);
    ASSERT_TRUE(surfaces_->EnsurePlacementSurface(8, 8, &error));
    EXPECT_EQ(surfaces_->placementSurface()->Width(), 8);
}

TEST_F(CompositorSurfacesTest, TheLookupTableIsRebuiltForEveryNewTableObject) {
    auto curve = std::make_shared<vy::color::CubeLut>();
    curve->kind = 0;
    curve->size = 33;
    for (int i = 0; i < 33; ++i) curve->entries.push_back({i / 32.0f, 1.0f - i / 32.0f, 0.5f});
    std::string error;
    ASSERT_TRUE(surfaces_->EnsureLut(curve, &error)) << error;
    ASSERT_TRUE(surfaces_->EnsureLut(curve, &error));
    EXPECT_EQ(surfaces_->LutUploadCountForTest(), 1u);
    auto texture = surfaces_->lutTexture();
    EXPECT_EQ(texture->Width(), 33);
    EXPECT_EQ(texture->Depth(), 33);

    // A 1D table spreads over the cube: red follows x, green y, blue z.
    vy::gpu::vk::Queue queue(context_);
    auto commands = queue.MakeCommandBuffer(nullptr);
    auto read = commands->ReadBack(*texture, 0, nullptr);
    ASSERT_TRUE(read && commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    const auto* texels = static_cast<const float*>(read->Data());
    for (size_t z : {0u, 7u, 32u}) {
        for (size_t y : {0u, 16u}) {
            for (size_t x : {0u, 5u, 32u}) {
                const float* t = texels + ((z * 33 + y) * 33 + x) * 4;
                EXPECT_EQ(t[0], x / 32.0f);
                EXPECT_EQ(t[1], 1.0f - y / 32.0f);
                EXPECT_EQ(t[2], 0.5f);
                EXPECT_EQ(t[3], 1.0f);
            }
        }
    }

    // An equal table in a new object uploads again, even after the caller dropped the first one: the
    // old table is held, so its address cannot come back as the new table's.
    auto copy = std::make_shared<vy::color::CubeLut>(*curve);
    curve.reset();
    ASSERT_TRUE(surfaces_->EnsureLut(copy, &error));
    EXPECT_EQ(surfaces_->LutUploadCountForTest(), 2u);

    auto broken = std::make_shared<vy::color::CubeLut>(*copy);
    broken->size = 1;
    EXPECT_FALSE(surfaces_->EnsureLut(broken, &error));
    EXPECT_EQ(error, "The output LUT request is invalid.");
    EXPECT_FALSE(surfaces_->EnsureLut(nullptr, &error));
}

}  // namespace
}  // namespace kvr::gfx
