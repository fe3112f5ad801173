#include "editor/gfx/graphics/GraphicSceneSettle.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "testing/GraphicTesting.h"

namespace {

using kvr::project::GraphicDefinition;
using kvr::project::GraphicInstance;
using kvr::project::GraphicNode;
using kvr::project::GraphicParameterType;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

GraphicNode& Node(GraphicDefinition& d, const char* id) {
    for (GraphicNode& n : d.nodes)
        if (n.id == id) return n;
    static GraphicNode none;
    ADD_FAILURE() << "no node " << id;
    return none;
}

vy::Curve Keyed(std::int64_t last) {
    return vy::Curve{0, {{0, 1}, {last, 2}}};
}

TEST(GraphicSceneSettle, ScenesSettleAfterTheirLastChange) {
    struct Case {
        const char* label;
        std::function<void(GraphicDefinition&, GraphicInstance&)> change;
        std::optional<std::int64_t> settle;
    };
    const auto typewriter = [](GraphicDefinition& d, GraphicInstance&) {
        Node(d, "title").text.typewriter = true;
    };
    const Case cases[] = {
        {"nothing keyed", [](GraphicDefinition&, GraphicInstance&) {}, 0},
        {"a node shown from 2 seconds",
         [](GraphicDefinition& d, GraphicInstance&) { Node(d, "box").visibleFrom = 2 * kSecond; },
         2 * kSecond},
        {"a typewriter of 1.6 seconds", typewriter, 406'425'600'000},
        {"a typewriter before a later key",
         [&](GraphicDefinition& d, GraphicInstance& i) {
             typewriter(d, i);
             Node(d, "box").transform.rotation = Keyed(3 * kSecond);
         },
         3 * kSecond},
        {"a typewriter switched on and lengthened by bindings",
         [](GraphicDefinition& d, GraphicInstance& i) {
             d.bindings.push_back({"show", "title", "text.typewriter", 1, 0});
             d.bindings.push_back({"size", "title", "text.typewriter-duration", 0.5, -58});
             (void)i;  // the instance overrides size with 120: 120 × 0.5 − 58 = 2 seconds
         },
         2 * kSecond},
        {"a key off the authored frames",
         [](GraphicDefinition& d, GraphicInstance&) {
             d.frameQuantize = true;
             Node(d, "box").opacity = Keyed(kSecond + kSecond / 100);
         },
         25 * 10'584'000'000},
        {"a key on a frame start",
         [](GraphicDefinition& d, GraphicInstance&) {
             d.frameQuantize = true;
             Node(d, "box").opacity = Keyed(2 * kSecond);
         },
         2 * kSecond},
        {"a keyed repeater switched off",
         [](GraphicDefinition& d, GraphicInstance&) {
             Node(d, "layers").repeater.copies = Keyed(9 * kSecond);
         },
         0},
        {"a keyed repeater switched on",
         [](GraphicDefinition& d, GraphicInstance&) {
             Node(d, "layers").repeater.enabled = true;
             Node(d, "layers").repeater.copies = Keyed(9 * kSecond);
         },
         9 * kSecond},
        {"a keyed trim switched off",
         [](GraphicDefinition& d, GraphicInstance&) { Node(d, "star").operators.trim.end = Keyed(kSecond); },
         0},
        {"a keyed override of an unbound number",
         [](GraphicDefinition&, GraphicInstance& i) {
             auto o = kvr::testing::GraphicOverride("miter", GraphicParameterType::Number);
             o.value.number = Keyed(4 * kSecond);
             i.overrides.push_back(o);
         },
         4 * kSecond},
        {"a keyed gradient stop",
         [](GraphicDefinition& d, GraphicInstance&) {
             Node(d, "box").fill.stops.push_back({Keyed(5 * kSecond), {}});
         },
         5 * kSecond},
        {"a unit program with a segment",
         [](GraphicDefinition& d, GraphicInstance&) {
             Node(d, "title").text.program.Mutable().groups[0].segments.resize(1);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
        GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
        c.change(d, instance);
        EXPECT_EQ(kvr::project::GraphicSceneSettleTime(d, instance), c.settle);
        EXPECT_EQ(kvr::project::GraphicSceneChangesWithTime(d, instance), !c.settle || *c.settle > 0);
    }
}

}  // namespace
