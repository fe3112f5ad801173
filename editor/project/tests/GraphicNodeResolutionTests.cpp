#include "editor/project/GraphicNodeResolution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/GraphicTesting.h"

namespace {

using kvr::project::GraphicBindingTraceEntry;
using kvr::project::GraphicDefinition;
using kvr::project::GraphicInstance;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeKind;
using kvr::project::GraphicParameterDefinition;
using kvr::project::GraphicParameterType;
using kvr::project::TextAlign;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

GraphicNode& Node(std::vector<GraphicNode>& nodes, const std::string& id) {
    for (GraphicNode& n : nodes)
        if (n.id == id) return n;
    static GraphicNode none;
    ADD_FAILURE() << "no node " << id;
    return none;
}

GraphicParameterDefinition& Parameter(GraphicDefinition& d, const std::string& id) {
    for (GraphicParameterDefinition& p : d.parameters)
        if (p.id == id) return p;
    static GraphicParameterDefinition none;
    ADD_FAILURE() << "no parameter " << id;
    return none;
}

struct Resolved {
    bool ok = false;
    std::string error;
    std::vector<GraphicNode> nodes;
    std::vector<GraphicBindingTraceEntry> trace;
};

Resolved Resolve(const GraphicDefinition& d, const GraphicInstance& instance, std::int64_t time) {
    Resolved r;
    r.ok = kvr::project::ResolveGraphicNodes(d, instance, time, &r.nodes, &r.error, &r.trace);
    return r;
}

TEST(GraphicNodeResolution, BindingsBecomeStaticValuesInBindingOrder) {
    GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    Parameter(d, "size").defaultValue.number.keys = {{0, 50}, {kSecond, 150}};
    const GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
    const Resolved r = Resolve(d, instance, kSecond / 2);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.trace.size(), d.bindings.size());
    for (std::size_t i = 0; i < r.trace.size(); ++i) {
        EXPECT_EQ(r.trace[i].parameterId, d.bindings[i].parameterId);
        EXPECT_EQ(r.trace[i].property, d.bindings[i].property);
        EXPECT_EQ(r.trace[i].source, r.trace[i].parameterId == "size" ? "override" : "default");
    }
    std::vector<GraphicNode> nodes = r.nodes;
    EXPECT_EQ(Node(nodes, "title").text.size, (vy::Curve{120, {}}));
    EXPECT_EQ(r.trace[1].value.number, (vy::Curve{120, {}}));
    EXPECT_EQ(Node(nodes, "box").stroke.miterLimit, (vy::Curve{5, {}}));
    EXPECT_EQ(Node(nodes, "star").kind, GraphicNodeKind::Path);  // stars always become paths
    EXPECT_EQ(Node(nodes, "star").transform.positionX.constant, 960);
    EXPECT_EQ(r.trace[5].value.x, (vy::Curve{960, {}}));
    EXPECT_FALSE(Node(nodes, "guide-line").visible);
    // Growing the text from 96 to 120 grows its box with it.
    EXPECT_EQ(Node(nodes, "title").text.boxHeight.constant, 120);
}

