#include "editor/project/GraphicDefinition.h"

#include <gtest/gtest.h>

#include <utility>

#include "testing/ValueTesting.h"

namespace {

using kvr::project::GraphicAuthoring;
using kvr::project::GraphicDefinition;

TEST(GraphicDefinition, DefaultDefinitionIsAnEmptyFullHdCanvas) {
    const GraphicDefinition d;
    EXPECT_EQ(d.id, 0u);
    EXPECT_EQ(d.presetVersion, 1u);
    EXPECT_EQ(d.canvasWidth, 1920);
    EXPECT_EQ(d.canvasHeight, 1080);
    EXPECT_EQ(d.fit, kvr::project::GraphicFitMode::Fit);
    EXPECT_EQ(d.fitAnchor, kvr::project::GraphicFitAnchor::Center);
    EXPECT_EQ(static_cast<int>(d.fitAnchor), 4);
    EXPECT_EQ(d.defaultDuration, 0);
    EXPECT_EQ(d.frameRate.num, 0);
    EXPECT_EQ(d.frameRate.den, 1);
    EXPECT_FALSE(d.frameQuantize);
    EXPECT_EQ(d.stageColor, (vy::Color{1, 1, 1, 1}));
    EXPECT_TRUE(d.fonts.empty());
    EXPECT_TRUE(d.sounds.empty());
    EXPECT_TRUE(d.parameters.empty());
    EXPECT_TRUE(d.bindings.empty());
    EXPECT_TRUE(d.nodes.empty());
    EXPECT_TRUE(d.labels.empty());
    EXPECT_TRUE(d.authoring.Empty());
}

TEST(GraphicDefinition, NestedDefaultsMatchTheirMeaning) {
    const kvr::project::GraphicParameterDefinition parameter;
    EXPECT_EQ(parameter.type, kvr::project::GraphicParameterType::Text);
    EXPECT_EQ(parameter.minimum, 0);
    EXPECT_EQ(parameter.maximum, 1);
    EXPECT_FALSE(parameter.keyframable);
    const kvr::project::GraphicParameterBinding binding;
    EXPECT_EQ(binding.scale, 1);
    EXPECT_EQ(binding.offset, 0);
    const GraphicAuthoring authoring;
    EXPECT_EQ(authoring.grid.spacing, 10);
    EXPECT_EQ(authoring.grid.majorEvery, 10);
    EXPECT_EQ(authoring.onion.framesBefore, 2);
    EXPECT_EQ(authoring.onion.framesAfter, 2);
    EXPECT_FALSE(authoring.onion.anchor.has_value());
    EXPECT_EQ(kvr::project::GraphicGuide{}.orientation, kvr::project::GraphicGuideOrientation::Vertical);
}

TEST(GraphicDefinition, EditingACopyLeavesTheOriginalAlone) {
    GraphicDefinition original;
    original.nodes.push_back({});
    original.nodes[0].text.text = L"Headline";
    original.parameters.push_back({});
    original.parameters[0].label = L"Title";
    original.fonts.push_back({});
    original.fonts[0].family = L"Inter";
    original.authoring.layers.push_back({"n1", 3, false});

    GraphicDefinition copy = original;
    copy.nodes[0].text.text = L"Changed";
    copy.nodes[0].text.program.Mutable().groups.push_back({});
    copy.parameters[0].label = L"Other";
    copy.parameters[0].defaultValue.number = vy::Curve{7, {}};
    copy.fonts[0].supportedScripts.push_back("Latn");
    copy.authoring.layers[0].outline = true;

    EXPECT_EQ(original.nodes[0].text.text, L"Headline");
    EXPECT_EQ(original.nodes[0].text.program.get(), nullptr);
    EXPECT_EQ(original.parameters[0].label, L"Title");
    EXPECT_EQ(original.parameters[0].defaultValue.number.constant, 0);
    EXPECT_TRUE(original.fonts[0].supportedScripts.empty());
    EXPECT_FALSE(original.authoring.layers[0].outline);

    GraphicDefinition moved = std::move(copy);
    EXPECT_EQ(moved.nodes[0].text.text, L"Changed");
}

TEST(GraphicDefinition, FrameRateStaysUnreduced) {
    GraphicDefinition d;
    d.frameRate = {30000, 1001};
    const GraphicDefinition copy = d;
    EXPECT_EQ(copy.frameRate.num, 30000);
    EXPECT_EQ(copy.frameRate.den, 1001);
    d.frameRate = {50, 2};
    EXPECT_EQ(d.frameRate.num, 50);
}

TEST(GraphicDefinition, AuthoringComparesEveryMember) {
    using A = GraphicAuthoring;
    kvr::testing::ExpectEveryChangeBreaksEquality<A>(
        A{}, {
                 {"layers", [](A& a) { a.layers.push_back({}); }},
                 {"guides", [](A& a) { a.guides.push_back({}); }},
                 {"grid visible", [](A& a) { a.grid.visible = true; }},
                 {"grid snap", [](A& a) { a.grid.snap = true; }},
                 {"grid spacing", [](A& a) { a.grid.spacing = 12; }},
                 {"grid major", [](A& a) { a.grid.majorEvery = 4; }},
                 {"onion enabled", [](A& a) { a.onion.enabled = true; }},
                 {"onion outlines", [](A& a) { a.onion.outlines = true; }},
                 {"onion before", [](A& a) { a.onion.framesBefore = 3; }},
                 {"onion after", [](A& a) { a.onion.framesAfter = 1; }},
                 {"onion anchor", [](A& a) { a.onion.anchor = 0; }},
                 {"match points", [](A& a) { a.matchPoints.push_back({}); }},
                 {"guide links", [](A& a) { a.guideLinks.push_back({}); }},
             });
    using M = kvr::project::GraphicMatchPoint;
    kvr::testing::ExpectEveryChangeBreaksEquality<M>(M{}, {
                                                              {"nodeId", [](M& m) { m.nodeId.push_back('n'); }},
                                                              {"label", [](M& m) { m.label = L"l"; }},
                                                              {"fromTime", [](M& m) { m.fromTime = 1; }},
                                                              {"toTime", [](M& m) { m.toTime = 1; }},
                                                              {"fromX", [](M& m) { m.fromX = 1; }},
                                                              {"fromY", [](M& m) { m.fromY = 1; }},
                                                              {"toX", [](M& m) { m.toX = 1; }},
                                                              {"toY", [](M& m) { m.toY = 1; }},
                                                          });
    A anchored;
    anchored.onion.anchor = 5;
    A same = anchored;
    EXPECT_TRUE(anchored == same);
    same.onion.anchor = 6;
    EXPECT_FALSE(anchored == same);
    EXPECT_FALSE(anchored.Empty());
}

}  // namespace
