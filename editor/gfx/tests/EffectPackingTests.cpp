#include "editor/gfx/EffectPacking.h"

#include <gtest/gtest.h>

#include "testing/GpuContext.h"

namespace kvr::gfx {
namespace {

CompositeEffect Effect(uint32_t kind, std::initializer_list<std::pair<int, float>> slots = {}) {
    CompositeEffect e;
    e.kind = kind;
    e.parameters[kCompositeEffectMixSlot] = 100;
    for (auto [slot, value] : slots) e.parameters[static_cast<size_t>(slot)] = value;
    return e;
}

// What one segment should hold: its record count and the pass that follows it.
struct Expected {
    uint32_t count;
    bool blur = false;
    bool special = false;
    bool pyramid = false;
};

class EffectPackingTest : public kvr::testing::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped()) return;
        surfaces_ = std::make_unique<CompositorSurfaces>(context_);
        std::string error;
        slot_ = surfaces_->AcquireSlot(16, 9, 8, &error);
        ASSERT_TRUE(slot_) << error;
    }
    std::unique_ptr<CompositorSurfaces> surfaces_;
    std::shared_ptr<CompositorSurfaces::Slot> slot_;
};

TEST_F(EffectPackingTest, StacksAreCutWhereAnEffectNeedsCompletedPixels) {
    const CompositeEffect bc = Effect(2), adjust = Effect(3), overlay = Effect(kOverlayKind);
    struct Case {
        const char* label;
        std::vector<CompositeEffect> stack;
        std::vector<Expected> segments;
    };
    const Case cases[] = {
        {"fused colour effects", {bc, adjust, overlay}, {{3}}},
        {"a look after an effect", {adjust, Effect(kLookKind)}, {{1}, {1}}},
        {"a look first asks for the pyramid only with its flag",
         {Effect(kLookKind, {{90, 1}}), adjust},
         {{2, false, false, true}}},
        {"a look without its flag", {Effect(kLookKind), adjust}, {{2}}},
        {"a lone blur", {Effect(kGaussianBlurKind, {{0, 8}})}, {{0, true}, {0}}},
        {"blur in the middle", {bc, Effect(kGaussianBlurKind), adjust}, {{1, true}, {1}}},
        {"two transforms", {Effect(kTransformKind), Effect(kTransformKind)}, {{1}, {1}}},
        {"a spreading key cuts", {bc, Effect(kLumaKeyKind, {{4, 2}})}, {{1}, {1}}},
        {"a plain key fuses", {bc, Effect(kChromaKeyKind)}, {{2}}},
        {"a field backdrop cuts", {bc, Effect(kBackdropKind, {{0, 40}})}, {{1}, {1}}},
        {"a small backdrop fuses", {bc, Effect(kBackdropKind, {{0, 5}})}, {{2}}},
        {"post effects cut", {bc, Effect(20), Effect(40)}, {{1}, {1}, {1}}},
        {"a special pass ends a segment", {bc, Effect(kReceiverKind), adjust}, {{1, false, true}, {1}}},
        {"aperture leaves the stack", {bc, Effect(kApertureKind), adjust}, {{2}}},
        {"an optical post effect first reads the pyramid",
         {Effect(29, {{0, 50}, {1, 40}})},
         {{1, false, false, true}}},
        {"an inactive optical post effect does not", {Effect(29, {{1, 40}})}, {{1}}},
        {"empty stack", {}, {{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CompositeLayer layer;
        layer.sourceWidth = 16;
        layer.sourceHeight = 9;
        layer.effects = c.stack;
        EffectPacker packer(surfaces_.get(), slot_.get(), CompositeBlendSpace::Linear);
        std::vector<EffectSegment> segments;
        const CompositeEffect* aperture = nullptr;
        std::string error;
        ASSERT_TRUE(packer.PackLayer(layer, &segments, &aperture, &error)) << error;
        ASSERT_EQ(segments.size(), c.segments.size());
        uint32_t total = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            const EffectSegment& s = segments[i];
            EXPECT_EQ(s.count, c.segments[i].count) << "segment " << i;
            EXPECT_EQ(s.blur, c.segments[i].blur) << "segment " << i;
            EXPECT_EQ(s.receiver, c.segments[i].special) << "segment " << i;
            EXPECT_EQ(s.needsLookPyramid, c.segments[i].pyramid) << "segment " << i;
            EXPECT_EQ(s.offset % 256, 0u);
            total += s.count + (s.blur || s.receiver ? 1 : 0);
        }
        EXPECT_EQ(packer.PackedCount(), total);
        EXPECT_EQ(aperture != nullptr, c.label == std::string("aperture leaves the stack"));
    }
}

TEST_F(EffectPackingTest, RecordsCarryKindsSlotsGradientsAndPassSettings) {
    CompositeLayer layer;
    layer.sourceWidth = 16;
    layer.sourceHeight = 9;
    layer.sourceTransfer = CompositeTransfer::Pq;
    layer.sourcePrimaries = CompositePrimaries::Rec2020;
    CompositeEffect overlay = Effect(kOverlayKind, {{3, 0.25f}});
    overlay.gradient.shape = 2;
    overlay.gradient.colorStopCount = 2;
    overlay.gradient.colorStops[1] = {0.5f, {0.1f, 0.2f, 0.3f}, 40.0f, 1};
    overlay.gradient.opacityStopCount = 1;
    overlay.gradient.opacityStops[0] = {0.0f, 0.75f, 50.0f, 0};
    CompositeEffect film = Effect(kFilmEmulationKind, {{kCompositeEffectMixSlot, 40}});
    CompositeEffect blur = Effect(kGaussianBlurKind, {{0, 12}, {1, 0.2f}, {kCompositeEffectMixSlot, 150}});
    layer.effects = {overlay, film, blur};
    EffectPacker packer(surfaces_.get(), slot_.get(), CompositeBlendSpace::Linear);
    std::vector<EffectSegment> segments;
    std::string error;
    ASSERT_TRUE(packer.PackLayer(layer, &segments, nullptr, &error)) << error;
    ASSERT_EQ(segments.size(), 3u);
    const MetalEffect& record = packer.RecordAt(segments[0].offset);
    EXPECT_EQ(record.header[0], kOverlayKind);
    EXPECT_EQ(record.parameters[3], 0.25f);
    EXPECT_EQ(record.gradient[0][0], 2.0f);
    EXPECT_EQ(record.gradient[2][1], 2.0f);
    EXPECT_EQ(record.colorStops[2][3], 0.3f);
    EXPECT_EQ(record.colorStops[3][0], 40.0f);
    EXPECT_EQ(record.colorStops[3][1], 1.0f);
    EXPECT_EQ(record.opacityStops[0][1], 0.75f);
    EXPECT_TRUE(segments[0].filmEmulation);
    EXPECT_FLOAT_EQ(segments[0].special.mix, 0.4f);
    EXPECT_EQ(segments[0].special.lookParams[24], 4.0f);
    EXPECT_EQ(segments[0].special.lookParams[25], 2.0f);
    EXPECT_TRUE(segments[1].blur);
    EXPECT_EQ(segments[1].count, 0u);
    EXPECT_EQ(segments[1].blurRadius, 12.0f);
    EXPECT_FALSE(segments[1].blurRepeatEdges);
    EXPECT_EQ(segments[1].blurMix, 1.0f);
    EXPECT_EQ(segments[2].count, 0u);
}

TEST_F(EffectPackingTest, TheEffectLimitCountsEveryLayerAndPass) {
    struct Case {
        const char* label;
        size_t fused;
        bool extraBlur;
        bool fits;
    };
    for (const Case& c :
         {Case{"512 fused", 512, false, true}, Case{"513 fused", 513, false, false},
          Case{"511 and a blur", 511, true, true}, Case{"512 and a blur", 512, true, false}}) {
        CompositeLayer a, b;
        a.effects.assign(c.fused / 2, Effect(2));
        b.effects.assign(c.fused - c.fused / 2, Effect(3));
        if (c.extraBlur) b.effects.push_back(Effect(kGaussianBlurKind));
        EffectPacker packer(surfaces_.get(), slot_.get(), CompositeBlendSpace::Linear);
        std::vector<EffectSegment> segments;
        std::string error;
        const bool ok = packer.PackLayer(a, &segments, nullptr, &error) &&
                        packer.PackLayer(b, &segments, nullptr, &error);
        EXPECT_EQ(ok, c.fits) << c.label;
        EXPECT_EQ(packer.LimitHit(), !c.fits) << c.label;
    }
}

TEST_F(EffectPackingTest, BackdropsTakeOnePlatePerSegmentSizedByTheirDivisor) {
    struct Case {
        const char* label;
        float design;
        float divisorChoice;
        int width, height;
        uint32_t divisor;
    };
    const Case cases[] = {
        {"tier 0 keeps full size", 3, 0, 1920, 1080, 1},
        {"tier 0 halves above HD", 3, 0, 1921, 1080, 2},
        {"tier 1 is full size", 9, 0, 3840, 2160, 1},
        {"tier 2 halves", 17, 0, 1280, 720, 2},
        {"tier 2 quarters above HD", 17, 0, 3840, 2160, 4},
        {"designs above 23 are full size", 50, 0, 3840, 2160, 1},
        {"a chosen divisor of 3 is 4", 50, 3, 16, 9, 4},
        {"a chosen divisor of 2", 3, 2.2f, 16, 9, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackdropPlateDivisor(Effect(kBackdropKind, {{0, c.design}, {11, c.divisorChoice}}), c.width,
                                       c.height),
                  c.divisor)
            << c.label;
    }

    CompositeLayer layer;
    layer.sourceWidth = 15;
    layer.sourceHeight = 9;
    // Two backdrops in one segment: the first reads its plate, the second is evaluated per pixel.
    layer.effects = {Effect(kBackdropKind, {{0, 17}, {95, 1}}), Effect(kBackdropKind, {{0, 3}})};
    EffectPacker packer(surfaces_.get(), slot_.get(), CompositeBlendSpace::Gamma);
    std::vector<EffectSegment> segments;
    std::string error;
    ASSERT_TRUE(packer.PackLayer(layer, &segments, nullptr, &error)) << error;
    ASSERT_EQ(segments.size(), 1u);
    const EffectSegment& s = segments[0];
    const MetalEffect& first = packer.RecordAt(s.offset);
    const MetalEffect& second = packer.RecordAt(s.offset + sizeof(MetalEffect));
    EXPECT_EQ(first.header[1], 2u);
    EXPECT_EQ(first.header[2], 1u);
    EXPECT_EQ(first.header[3], 1u);
    EXPECT_EQ(second.header[2], 0u);
    EXPECT_EQ(second.header[3], 0u);
    EXPECT_EQ(s.plateSize[0], 8u);
    EXPECT_EQ(s.plateSize[1], 5u);
    ASSERT_TRUE(s.heldEntry && s.plate);
    EXPECT_TRUE(s.drawPlate);
    EXPECT_TRUE(s.heldPlateDrawn);
    EXPECT_EQ(s.backdropOffset, s.offset);

    // A filled held plate is reused without drawing; an animated one is drawn every frame.
    s.heldEntry->filled = true;
    EffectPacker again(surfaces_.get(), slot_.get(), CompositeBlendSpace::Gamma);
    ASSERT_TRUE(again.PackLayer(layer, &segments, nullptr, &error));
    EXPECT_FALSE(segments[0].drawPlate);
    layer.effects = {Effect(kBackdropKind, {{0, 3}})};
    ASSERT_TRUE(again.PackLayer(layer, &segments, nullptr, &error));
    EXPECT_TRUE(segments[0].drawPlate);
    EXPECT_EQ(segments[0].heldEntry, nullptr);
    EXPECT_EQ(segments[0].plate, slot_->animatedPlates[0].texture);
}

TEST_F(EffectPackingTest, ParticlesTakePlateZeroAndMoveGeneratedPlatesUp) {
    CompositeLayer layer;
    layer.sourceWidth = 20;
    layer.sourceHeight = 10;
    CompositeEffect particles = Effect(kParticleSystemKind);
    particles.particles.particleCount = 9000;
    particles.particles.particleBlendMode = 12;
    particles.particles.loopMode = -2;
    particles.particles.time = 1.5f;
    layer.effects = {particles, Effect(kGeneratedPlateKind, {{0, 1}}), Effect(kGeneratedPlateKind, {{0, 7}})};
    EffectPacker packer(nullptr, nullptr, CompositeBlendSpace::Linear);
    std::vector<EffectSegment> segments;
    std::string error;
    ASSERT_TRUE(packer.PackLayer(layer, &segments, nullptr, &error));
    ASSERT_EQ(segments.size(), 1u);
    const EffectSegment& s = segments[0];
    EXPECT_TRUE(s.hasParticles);
    EXPECT_EQ(s.particleCount, 4000u);
    EXPECT_EQ(s.particleBlendMode, 12u);
    EXPECT_EQ(s.particleConstants.meta[0], 4000u);
    EXPECT_EQ(s.particleConstants.meta[1], 0u);
    EXPECT_EQ(s.particleConstants.frameTimeLife[0], 20.0f);
    EXPECT_EQ(s.particleConstants.frameTimeLife[2], 1.5f);
    EXPECT_EQ(packer.RecordAt(s.offset).header[0], kGeneratedPlateKind);
    EXPECT_EQ(packer.RecordAt(s.offset).parameters[1], 12.0f);
    EXPECT_EQ(packer.RecordAt(s.offset + sizeof(MetalEffect)).parameters[0], 2.0f);
    EXPECT_EQ(packer.RecordAt(s.offset + 2 * sizeof(MetalEffect)).parameters[0], 3.0f);
}

TEST_F(EffectPackingTest, SolidLayersDropThePyramidAndOutputStepsPackInOrder) {
    CompositeLayer solid;
    solid.solid = true;
    solid.effects = {Effect(kLookKind, {{90, 1}})};
    EffectPacker packer(nullptr, nullptr, CompositeBlendSpace::Linear);
    std::vector<EffectSegment> segments;
    std::string error;
    ASSERT_TRUE(packer.PackLayer(solid, &segments, nullptr, &error));
    EXPECT_FALSE(segments[0].needsLookPyramid);
    EXPECT_EQ(packer.RecordAt(segments[0].offset).parameters[90], 0.0f);

    CompositeRequest request;
    request.toneMappingEnabled = true;
    request.toneMappingExposure = 1.5f;
    request.toneMappingMethod = 2;
    request.outputLookEnabled = true;
    request.outputLook.parameters[90] = 1;
    request.sdrConformEnabled = true;
    request.sdrConformSoftKnee = 30;
    std::vector<EffectSegment> output;
    ASSERT_TRUE(packer.PackOutputSteps(request, &output));
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(packer.RecordAt(output[0].offset).header[0], kToneMappingKind);
    EXPECT_EQ(packer.RecordAt(output[0].offset).parameters[0], 1.5f);
    EXPECT_EQ(packer.RecordAt(output[0].offset).parameters[3], 2.0f);
    EXPECT_EQ(packer.RecordAt(output[1].offset).header[0], kLookKind);
    EXPECT_TRUE(output[1].needsLookPyramid);
    EXPECT_EQ(packer.RecordAt(output[2].offset).header[0], kSdrConformKind);
    EXPECT_EQ(packer.RecordAt(output[2].offset).parameters[2], 30.0f);
    EXPECT_EQ(packer.PackedCount(), 4u);
}

}  // namespace
}  // namespace kvr::gfx