TEST(GraphicNodeResolution, ValuesLandOnTheirProperties) {
    struct Case {
        const char* label;
        std::function<void(GraphicDefinition&)> change;
        std::int64_t time;
        std::function<void(std::vector<GraphicNode>&, const std::vector<GraphicBindingTraceEntry>&)> check;
    };
    const auto choice = [](std::int32_t c) {
        return [c](GraphicDefinition& d) {
            Parameter(d, "align").choices.resize(8, L"Option");
            Parameter(d, "align").defaultValue.choice = c;
            d.bindings.push_back({"align", "title", "layout.align", 1, 0});
        };
    };
    const auto window = [](GraphicDefinition& d) {
        Node(d.nodes, "box").visibleFrom = 10;
        Node(d.nodes, "box").visibleUntil = 20;
    };
    const auto visible = [](bool expected) {
        return [expected](std::vector<GraphicNode>& nodes, const auto&) {
            EXPECT_EQ(Node(nodes, "box").visible, expected);
        };
    };
    const Case cases[] = {
        {"choice 7", choice(7), 0,
         [](auto& nodes, const auto&) {
             EXPECT_EQ(Node(nodes, "title").text.align, TextAlign::Justify);
             EXPECT_EQ(Node(nodes, "title").text.boxAlign, TextAlign::Center);
         }},
        // Validation refuses negative choices before they arrive; 0 takes the same branch.
        {"choice 0", choice(0), 0,
         [](auto& nodes, const auto&) {
             EXPECT_EQ(Node(nodes, "title").text.align, TextAlign::Left);
             EXPECT_EQ(Node(nodes, "title").text.boxAlign, TextAlign::Left);
         }},
        {"a choice driving a number",
         [](GraphicDefinition& d) {
             d.bindings.push_back({"align", "box", "rotation", 10, 5});
         },
         0,
         [](auto& nodes, const auto& trace) {
             EXPECT_EQ(Node(nodes, "box").transform.rotation, (vy::Curve{15, {}}));
             EXPECT_EQ(trace.back().value.type, GraphicParameterType::Number);
             EXPECT_EQ(trace.back().value.number, (vy::Curve{15, {}}));
         }},
        {"an unclamped mapped number",
         [](GraphicDefinition& d) {
             Parameter(d, "miter").defaultValue.number.constant = 50;
             Parameter(d, "miter").maximum = 100;
             d.bindings.push_back({"miter", "box", "opacity", 2, 10});
         },
         0,
         [](auto& nodes, const auto&) {
             EXPECT_EQ(Node(nodes, "box").opacity, (vy::Curve{110, {}}));
         }},
        {"before the window", window, 9, visible(false)},
        {"the window's first tick", window, 10, visible(true)},
        {"the window's last tick", window, 19, visible(true)},
        {"the window's end", window, 20, visible(false)},
        {"a colour on the stroke",
         [](GraphicDefinition& d) {
             Parameter(d, "tint").defaultValue.color.red.constant = 1.5;
             Parameter(d, "tint").defaultValue.color.green.constant = 0.25;
             d.bindings.push_back({"tint", "box", "stroke.color", 1, 0});
         },
         0,
         [](auto& nodes, const auto&) {
             EXPECT_EQ(Node(nodes, "box").stroke.paint.color.red, (vy::Curve{1, {}}));
             EXPECT_EQ(Node(nodes, "box").stroke.paint.color.green, (vy::Curve{0.25, {}}));
         }},
        {"an emphasis colour",
         [](GraphicDefinition& d) {
             Parameter(d, "tint").defaultValue.color.blue.constant = 0;
             d.bindings.push_back({"tint", "title", "text.emphasis-color", 1, 0});
         },
         0,
         [](auto& nodes, const auto&) {
             const auto& group = Node(nodes, "title").text.program.get()->groups[0];
             EXPECT_EQ(group.treatment.color, (vy::Color{1, 1, 0, 1}));
             EXPECT_FALSE(group.treatment.colorEnabled);
         }},
        {"a matching emphasis",
         [](GraphicDefinition& d) {
             Parameter(d, "headline").defaultValue.text = L"  Hello ";
             d.bindings.push_back({"headline", "title", "text.emphasis", 1, 0});
         },
         0,
         [](auto& nodes, const auto& trace) {
             EXPECT_EQ(Node(nodes, "title").text.program.get()->groups[0].match, L"Hello");
             EXPECT_EQ(trace.back().detail, "emphasis matched");
         }},
        {"an emphasis of spaces",
         [](GraphicDefinition& d) {
             Parameter(d, "headline").defaultValue.text = L"   ";
             auto& group = Node(d.nodes, "title").text.program.Mutable().groups[0];
             group.treatment.colorEnabled = true;
             group.treatment.scale = 2;
             group.segments.resize(1);
             d.bindings.push_back({"headline", "title", "text.emphasis", 1, 0});
         },
         0,
         [](auto& nodes, const auto& trace) {
             const auto& group = Node(nodes, "title").text.program.get()->groups[0];
             EXPECT_EQ(group.treatment, kvr::project::TitleUnitTreatment{});
             EXPECT_TRUE(group.segments.empty());
             EXPECT_EQ(trace.back().detail, "emphasis did not match");
         }},
        {"a laid-out box",
         [](GraphicDefinition& d) {
             auto& title = Node(d.nodes, "title");
             title.text.layoutBox = true;
             d.bindings.erase(d.bindings.begin() + 1);  // no size-driven box
         },
         0,
         [](auto& nodes, const auto&) {
             const GraphicNode& title = Node(nodes, "title");
             EXPECT_EQ(title.transform.positionX.constant, 960);
             EXPECT_EQ(title.transform.positionY.constant, 540);
             EXPECT_EQ(title.text.boxWidth.constant, 1680);
             EXPECT_EQ(title.text.boxHeight.constant, 840);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        c.change(d);
        Resolved r = Resolve(d, GraphicInstance{d.id, {}, 0}, c.time);
        ASSERT_TRUE(r.ok) << r.error;
        c.check(r.nodes, r.trace);
    }
}

TEST(GraphicNodeResolution, TypewritersRevealWithinTheirClampedDurationAndShowTheSuffixAtOnce) {
    struct Case {
        double seconds;
        std::int64_t revealed;  // the first time the whole text shows
    };
    for (const Case& c : {Case{0, kSecond / 20}, Case{100, 60 * kSecond}, Case{2, 2 * kSecond}}) {
        SCOPED_TRACE(c.seconds);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        d.defaultDuration = 120 * kSecond;
        d.bindings.erase(d.bindings.begin());  // keep the authored text
        auto& title = Node(d.nodes, "title").text;
        title.text = L"abcdefghij";
        title.suffix = L"!";
        title.typewriter = true;
        title.typewriterDuration = vy::Curve{c.seconds, {}};
        const GraphicInstance instance{d.id, {}, 0};
        Resolved start = Resolve(d, instance, 0);
        ASSERT_TRUE(start.ok) << start.error;
        EXPECT_EQ(Node(start.nodes, "title").text.text, L"!");
        Resolved before = Resolve(d, instance, c.revealed / 2);
        EXPECT_NE(Node(before.nodes, "title").text.text, L"abcdefghij!");
        EXPECT_TRUE(Node(before.nodes, "title").text.text.ends_with(L"!"));
        Resolved done = Resolve(d, instance, c.revealed);
        EXPECT_EQ(Node(done.nodes, "title").text.text, L"abcdefghij!");
    }
}

TEST(GraphicNodeResolution, FailuresGiveTheirSentence) {
    GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    const GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
    std::string error;
    EXPECT_FALSE(kvr::project::ResolveGraphicNodes(d, instance, 0, nullptr, &error));
    EXPECT_EQ(error, "A Graphic render has no node destination.");

    GraphicDefinition broken = d;
    broken.bindings.push_back({"size", "nowhere", "opacity", 1, 0});
    Resolved r = Resolve(broken, instance, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "A Graphic binding references a missing item.");

    GraphicDefinition crowded = d;
    GraphicNode group;
    group.id = "many";
    group.name = L"Many";
    group.repeater.enabled = true;
    group.repeater.copies = vy::Curve{1000, {}};
    crowded.nodes.push_back(group);
    for (int i = 0; i < 60; ++i) {
        GraphicNode dot;
        dot.id = "dot" + std::to_string(i);
        dot.name = L"Dot";
        dot.kind = GraphicNodeKind::Ellipse;
        dot.parentId = "many";
        crowded.nodes.push_back(dot);
    }
    r = Resolve(crowded, instance, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(
        r.error,
        "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or the "
        "shapes it repeats.");
}

}  // namespace
