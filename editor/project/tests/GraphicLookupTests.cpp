#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/GraphicDefinition.h"
#include "testing/GraphicTesting.h"

namespace {

using kvr::project::GraphicDefinition;
using kvr::project::GraphicFitAnchor;
using kvr::project::GraphicFitMode;
using kvr::project::GraphicInstance;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeRole;
using kvr::project::GraphicParameterOverride;
using kvr::project::GraphicParameterType;
using kvr::project::kUnsetSourcePoint;
using kvr::project::MediaFill;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kFrame24 = kSecond / 24;

TEST(GraphicLookups, FindTheFirstItemWithAnId) {
    GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    d.nodes.push_back(d.nodes[0]);
    EXPECT_EQ(kvr::project::FindGraphicNode(d, "layers"), &d.nodes[0]);
    EXPECT_EQ(kvr::project::FindGraphicNode(d, "star")->kind, kvr::project::GraphicNodeKind::Polystar);
    EXPECT_EQ(kvr::project::FindGraphicNode(d, "Star"), nullptr);
    EXPECT_EQ(kvr::project::FindGraphicFont(d, "inter"), &d.fonts[0]);
    EXPECT_EQ(kvr::project::FindGraphicFont(d, ""), nullptr);
    EXPECT_EQ(kvr::project::FindGraphicParameter(d, "photo")->type, GraphicParameterType::Media);
    const GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
    EXPECT_EQ(kvr::project::FindGraphicOverride(instance, "size"), &instance.overrides[0]);
    EXPECT_EQ(kvr::project::FindGraphicOverride(instance, "photo"), nullptr);
}

TEST(GraphicLookups, CanvasPlacementFitsStretchesAndAnchors) {
    struct Row {
        const char* label;
        std::int32_t cw, ch;
        GraphicFitMode fit;
        std::uint32_t anchor;
        std::int32_t w, h;
        kvr::project::GraphicCanvasPlacement expected;
    };
    const Row rows[] = {
        {"same aspect, smaller", 1920, 1080, GraphicFitMode::Fit, 4, 1280, 720, {2.0 / 3, 2.0 / 3, 0, 0}},
        {"same aspect, any anchor", 1920, 1080, GraphicFitMode::Fit, 8, 3840, 2160, {2, 2, 0, 0}},
        {"square at right", 1080, 1080, GraphicFitMode::Fit, 5, 1920, 1080, {1, 1, 840, 0}},
        {"square at center", 1080, 1080, GraphicFitMode::Fit, 4, 1920, 1080, {1, 1, 420, 0}},
        {"square at top left", 1080, 1080, GraphicFitMode::Fit, 0, 1920, 1080, {1, 1, 0, 0}},
        {"wide into tall at bottom",
         1920,
         1080,
         GraphicFitMode::Fit,
         7,
         1080,
         1920,
         {0.5625, 0.5625, 0, 1312.5}},
        {"unknown anchor centres", 1080, 1080, GraphicFitMode::Fit, 9, 1920, 1080, {1, 1, 420, 0}},
        {"stretch", 1920, 1080, GraphicFitMode::Stretch, 0, 1000, 1000, {1000.0 / 1920, 1000.0 / 1080, 0, 0}},
        {"zero output width", 1920, 1080, GraphicFitMode::Fit, 4, 0, 1080, {1, 1, 0, 0}},
        {"zero canvas height", 1920, 0, GraphicFitMode::Stretch, 4, 1920, 1080, {1, 1, 0, 0}},
        {"tallest canvas",
         16384,
         1,
         GraphicFitMode::Fit,
         4,
         1920,
         1080,
         {1920.0 / 16384, 1920.0 / 16384, 0, (1080 - 1920.0 / 16384) / 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphicDefinition d;
        d.canvasWidth = r.cw;
        d.canvasHeight = r.ch;
        d.fit = r.fit;
        d.fitAnchor = GraphicFitAnchor{r.anchor};
        const kvr::project::GraphicCanvasPlacement p = kvr::project::PlaceGraphicCanvas(d, r.w, r.h);
        EXPECT_DOUBLE_EQ(p.scaleX, r.expected.scaleX);
        EXPECT_DOUBLE_EQ(p.scaleY, r.expected.scaleY);
        EXPECT_DOUBLE_EQ(p.offsetX, r.expected.offsetX);
        EXPECT_DOUBLE_EQ(p.offsetY, r.expected.offsetY);
        if (r.expected.offsetX == 0) {
            EXPECT_EQ(p.offsetX, 0.0);
        }
        if (r.expected.offsetY == 0) {
            EXPECT_EQ(p.offsetY, 0.0);
        }
    }
}

TEST(GraphicLookups, SampleTimeSnapsToTheAuthoredFrameOnlyWhenQuantizing) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* label;
        vy::Rational rate;
        bool quantize;
        std::int64_t time;
        std::int64_t expected;
    };
    const Row rows[] = {
        {"24/1, a frame and a half", {24, 1}, true, kFrame24 * 3 / 2, 10'584'000'000},
        {"24/1 without quantizing", {24, 1}, false, kFrame24 * 3 / 2, kFrame24 * 3 / 2},
        {"0/1 leaves the time", {0, 1}, true, 12345, 12345},
        {"24/1 before zero", {24, 1}, true, -1, -kFrame24},
        {"48/2 is 24 per second", {48, 2}, true, kFrame24 + 5, kFrame24},
        {"30000/1001, third frame", {30000, 1001}, true, 2 * 8'475'667'200 + 1, 2 * 8'475'667'200},
        {"negative rate", {-24, 1}, true, 777, 777},
        {"a frame past 64 bits of ticks", {1, kMax}, true, 777, 777},
        {"the last tick", {24, 1}, true, kMax, kMax / kFrame24 * kFrame24},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphicDefinition d;
        d.frameRate = r.rate;
        d.frameQuantize = r.quantize;
        EXPECT_EQ(kvr::project::GraphicSampleTime(d, r.time), r.expected);
    }
}

TEST(GraphicLookups, GuideFlagsFollowParentsThatComeFirst) {
    struct Entry {
        const char* id;
        const char* parent;
        GraphicNodeRole role;
    };
    struct Row {
        const char* label;
        std::vector<Entry> nodes;
        std::vector<bool> expected;
    };
    constexpr auto content = GraphicNodeRole::Content;
    constexpr auto guide = GraphicNodeRole::GuideLayer;
    const Row rows[] = {
        {"no guide layer", {{"a", "", content}, {"b", "a", content}}, {false, false}},
        {"child before its guide parent",
         {{"early", "g", content},
          {"g", "", guide},
          {"x", "g", content},
          {"y", "x", content},
          {"z", "", content},
          {"w", "z", content}},
         {false, true, true, true, false, false}},
        {"a repeated id keeps its first place",
         {{"a", "", guide}, {"a", "", content}, {"b", "a", content}},
         {true, false, true}},
        {"unknown parent", {{"g", "", guide}, {"b", "nowhere", content}}, {true, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        std::vector<GraphicNode> nodes;
        for (const Entry& e : r.nodes) {
            GraphicNode n;
            n.id = e.id;
            n.parentId = e.parent;
            n.role = e.role;
            nodes.push_back(n);
        }
        EXPECT_EQ(kvr::project::GraphicNodesInGuides(nodes), r.expected);
    }
}

TEST(GraphicLookups, MediaComesFromAMatchingOverrideElseTheDefault) {
    GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    const MediaFill picked{5, 0, kSecond};
    struct Row {
        const char* label;
        const char* parameter;
        std::vector<GraphicParameterOverride> overrides;
        MediaFill expected;
    };
    GraphicParameterOverride media = kvr::testing::GraphicOverride("photo", GraphicParameterType::Media);
    media.value.media = picked;
    GraphicParameterOverride wrongType = kvr::testing::GraphicOverride("photo", GraphicParameterType::Number);
    wrongType.value.media = picked;
    GraphicParameterOverride onNumber = kvr::testing::GraphicOverride("size", GraphicParameterType::Media);
    onNumber.value.media = picked;
    const Row rows[] = {
        {"no override", "photo", {}, {}},
        {"media override", "photo", {media}, picked},
        {"override of another type", "photo", {wrongType}, {}},
        {"parameter of another type", "size", {onNumber}, {}},
        {"unknown parameter", "gone", {media}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphicInstance instance;
        instance.overrides = r.overrides;
        EXPECT_EQ(kvr::project::EffectiveGraphicMedia(d, instance, r.parameter), r.expected);
    }
    EXPECT_EQ(MediaFill{}.sourceIn, kUnsetSourcePoint);
    EXPECT_EQ(MediaFill{}.sourceOut, std::numeric_limits<std::int64_t>::min());
}

TEST(GraphicLookups, MediaSlotsListEveryMediaParameterWithItsFirstVideoNode) {
    GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    d.parameters[0].type = GraphicParameterType::Media;
    d.parameters[0].label = L"Logo";
    d.parameters[0].group = L"Brand";
    GraphicNode& slot = d.nodes[6];
    ASSERT_EQ(slot.id, "slot");
    slot.videoFit = kvr::project::GraphicVideoFit::Contain;
    slot.fitBeforeTransform = true;
    GraphicNode second = slot;
    second.id = "slot-2";
    second.videoFit = kvr::project::GraphicVideoFit::Cover;
    d.nodes.push_back(second);
    GraphicInstance instance;
    GraphicParameterOverride media = kvr::testing::GraphicOverride("photo", GraphicParameterType::Media);
    media.value.media = {3, kUnsetSourcePoint, kSecond};
    instance.overrides.push_back(media);

    const std::vector<kvr::project::GraphicMediaSlot> slots = kvr::project::GraphicMediaSlots(d, instance);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0],
              (kvr::project::GraphicMediaSlot{
                  "headline", L"Logo", L"Brand", "", kvr::project::GraphicVideoFit::Cover, false, {}}));
    EXPECT_EQ(slots[1], (kvr::project::GraphicMediaSlot{"photo", L"Parameter", L"", "slot",
                                                        kvr::project::GraphicVideoFit::Contain, true,
                                                        media.value.media}));
    EXPECT_TRUE(kvr::project::GraphicMediaSlots(GraphicDefinition{}, instance).empty());
}

TEST(GraphicLookups, CueSoundComesFromItsSoundParameterWhenThereIsOne) {
    const GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    struct Row {
        const char* label;
        const char* cueParameter;
        std::vector<GraphicParameterOverride> overrides;
        const char* expected;
    };
    GraphicParameterOverride sound = kvr::testing::GraphicOverride("chime", GraphicParameterType::Sound);
    sound.value.sound = "pop";
    GraphicParameterOverride wrongType = kvr::testing::GraphicOverride("chime", GraphicParameterType::Text);
    wrongType.value.sound = "pop";
    const Row rows[] = {
        {"no parameter", "", {sound}, "cue-own"},
        {"sound override", "chime", {sound}, "pop"},
        {"override of another type", "chime", {wrongType}, "whoosh"},
        {"parameter default", "chime", {}, "whoosh"},
        {"parameter of another type", "size", {}, "cue-own"},
        {"unknown parameter", "gone", {}, "cue-own"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        kvr::project::GraphicSoundCue cue = d.sounds[0];
        cue.soundId = "cue-own";
        cue.parameterId = r.cueParameter;
        GraphicInstance instance;
        instance.overrides = r.overrides;
        EXPECT_EQ(kvr::project::EffectiveGraphicSoundId(d, instance, cue), r.expected);
    }
}

std::vector<std::string> ParameterIds(const GraphicDefinition& d) {
    std::vector<std::string> ids;
    for (const auto& p : d.parameters) ids.push_back(p.id);
    return ids;
}

std::vector<std::string> BindingTargets(const GraphicDefinition& d) {
    std::vector<std::string> targets;
    for (const auto& b : d.bindings) targets.push_back(b.parameterId + ">" + b.property);
    return targets;
}

TEST(GraphicLookups, RemovingAudioKeepsTheOrderOfEverythingElse) {
    const GraphicDefinition base = kvr::testing::ValidGraphicDefinition();
    GraphicDefinition d = base;
    d.bindings.insert(d.bindings.begin() + 2, {"chime", "box", "visible", 1, 0});
    kvr::project::GraphicParameterDefinition sting = d.parameters[6];
    ASSERT_EQ(sting.type, GraphicParameterType::Sound);
    sting.id = "sting";
    d.parameters.push_back(sting);
    d.bindings.push_back({"sting", "box", "opacity", 1, 0});
    EXPECT_TRUE(kvr::project::RemoveGraphicAudio(d));
    EXPECT_TRUE(d.sounds.empty());
    EXPECT_EQ(ParameterIds(d), (std::vector<std::string>{"headline", "size", "tint", "show", "align", "spot",
                                                         "photo", "miter"}));
    EXPECT_EQ(BindingTargets(d), BindingTargets(base));

    GraphicDefinition silent = d;
    EXPECT_FALSE(kvr::project::RemoveGraphicAudio(silent));
    EXPECT_EQ(silent, d);

    GraphicDefinition cueOnly = base;
    cueOnly.parameters.erase(cueOnly.parameters.begin() + 6);
    cueOnly.sounds[0].parameterId.clear();
    EXPECT_TRUE(kvr::project::RemoveGraphicAudio(cueOnly));
    EXPECT_TRUE(cueOnly.sounds.empty());

    GraphicDefinition parameterOnly = base;
    parameterOnly.sounds.clear();
    EXPECT_TRUE(kvr::project::RemoveGraphicAudio(parameterOnly));
    EXPECT_EQ(kvr::project::FindGraphicParameter(parameterOnly, "chime"), nullptr);
}

TEST(GraphicLookups, ColorsClampEachChannelAndCheckEveryNumber) {
    kvr::project::GraphicColor color;
    EXPECT_EQ(color.Evaluate(0), (vy::Color{1, 1, 1, 1}));
    color.red.keys = {{0, -1}, {10, 2}};
    color.green.constant = 0.25;
    color.blue.constant = 7;
    color.alpha.constant = -3;
    EXPECT_EQ(color.Evaluate(0), (vy::Color{0, 0.25f, 1, 0}));
    EXPECT_EQ(color.Evaluate(10), (vy::Color{1, 0.25f, 1, 0}));
    EXPECT_TRUE(color.IsFinite());

    const double nan = std::nan("");
    struct Row {
        const char* label;
        void (*change)(vy::Curve&, double);
    };
    const Row rows[] = {
        {"static value", [](vy::Curve& c, double bad) { c.constant = bad; }},
        {"key value",
         [](vy::Curve& c, double bad) {
             c.keys = {{0, bad}};
         }},
        {"outgoing handle",
         [](vy::Curve& c, double bad) {
             c.keys = {{0, 1, vy::Interpolation::Bezier, bad}};
         }},
        {"incoming handle",
         [](vy::Curve& c, double bad) {
             c.keys = {{0, 1, vy::Interpolation::Bezier, 0.3, 0, 0.3, bad}};
         }},
        {"repeated key time",
         [](vy::Curve& c, double) {
             c.keys = {{4, 1}, {4, 2}};
         }},
        {"falling key time",
         [](vy::Curve& c, double) {
             c.keys = {{4, 1}, {3, 2}};
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        kvr::project::GraphicColor bad;
        r.change(bad.alpha, nan);
        EXPECT_FALSE(bad.IsFinite());
        r.change(bad.alpha, std::numeric_limits<double>::infinity());
        EXPECT_FALSE(bad.IsFinite());
    }
}

}  // namespace
