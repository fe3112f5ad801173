#include "editor/project/GraphicValidation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "testing/GraphicTesting.h"

namespace {

using kvr::project::GraphicDefinition;
using kvr::project::GraphicInstance;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeCondition;
using kvr::project::GraphicNodeKind;
using kvr::project::GraphicNodeRole;
using kvr::project::GraphicParameterDefinition;
using kvr::project::GraphicParameterType;
using kvr::project::ValidateGraphicDefinition;
using kvr::project::ValidateGraphicInstance;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kDay = 24 * 3600 * kSecond;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

GraphicNode& Node(GraphicDefinition& d, const char* id) {
    for (GraphicNode& n : d.nodes) {
        if (n.id == id) return n;
    }
    throw std::logic_error("the shared definition has no such node");
}

GraphicParameterDefinition& Parameter(GraphicDefinition& d, const char* id) {
    for (GraphicParameterDefinition& p : d.parameters) {
        if (p.id == id) return p;
    }
    throw std::logic_error("the shared definition has no such parameter");
}

// The first refusal of the definition, else of the instance; empty when both pass.
std::string FirstRefusal(const GraphicDefinition& d, const GraphicInstance& instance) {
    std::string error = "untouched";
    if (!ValidateGraphicDefinition(d, &error)) return error;
    EXPECT_EQ(error, "untouched");
    if (!ValidateGraphicInstance(d, instance, &error)) return error;
    EXPECT_EQ(error, "untouched");
    return {};
}

struct Case {
    const char* key;
    std::function<void(GraphicDefinition&, GraphicInstance&)> change;
    const char* message;
};

using D = GraphicDefinition;
using I = GraphicInstance;

const Case kEveryRefusal[] = {
    {"D1", [](D& d, I&) { d.id = 0; }, "A Graphic definition has no project id."},
    {"D2", [](D& d, I&) { d.presetId = "lower third"; }, "A Graphic definition has an invalid preset id."},
    {"D3", [](D& d, I&) { d.presetVersion = 0; }, "A Graphic definition has no preset version."},
    {"D4", [](D& d, I&) { d.sourceHash.clear(); }, "A Graphic definition has an invalid source hash."},
    {"D5", [](D& d, I&) { d.name.clear(); }, "A Graphic definition has no name."},
    {"D6", [](D& d, I&) { d.canvasWidth = 16385; }, "A Graphic definition has invalid canvas dimensions."},
    {"D7", [](D& d, I&) { d.introDuration = d.defaultDuration - d.outroDuration + 1; },
     "A Graphic definition has invalid timing."},
    {"D8", [](D& d, I&) { d.fonts[0].licenseId.clear(); }, "A Graphic definition has an invalid font asset."},
    {"D9", [](D& d, I&) { d.fonts[0].supportedScripts.clear(); },
     "A Graphic font does not declare script coverage."},
    {"D10", [](D& d, I&) { Parameter(d, "size").maximum = -1; },
     "A Graphic definition has an invalid parameter."},
    {"D11", [](D& d, I&) { Parameter(d, "size").defaultValue.number.constant = 201; },
     "A Graphic number parameter default is outside its range."},
    {"D12", [](D& d, I&) { Parameter(d, "align").defaultValue.choice = 3; },
     "A Graphic choice parameter has an invalid default."},
    {"D13", [](D& d, I&) { Parameter(d, "spot").defaultValue.y.constant = 3001; },
     "A Graphic point parameter default is outside its range."},
    {"D14", [](D& d, I&) { Parameter(d, "photo").defaultValue.media.mediaId = 9; },
     "A Graphic media parameter cannot default to a media item."},
    {"D15", [](D& d, I&) { d.sounds[0].soundId = "no spaces"; },
     "A Graphic definition has an invalid sound cue."},
    {"D16", [](D& d, I&) { d.sounds[0].eventTime = d.defaultDuration + 1; },
     "A Graphic sound cue fires outside the package's own length."},
    {"D17",
     [](D& d, I&) {
         d.sounds[0].eventTime = 2 * kSecond;
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "earlier";
         d.sounds[1].eventTime = kSecond;
     },
     "Graphic sound cues are out of time order."},
    {"D18", [](D& d, I&) { d.sounds[0].gainDb = -60.5; }, "A Graphic sound cue has an invalid gain."},
    {"D19", [](D& d, I&) { d.sounds[0].parameterId = "size"; },
     "A Graphic sound cue names a parameter that is not a Sound."},
    {"D20",
     [](D& d, I&) {
         Node(d, "star").visibleFrom = 10;
         Node(d, "star").visibleUntil = 9;
     },
     "A Graphic node has a reversed visibility interval."},
    {"D21",
     [](D& d, I&) {
         Node(d, "box").stroke.width.keys = {{5, 1}, {5, 2}};
     },
     "A Graphic definition has an invalid node."},
    {"D22", [](D& d, I&) { Node(d, "star").parentId = "guides"; },
     "A Graphic node has an invalid or forward parent."},
    {"D23", [](D& d, I&) { Node(d, "title").text.verticalAlign = kvr::project::TextVerticalAlign{3}; },
     "A Graphic text node has invalid alignment."},
    {"D24", [](D& d, I&) { Node(d, "title").text.fontAssetId = "missing"; },
     "A Graphic text node has no bundled font."},
    {"D25",
     [](D& d, I&) {
         Node(d, "title").text.program.Mutable().groups[0].spans = {{4, 4}};
     },
     "A Graphic text node has an invalid unit program."},
    {"D26", [](D& d, I&) { Node(d, "star").text.program.Mutable().groups.emplace_back(); },
     "A Graphic node that is not text carries a unit program."},
    {"D27", [](D& d, I&) { Node(d, "outline").path.contours.clear(); }, "A Graphic path has no segments."},
    {"D28", [](D& d, I&) { Node(d, "outline").path.contours[0].segments.clear(); },
     "A Graphic path has a contour with no segments."},
    {"D29", [](D& d, I&) { Node(d, "star").role = GraphicNodeRole::Layer; },
     "A Graphic node that is not a group has a layer role."},
    {"D30", [](D& d, I&) { Node(d, "guides").role = GraphicNodeRole::Cel; },
     "A Graphic cel is not inside a layer."},
    {"D31", [](D& d, I&) { Node(d, "layers").role = GraphicNodeRole::Content; },
     "A Graphic layer is inside something other than a layer folder."},
    {"D32", [](D& d, I&) { Node(d, "slot").videoParameterId = "size"; },
     "A Graphic video node does not name a Media parameter."},
    {"D33",
     [](D& d, I&) {
         GraphicNode second = Node(d, "slot");
         second.id = "slot-2";
         d.nodes.push_back(second);
     },
     "Two Graphic video nodes draw the same Media parameter."},
    {"D34", [](D& d, I&) { Node(d, "star").videoParameterId = "photo"; },
     "A Graphic node that is not a video slot names a Media parameter."},
    {"D35",
     [](D& d, I&) {
         Node(d, "box").condition = GraphicNodeCondition::SlotFilled;
         Node(d, "box").conditionParameterId = "chime";
     },
     "A conditional Graphic node does not watch a Media parameter."},
    {"D36", [](D& d, I&) { Node(d, "box").conditionParameterId = "photo"; },
     "A Graphic node names a watched slot but always draws."},
    {"D37",
     [](D& d, I&) {
         Node(d, "outline").transformParentId = "star";
         Node(d, "star").transformParentId = "slot";
         Node(d, "slot").transformParentId = "outline";
     },
     "A Graphic transform hierarchy contains a cycle."},
    {"D38", [](D& d, I&) { Node(d, "star").transformParentId = "gone"; },
     "A Graphic transform parent is missing."},
    {"D39", [](D& d, I&) { Node(d, "title").transformParentId = "star"; },
     "A Graphic transform parent is outside its containment scope."},
    {"D40",
     [](D& d, I&) {
         GraphicParameterDefinition backdrop = Parameter(d, "photo");
         backdrop.id = "backdrop";
         d.parameters.push_back(backdrop);
     },
     "A Graphic media parameter has no video node to draw it."},
    {"D41",
     [](D& d, I&) {
         d.frameRate = {11, 1};
     },
     "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
    {"D42", [](D& d, I&) { d.stageColor.g = -0.01f; }, "A Graphic stage color is out of range."},
    {"D43", [](D& d, I&) { d.labels[1].name = d.labels[0].name; }, "A Graphic label is unnamed or repeated."},
    {"D44", [](D& d, I&) { d.labels[1].time = d.defaultDuration; },
     "A Graphic label is outside the definition's own length."},
    {"D45", [](D& d, I&) { d.labels[0].time = d.labels[1].time + 1; },
     "Graphic labels are out of time order."},
    {"D46", [](D& d, I&) { d.bindings.back().offset = 0; },
     "A Graphic miter-limit binding can produce a value below 1."},
    {"O1", [](D& d, I&) { Node(d, "outline").path.sources = {"outline"}; },
     "A Graphic compound path names itself."},
    {"O2", [](D& d, I&) { Node(d, "outline").path.sources = {"gone"}; },
     "A Graphic compound path names a source that is not in the package."},
    {"O3", [](D& d, I&) { Node(d, "outline").path.sources = {"slot"}; },
     "A Graphic compound path source must be a group or a shape other than a compound path."},
    {"O4", [](D& d, I&) { Node(d, "star").polystar.type = kvr::project::GraphicPolystarType{2}; },
     "A Graphic polystar has an invalid type."},
    {"O5", [](D& d, I&) { Node(d, "box").path.sources = {"star"}; },
     "Only a Graphic path can carry outline sources."},
    {"O6", [](D& d, I&) { Node(d, "slot").operators.roundCorners.constant = 4; },
     "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so "
     "put "
     "them there."},
    {"O7",
     [](D& d, I&) {
         Node(d, "box").operators.trim.enabled = true;
         Node(d, "box").operators.trim.mode = kvr::project::GraphicTrimMode{2};
     },
     "A Graphic trim has an invalid mode."},
    {"O8", [](D& d, I&) { Node(d, "star").repeater.enabled = true; },
     "Only a Graphic group can repeat its contents."},
    {"O9",
     [](D& d, I&) {
         Node(d, "layers").repeater.enabled = true;
         Node(d, "layers").repeater.stacking = kvr::project::GraphicRepeaterStacking{2};
     },
     "A Graphic repeater has an invalid stacking."},
    {"O10", [](D& d, I&) { Node(d, "title").outlineOnly = true; },
     "Only a shape can be an outline for other paths to draw."},
    {"A1", [](D& d, I&) { d.authoring.layers.push_back(d.authoring.layers[0]); },
     "A Graphic layer's authoring state names a missing or repeated node."},
    {"A2", [](D& d, I&) { d.authoring.layers[0].color = 10; }, "A Graphic layer color is not a swatch."},
    {"A3", [](D& d, I&) { d.authoring.guides[0].position = -1'000'000.5; },
     "A Graphic ruler guide has an invalid position."},
    {"A4", [](D& d, I&) { d.authoring.grid.majorEvery = 1001; }, "A Graphic grid has an invalid spacing."},
    {"A5", [](D& d, I&) { d.authoring.onion.framesAfter = 100'001; },
     "A Graphic onion skin has an invalid range."},
    {"A6", [](D& d, I&) { d.authoring.onion.anchor = -1; }, "A Graphic onion skin is anchored before zero."},
    {"A7", [](D& d, I&) { d.authoring.matchPoints[0].nodeId = "box"; },
     "A Graphic Match Point does not name a path."},
    {"A8", [](D& d, I&) { d.authoring.matchPoints[0].toTime = 0; }, "A Graphic Match Point is invalid."},
    {"A9", [](D& d, I&) { d.authoring.guideLinks[0].targetNodeId = "guides"; },
     "A Graphic guide link does not join a guide to a node that renders."},
    {"I1", [](D&, I& i) { i.definitionId = 8; }, "A Graphic instance references the wrong definition."},
    {"I2", [](D&, I& i) { i.syncOffset = -kDay - 1; }, "A Graphic instance has an invalid sync offset."},
    {"I3",
     [](D&, I& i) {
         i.overrides.push_back(kvr::testing::GraphicOverride("gone", GraphicParameterType::Text));
     },
     "A Graphic instance has an invalid parameter override."},
    {"I4",
     [](D&, I& i) {
         i.overrides.push_back(kvr::testing::GraphicOverride("spot", GraphicParameterType::Point));
         i.overrides.back().value.x.constant = -1001;
     },
     "A Graphic point override is outside its range."},
    {"I5",
     [](D&, I& i) {
         i.overrides.push_back(kvr::testing::GraphicOverride("align", GraphicParameterType::Choice));
         i.overrides.back().value.choice = -1;
     },
     "A Graphic instance has an invalid choice override."},
    {"I6",
     [](D&, I& i) {
         i.overrides[0].value.number.keys = {{0, 10}, {kSecond, 250}};
     },
     "A Graphic number override is outside its range."},
};

TEST(GraphicValidation, TheSharedDefinitionAndInstancePass) {
    const GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    EXPECT_EQ(FirstRefusal(d, kvr::testing::ValidGraphicInstance(d)), "");
}

TEST(GraphicValidation, EachBrokenInvariantGivesItsOwnSentence) {
    std::set<std::string> messages;
    for (const Case& c : kEveryRefusal) {
        SCOPED_TRACE(c.key);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
        c.change(d, instance);
        EXPECT_EQ(FirstRefusal(d, instance), c.message);
        messages.insert(c.message);
    }
    EXPECT_EQ(messages.size(), 71u);
}

// Edge cases and orderings, each a change to the shared definition and the refusal it gives (empty: passes).
const Case kBoundaries[] = {
    {"canvas 16384 by 1", [](D& d, I&) { d.canvasWidth = 16384, d.canvasHeight = 1; }, ""},
    {"canvas 0 high", [](D& d, I&) { d.canvasHeight = 0; },
     "A Graphic definition has invalid canvas dimensions."},
    {"upper-case hash", [](D& d, I&) { d.sourceHash = std::string(64, 'E'); }, ""},
    {"63-digit hash", [](D& d, I&) { d.sourceHash.pop_back(); },
     "A Graphic definition has an invalid source hash."},
    {"intro plus outro is the length", [](D& d, I&) { d.introDuration = 4 * kSecond; }, ""},
    {"near the 64-bit limit",
     [](D& d, I&) {
         d.defaultDuration = kMax, d.introDuration = kMax - 5, d.outroDuration = 5;
         d.labels.clear();
     },
     ""},
    {"intro and outro that would wrap their sum",
     [](D& d, I&) { d.defaultDuration = kMax, d.introDuration = kMax, d.outroDuration = kMax; },
     "A Graphic definition has invalid timing."},
    {"negative outro", [](D& d, I&) { d.outroDuration = -1; }, "A Graphic definition has invalid timing."},
    {"empty scripts and a bad digest",
     [](D& d, I&) {
         d.fonts[0].supportedScripts.clear();
         d.fonts[0].sha256 = "short";
     },
     "A Graphic definition has an invalid font asset."},
    {"a keyed default is checked on its keys",
     [](D& d, I&) {
         auto& number = Parameter(d, "size").defaultValue.number;
         number.constant = 999;
         number.keys = {{0, 0}, {kSecond, 200}};
     },
     ""},
    {"a choice parameter without choices", [](D& d, I&) { Parameter(d, "align").choices.clear(); },
     "A Graphic choice parameter has an invalid default."},
    {"a media default with a source range",
     [](D& d, I&) { Parameter(d, "photo").defaultValue.media.sourceIn = 0; },
     "A Graphic definition has an invalid parameter."},
    {"cue at the length", [](D& d, I&) { d.sounds[0].eventTime = d.defaultDuration; }, ""},
    {"two cues at one time, gains at the limits",
     [](D& d, I&) {
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "again";
         d.sounds[0].gainDb = -60;
         d.sounds[1].gainDb = 12;
     },
     ""},
    {"label at the length", [](D& d, I&) { d.labels[0].time = d.defaultDuration; },
     "A Graphic label is outside the definition's own length."},
    {"equal visibility times",
     [](D& d, I&) { Node(d, "star").visibleFrom = Node(d, "star").visibleUntil = 5; }, ""},
    {"box alignment is not checked",
     [](D& d, I&) { Node(d, "title").text.boxAlign = kvr::project::TextAlign{9}; }, ""},
    {"a parent listed after its child",
     [](D& d, I&) {
         const GraphicNode box = Node(d, "box");
         d.nodes.erase(d.nodes.begin() + 3);
         d.nodes.insert(d.nodes.begin(), box);
     },
     "A Graphic node has an invalid or forward parent."},
    {"a path drawn only from a source",
     [](D& d, I&) {
         Node(d, "outline").path.contours.clear();
         Node(d, "outline").path.sources = {"star"};
         d.authoring.matchPoints.clear();
     },
     ""},
    {"a layer folder inside a layer folder",
     [](D& d, I&) { Node(d, "title-layer").role = GraphicNodeRole::LayerFolder; }, ""},
    {"a top-level node follows a nested one", [](D& d, I&) { Node(d, "star").transformParentId = "title"; },
     ""},
    {"a nested node follows a sibling", [](D& d, I&) { Node(d, "title").transformParentId = "box"; }, ""},
    {"node checks come before the unrendered media check",
     [](D& d, I&) {
         d.nodes.erase(d.nodes.begin() + 6);
         Node(d, "star").transformParentId = "gone";
     },
     "A Graphic transform parent is missing."},
    {"a miter binding that stays at 1 or more", [](D& d, I&) { d.bindings.back().scale = 0.5; }, ""},
    {"a miter binding with an infinite end",
     [](D& d, I&) {
         Parameter(d, "miter").maximum = std::numeric_limits<double>::max(), d.bindings.back().scale = 2;
     },
     "A Graphic miter-limit binding can produce a value below 1."},
    {"a miter limit below 1 on the node", [](D& d, I&) { Node(d, "box").stroke.miterLimit.constant = 0.5; },
     "A Graphic definition has an invalid node."},
    {"a gradient with one stop",
     [](D& d, I&) {
         Node(d, "box").fill.kind = kvr::project::GraphicPaintKind::LinearGradient;
         Node(d, "box").fill.stops.resize(1);
     },
     "A Graphic definition has an invalid node."},
    {"a binding refusal stops the check", [](D& d, I&) { d.bindings[0].nodeId = "gone"; },
     "A Graphic binding references a missing item."},
    {"empty authoring skips its checks", [](D& d, I&) { d.authoring = {}; }, ""},
    {"sync offset of exactly a day", [](D&, I& i) { i.syncOffset = kDay; }, ""},
    {"sync offset a tick past a day", [](D&, I& i) { i.syncOffset = kDay + 1; },
     "A Graphic instance has an invalid sync offset."},
    {"a repeated override", [](D&, I& i) { i.overrides.push_back(i.overrides[0]); },
     "A Graphic instance has an invalid parameter override."},
    {"an override of another type",
     [](D&, I& i) { i.overrides[0].value.type = GraphicParameterType::Choice; },
     "A Graphic instance has an invalid parameter override."},
    {"a media override with a range",
     [](D&, I& i) {
         i.overrides.push_back(kvr::testing::GraphicOverride("photo", GraphicParameterType::Media));
         i.overrides.back().value.media = {12, 0, kSecond};
     },
     ""},
    {"a media override with a range and no media",
     [](D&, I& i) {
         i.overrides.push_back(kvr::testing::GraphicOverride("photo", GraphicParameterType::Media));
         i.overrides.back().value.media.sourceIn = kSecond;
     },
     "A Graphic instance has an invalid parameter override."},
    {"a media override with only an in point",
     [](D&, I& i) {
         i.overrides.push_back(kvr::testing::GraphicOverride("photo", GraphicParameterType::Media));
         i.overrides.back().value.media.mediaId = 3;
         i.overrides.back().value.media.sourceIn = kSecond;
     },
     ""},
};

TEST(GraphicValidation, BoundariesAndOrderingsFollowTheRules) {
    for (const Case& c : kBoundaries) {
        SCOPED_TRACE(c.key);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
        c.change(d, instance);
        EXPECT_EQ(FirstRefusal(d, instance), c.message);
    }
}

TEST(GraphicValidation, UnitProgramsOfTextNodesAreChecked) {
    using kvr::project::TitleUnitGroup;
    using kvr::project::TitleUnitSegment;
    struct Row {
        const char* label;
        void (*change)(TitleUnitGroup&, TitleUnitSegment&);
        bool valid;
    };
    const Row rows[] = {
        {"a plain segment", [](TitleUnitGroup&, TitleUnitSegment&) {}, true},
        {"open end after a late begin", [](TitleUnitGroup&, TitleUnitSegment& s) { s.begin = 50, s.end = 0; },
         true},
        {"negative begin", [](TitleUnitGroup&, TitleUnitSegment& s) { s.begin = -1; }, false},
        {"end before begin", [](TitleUnitGroup&, TitleUnitSegment& s) { s.begin = 9, s.end = 9; }, false},
        {"negative period", [](TitleUnitGroup&, TitleUnitSegment& s) { s.period = -1; }, false},
        {"negative mark",
         [](TitleUnitGroup&, TitleUnitSegment& s) {
             s.marks = {0, -4};
         },
         false},
        {"overlap above 1", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.overlap = 1.5; }, false},
        {"negative unit duration", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.unitDuration = -1; },
         false},
        {"infinite colour mix",
         [](TitleUnitGroup&, TitleUnitSegment& s) {
             s.motion.colorMix = std::numeric_limits<double>::infinity();
         },
         false},
        {"negative treatment opacity",
         [](TitleUnitGroup& g, TitleUnitSegment&) { g.treatment.opacity = -0.1; }, false},
        {"empty span",
         [](TitleUnitGroup& g, TitleUnitSegment&) {
             g.spans = {{3, 2}};
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        TitleUnitGroup& group = Node(d, "title").text.program.Mutable().groups[0];
        group.segments.emplace_back();
        group.segments[0].end = 100;
        r.change(group, group.segments[0]);
        std::string error;
        EXPECT_EQ(ValidateGraphicDefinition(d, &error), r.valid);
        if (!r.valid) {
            EXPECT_EQ(error, "A Graphic text node has an invalid unit program.");
        }
    }
}

TEST(GraphicValidation, FrameRatesMustGiveWholeTickFrames) {
    struct Rate {
        std::int64_t num;
        std::int64_t den;
        bool valid;
    };
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Rate rates[] = {
        {0, 1, true},       {24, 1, true},      {7, 1, true},          {30000, 1001, true}, {48, 2, true},
        {-24, -1, true},    {1000, 1, true},    {11, 1, false},        {1001, 1, false},    {1, 0, false},
        {0, 0, false},      {0, -1, false},     {-24, 1, false},       {kMin, 1, false},    {kMin, -1, false},
        {kMin, kMin, true}, {kMax, kMax, true}, {1, 1'000'001, false},
    };
    for (const Rate& r : rates) {
        SCOPED_TRACE(std::to_string(r.num) + "/" + std::to_string(r.den));
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        d.frameRate = {r.num, r.den};
        EXPECT_EQ(ValidateGraphicDefinition(d), r.valid);
    }
}

TEST(GraphicValidation, DefaultDefinitionFailsFirstOnItsMissingId) {
    std::string error;
    EXPECT_FALSE(ValidateGraphicDefinition(GraphicDefinition{}, &error));
    EXPECT_EQ(error, "A Graphic definition has no project id.");
    EXPECT_FALSE(ValidateGraphicDefinition(GraphicDefinition{}, nullptr));
}

TEST(GraphicValidation, BindingsSuitTheirParameterTypeAndNode) {
    struct Binding {
        const char* label;
        kvr::project::GraphicParameterBinding binding;
        std::function<void(D&)> change;
        const char* message;
    };
    const auto none = [](D&) {};
    const double inf = std::numeric_limits<double>::infinity();
    const Binding cases[] = {
        {"number to a number property", {"size", "slot", "scale.x", 2, 3}, none, ""},
        {"choice to a number property", {"align", "box", "rotation", 2, 3}, none, ""},
        {"choice to text alignment", {"align", "title", "layout.vertical-align", 1, 0}, none, ""},
        {"point to anchor", {"spot", "box", "anchor", 1, 5}, none, ""},
        {"text emphasis", {"headline", "title", "text.emphasis", 1, 0}, none, ""},
        {"emphasis colour", {"tint", "title", "text.emphasis-color", 1, 0}, none, ""},
        {"toggle to typewriter", {"show", "title", "text.typewriter", 1, 0}, none, ""},
        {"missing parameter",
         {"gone", "box", "opacity", 1, 0},
         none,
         "A Graphic binding references a missing item."},
        {"missing node",
         {"size", "gone", "opacity", 1, 0},
         none,
         "A Graphic binding references a missing item."},
        {"infinite scale",
         {"size", "box", "opacity", inf, 0},
         none,
         "A Graphic binding has a non-finite transform."},
        {"text on a rectangle",
         {"headline", "box", "text", 1, 0},
         none,
         "A Graphic binding type does not match its property."},
        {"typewriter on a rectangle",
         {"show", "box", "text.typewriter", 1, 0},
         none,
         "A Graphic binding type does not match its property."},
        {"unknown property",
         {"size", "box", "position.z", 1, 0},
         none,
         "A Graphic binding type does not match its property."},
        {"sound anywhere",
         {"chime", "box", "opacity", 1, 0},
         none,
         "A Graphic binding type does not match its property."},
        {"media anywhere",
         {"photo", "slot", "opacity", 1, 0},
         none,
         "A Graphic binding type does not match its property."},
        {"skewing a video slot",
         {"size", "slot", "skew.y", 1, 0},
         none,
         "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated."},
        {"emphasis without a content match",
         {"headline", "title", "text.emphasis", 1, 0},
         [](D& d) { Node(d, "title").text.program.Reset(); },
         "A Graphic emphasis binding targets a text node whose unit program addresses no range by content."},
        {"scaled colour",
         {"tint", "box", "stroke.color", 1, 0.5},
         none,
         "Only numeric Graphic bindings may transform values."},
        {"scaled toggle",
         {"show", "box", "visible", 0, 0},
         none,
         "Only numeric Graphic bindings may transform values."},
    };
    for (const Binding& c : cases) {
        SCOPED_TRACE(c.label);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        c.change(d);
        std::string error;
        EXPECT_EQ(kvr::project::ValidateGraphicBinding(d, c.binding, &error), *c.message == '\0');
        EXPECT_EQ(error, c.message);
        d.bindings.push_back(c.binding);
        error.clear();
        ValidateGraphicDefinition(d, &error);
        EXPECT_EQ(error, c.message);
    }
}

TEST(GraphicValidation, NumberPropertiesNameTheCurveTheyWrite) {
    GraphicNode node;
    EXPECT_EQ(kvr::project::GraphicNumberProperty(node, "stroke.miter-limit"), &node.stroke.miterLimit);
    EXPECT_EQ(kvr::project::GraphicNumberProperty(node, "text.typewriter-duration"),
              &node.text.typewriterDuration);
    EXPECT_EQ(kvr::project::GraphicNumberProperty(node, "skew.axis"), &node.transform.skewAxis);
    EXPECT_EQ(kvr::project::GraphicNumberProperty(node, "position"), nullptr);
    EXPECT_FALSE(kvr::project::IsGraphicNumberProperty("Opacity"));
    EXPECT_TRUE(kvr::project::IsGraphicNumberProperty("shape.corner-radius"));
}

TEST(GraphicValidation, IdentifiersAllowLettersDigitsAndThreeMarks) {
    EXPECT_TRUE(kvr::project::IsGraphicIdentifier("lottie.0aF_x-9"));
    for (const char* bad : {"", "a b", "a/b", "é", "a:b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(kvr::project::IsGraphicIdentifier(bad));
    }
}

}  // namespace
