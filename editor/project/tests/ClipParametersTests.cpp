#include "editor/project/ClipParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Effect.h"
#include "editor/project/Fail.h"
#include "editor/project/MediaItem.h"
#include "editor/project/TranscriptRulesJson.h"

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::CurveFor;
using kvr::project::ParamId;

TEST(ClipParameters, EachIdNamesOneCurveOfTheClipsThatHaveIt) {
    struct Case {
        ParamId id;
        const wchar_t* name;
        bool audio;
        const vy::Curve* (*curve)(const Clip&);
    };
    const Case cases[] = {
        {ParamId::PositionX, L"Position X", false, [](const Clip& c) { return &c.motion.positionX; }},
        {ParamId::PositionY, L"Position Y", false, [](const Clip& c) { return &c.motion.positionY; }},
        {ParamId::Scale, L"Scale", false, [](const Clip& c) { return &c.motion.scale; }},
        {ParamId::ScaleX, L"Scale X", false, [](const Clip& c) { return &c.motion.scaleWidth; }},
        {ParamId::Rotation, L"Rotation", false, [](const Clip& c) { return &c.motion.rotation; }},
        {ParamId::PivotX, L"Pivot X", false, [](const Clip& c) { return &c.motion.anchorX; }},
        {ParamId::PivotY, L"Pivot Y", false, [](const Clip& c) { return &c.motion.anchorY; }},
        {ParamId::OffsetU, L"Offset U", false, [](const Clip& c) { return &c.motion.uv.offsetU; }},
        {ParamId::OffsetV, L"Offset V", false, [](const Clip& c) { return &c.motion.uv.offsetV; }},
        {ParamId::VelocityU, L"Velocity U", false, [](const Clip& c) { return &c.motion.uv.velocityU; }},
        {ParamId::VelocityV, L"Velocity V", false, [](const Clip& c) { return &c.motion.uv.velocityV; }},
        {ParamId::TileU, L"Tile U", false, [](const Clip& c) { return &c.motion.uv.tileU; }},
        {ParamId::TileV, L"Tile V", false, [](const Clip& c) { return &c.motion.uv.tileV; }},
        {ParamId::UvRotation, L"UV Rotation", false, [](const Clip& c) { return &c.motion.uv.rotation; }},
        {ParamId::Opacity, L"Opacity", false, [](const Clip& c) { return &c.opacity; }},
        {ParamId::CropLeft, L"Crop Left", false, [](const Clip& c) { return &c.crop.left; }},
        {ParamId::CropTop, L"Crop Top", false, [](const Clip& c) { return &c.crop.top; }},
        {ParamId::CropRight, L"Crop Right", false, [](const Clip& c) { return &c.crop.right; }},
        {ParamId::CropBottom, L"Crop Bottom", false, [](const Clip& c) { return &c.crop.bottom; }},
        {ParamId::Volume, L"Volume", true, [](const Clip& c) { return &c.audio.gainDb; }},
        {ParamId::Pan, L"Pan", true, [](const Clip& c) { return &c.audio.pan; }},
    };
    Clip audio;
    audio.kind = ClipKind::Audio;
    Clip title;
    title.kind = ClipKind::Title;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        EXPECT_EQ(kvr::project::ParameterName(c.id), c.name);
        const Clip& owner = c.audio ? audio : title;
        const Clip& other = c.audio ? title : audio;
        EXPECT_TRUE(kvr::project::ParameterAppliesToClip(owner, c.id));
        EXPECT_FALSE(kvr::project::ParameterAppliesToClip(other, c.id));
        EXPECT_EQ(CurveFor(owner, c.id), c.curve(owner));
        EXPECT_EQ(CurveFor(other, c.id), nullptr);
    }
    Clip video;
    vy::Curve* x = CurveFor(video, ParamId::PositionX);
    ASSERT_NE(x, nullptr);
    x->constant = 12;
    EXPECT_EQ(video.motion.positionX.constant, 12);
    for (const int unknown : {-1, 21}) {
        EXPECT_EQ(kvr::project::ParameterName(static_cast<ParamId>(unknown)), L"Parameter");
        EXPECT_EQ(CurveFor(video, static_cast<ParamId>(unknown)), nullptr);
        EXPECT_FALSE(kvr::project::ParameterAppliesToClip(video, static_cast<ParamId>(unknown)));
    }
}

TEST(ClipParameters, StabilizationIsStaleOnlyWhenBothIdentitiesAreKnownAndDiffer) {
    struct Case {
        const char* label;
        bool analysed;
        std::uint64_t analysisHigh, analysisLow, itemHigh, itemLow;
        bool stale;
    };
    const Case cases[] = {
        {"no analysis", false, 1, 2, 3, 4, false},
        {"analysis without identity", true, 0, 0, 3, 4, false},
        {"item without identity", true, 1, 2, 0, 0, false},
        {"same content", true, 1, 2, 1, 2, false},
        {"other low half", true, 1, 2, 1, 3, true},
        {"other high half", true, 0, 2, 1, 2, true},
    };
    kvr::project::MediaItem withAnalysis;
    kvr::project::MediaStabilization analysis;
    analysis.samples = std::make_shared<const std::vector<kvr::project::StabilizationSample>>(2);
    withAnalysis.stabilization = analysis;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvr::project::MediaItem item = c.analysed ? withAnalysis : kvr::project::MediaItem{};
        item.identityHigh = c.itemHigh;
        item.identityLow = c.itemLow;
        if (item.stabilization) {
            item.stabilization->identityHigh = c.analysisHigh;
            item.stabilization->identityLow = c.analysisLow;
        }
        EXPECT_EQ(kvr::project::StabilizationIsStale(item), c.stale);
    }
}

TEST(ClipParameters, ReadingRulesSnapshotHoldsExactlyTheSixRules) {
    const kvr::project::TranscriptRules rules{32, 2, 100, 900, 7, 17.5};
    const vy::platform::Json json = kvr::project::TranscriptRulesSnapshotToJson(rules);
    EXPECT_EQ(json.Write(), R"({"charsPerLine":32,"charsPerSecond":17.5,"maxDuration":900,"maxLines":2,)"
                            R"("minDuration":100,"minGap":7})");
}

TEST(ClipParameters, FailWritesTheSentenceOnlyWhereAskedAndDomainsSplitSound) {
    std::string error;
    kvr::project::detail::Fail(&error, "The mask has too many points.");
    EXPECT_EQ(error, "The mask has too many points.");
    kvr::project::detail::Fail(nullptr, "Nobody reads this.");

    using kvr::project::EffectDomain;
    using kvr::project::EffectType;
    for (const int sound : {42, 43, 44, 45, 71}) {
        EXPECT_EQ(kvr::project::DomainOf(static_cast<EffectType>(sound)), EffectDomain::Audio) << sound;
    }
    for (const int picture : {0, 41, 46, 70, 72, 125}) {
        EXPECT_EQ(kvr::project::DomainOf(static_cast<EffectType>(picture)), EffectDomain::Video) << picture;
    }
}

}  // namespace
