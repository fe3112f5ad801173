#include "editor/project/GraphicRepeaters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/GraphicGeometry.h"
#include "editor/project/GraphicOutlineOperations.h"

namespace {

using kvr::project::GraphicNode;
using kvr::project::GraphicNodeKind;
using kvr::project::GraphicRepeaterStacking;

constexpr double kTolerance = 1e-9;

vy::Curve Constant(double v) {
    return vy::Curve{v, {}};
}

GraphicNode Node(const char* id, GraphicNodeKind kind, const char* parent = "") {
    GraphicNode n;
    n.id = id;
    n.kind = kind;
    n.parentId = parent;
    n.name = L"Dot";
    return n;
}

// A repeater group "g" holding a rectangle "a" and a path "p" whose outline comes from "a".
std::vector<GraphicNode> Repeated(double copies) {
    GraphicNode g = Node("g", GraphicNodeKind::Group);
    g.repeater.enabled = true;
    g.repeater.copies = Constant(copies);
    g.repeater.startOpacity = Constant(100);
    g.repeater.endOpacity = Constant(40);
    GraphicNode p = Node("p", GraphicNodeKind::Path, "g");
    p.path.sources = {"a", "elsewhere"};
    p.transformParentId = "a";
    GraphicNode after = Node("after", GraphicNodeKind::Ellipse);
    return {g, Node("a", GraphicNodeKind::Rectangle, "g"), p, after};
}

std::vector<std::string> Ids(const std::vector<GraphicNode>& nodes) {
    std::vector<std::string> ids;
    for (const GraphicNode& n : nodes) ids.push_back(n.id);
    return ids;
}

const GraphicNode& Find(const std::vector<GraphicNode>& nodes, const std::string& id) {
    for (const GraphicNode& n : nodes)
        if (n.id == id) return n;
    static const GraphicNode none;
    ADD_FAILURE() << "no node " << id;
    return none;
}

TEST(GraphicRepeaters, CopiesStackWithTheOriginalInFrontOrBehind) {
    for (GraphicRepeaterStacking stacking :
         {GraphicRepeaterStacking::OriginalInFront, GraphicRepeaterStacking::OriginalBehind}) {
        std::vector<GraphicNode> nodes = Repeated(3);
        nodes[0].repeater.stacking = stacking;
        ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(nodes, 0));
        const bool front = stacking == GraphicRepeaterStacking::OriginalInFront;
        const std::vector<std::string> expected =
            front ? std::vector<std::string>{"g",   "g#2", "a#2", "p#2", "g#1",  "a#1",
                                             "p#1", "g#0", "a#0", "p#0", "after"}
                  : std::vector<std::string>{"g",   "g#0", "a#0", "p#0", "g#1",  "a#1",
                                             "p#1", "g#2", "a#2", "p#2", "after"};
        EXPECT_EQ(Ids(nodes), expected);
        EXPECT_FALSE(nodes[0].repeater.enabled);
        const double opacities[] = {40, 70, 100};  // back to front
        for (int o = 0; o < 3; ++o) {
            const GraphicNode& copy = nodes[1 + 3 * static_cast<std::size_t>(o)];
            const int k = front ? 2 - o : o;
            EXPECT_EQ(copy.id, "g#" + std::to_string(k));
            EXPECT_EQ(copy.parentId, "g");
            EXPECT_EQ(copy.name, L"Dot copy " + std::to_wstring(k + 1));
            EXPECT_NEAR(copy.transform.positionX.constant, 100.0 * k, kTolerance);
            EXPECT_NEAR(copy.opacity.constant, opacities[o], kTolerance);
        }
    }
}

TEST(GraphicRepeaters, CopiesKeepTheirReferencesInsideTheirOwnCopy) {
    std::vector<GraphicNode> nodes = Repeated(2);
    ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(nodes, 0));
    for (const char* k : {"0", "1"}) {
        const GraphicNode& p = Find(nodes, std::string("p#") + k);
        EXPECT_EQ(p.parentId, std::string("g#") + k);
        EXPECT_EQ(p.transformParentId, std::string("a#") + k);
        EXPECT_EQ(p.path.sources, (std::vector<std::string>{std::string("a#") + k, "elsewhere"}));
    }
}

TEST(GraphicRepeaters, CopyCountsRoundUpAndRefuseWhatIsNotANumber) {
    struct Case {
        double copies;
        std::size_t nodes;
    };
    for (const Case& c :
         {Case{2.2, 2 + 3 * 3}, Case{-1, 2}, Case{std::numeric_limits<double>::quiet_NaN(), 2}, Case{0, 2}}) {
        std::vector<GraphicNode> nodes = Repeated(c.copies);
        ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(nodes, 0));
        EXPECT_EQ(nodes.size(), c.nodes) << c.copies;
    }
}

TEST(GraphicRepeaters, FractionalOffsetsStepScaleAndRotation) {
    std::vector<GraphicNode> scaled = Repeated(1);
    scaled[0].repeater.offset = Constant(0.5);
    scaled[0].repeater.scaleX = Constant(200);
    ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(scaled, 0));
    EXPECT_NEAR(Find(scaled, "g#0").transform.scaleX.constant, 150, kTolerance);
    EXPECT_NEAR(Find(scaled, "g#0").transform.positionX.constant, 50, kTolerance);

    std::vector<GraphicNode> turned = Repeated(2);
    turned[0].repeater.offset = Constant(0.5);
    turned[0].repeater.rotation = Constant(30);
    turned[0].repeater.anchorX = Constant(10);
    turned[0].repeater.positionX = Constant(0);
    ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(turned, 0));
    EXPECT_NEAR(Find(turned, "g#0").transform.rotation.constant, 15, kTolerance);
    // Rotation is about the repeater's anchor: the anchor itself stays put.
    const auto m = kvr::project::GraphicTransformAt(Find(turned, "g#1").transform, 0);
    EXPECT_NEAR(m.a * 10 + m.tx, 10, kTolerance);
    EXPECT_NEAR(m.b * 10 + m.ty, 0, kTolerance);
}

TEST(GraphicRepeaters, ValuesThatAreNotFiniteFallBackToTheirDefaults) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double bad : values) {
        std::vector<GraphicNode> nodes = Repeated(2);
        auto& r = nodes[0].repeater;
        for (vy::Curve* c : {&r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX,
                             &r.scaleY, &r.rotation, &r.startOpacity, &r.endOpacity})
            *c = Constant(bad);
        ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(nodes, 0));
        for (const char* id : {"g#0", "g#1"}) {
            const GraphicNode& copy = Find(nodes, id);
            EXPECT_EQ(copy.opacity.constant, 100) << bad;
            EXPECT_EQ(kvr::project::GraphicTransformAt(copy.transform, 0), kvr::project::GraphicAffine{})
                << bad;
        }
    }
    GraphicNode trimmed = Node("t", GraphicNodeKind::Rectangle);
    trimmed.operators.trim.enabled = true;
    trimmed.operators.trim.start = Constant(std::numeric_limits<double>::quiet_NaN());
    trimmed.operators.trim.end = Constant(std::numeric_limits<double>::infinity());
    trimmed.operators.trim.offset = Constant(std::numeric_limits<double>::quiet_NaN());
    trimmed.operators.roundCorners = Constant(std::numeric_limits<double>::quiet_NaN());
    std::vector<GraphicNode> nodes{trimmed};
    ASSERT_TRUE(kvr::project::ResolveGraphicOutlines(nodes, 0));
    kvr::project::GraphicPathNode whole;
    kvr::project::AssignOutline(whole, kvr::project::RectangleOutline(100, 100, 0, false));
    EXPECT_EQ(nodes[0].path.contours, whole.contours);
}

TEST(GraphicRepeaters, NestedRepeatersExpandOncePerOuterCopy) {
    GraphicNode outer = Node("outer", GraphicNodeKind::Group);
    outer.repeater.enabled = true;
    outer.repeater.copies = Constant(2);
    GraphicNode inner = Node("inner", GraphicNodeKind::Group, "outer");
    inner.repeater.enabled = true;
    inner.repeater.copies = Constant(2);
    std::vector<GraphicNode> nodes{outer, inner, Node("dot", GraphicNodeKind::Ellipse, "inner")};
    ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(nodes, 0));
    EXPECT_EQ(nodes.size(), 1u + 2 * (2 + 2 * 2));
    EXPECT_EQ(Find(nodes, "inner#1#0").parentId, "inner#1");
    EXPECT_EQ(Find(nodes, "dot#1#0").parentId, "inner#1#0");
}

TEST(GraphicRepeaters, OneFrameHoldsAtMostFiftyThousandNodes) {
    for (std::size_t subtree : {48u, 49u}) {
        GraphicNode group = Node("g", GraphicNodeKind::Group);
        group.repeater.enabled = true;
        group.repeater.copies = Constant(1000);
        std::vector<GraphicNode> nodes{group};
        for (std::size_t i = 0; i < subtree; ++i) {
            nodes.push_back(Node("n", GraphicNodeKind::Rectangle, "g"));
            nodes.back().id += std::to_string(i);
        }
        std::string error;
        const bool ok = kvr::project::ExpandGraphicRepeaters(nodes, 0, &error);
        EXPECT_EQ(ok, subtree == 48);
        if (ok) {
            EXPECT_EQ(nodes.size(), 49001u);
        } else {
            EXPECT_EQ(
                error,
                "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or "
                "the shapes it repeats.");
        }
    }
}

TEST(GraphicOutlineResolution, OnlyShapesWithOutlineOperatorsBecomePaths) {
    GraphicNode plain = Node("plain", GraphicNodeKind::Rectangle);
    GraphicNode trimmed = Node("trimmed", GraphicNodeKind::Rectangle);
    trimmed.operators.trim.enabled = true;
    trimmed.operators.trim.end = Constant(50);
    GraphicNode emptied = Node("emptied", GraphicNodeKind::Ellipse);
    emptied.operators.trim.enabled = true;
    emptied.operators.trim.end = Constant(0);
    GraphicNode star = Node("star", GraphicNodeKind::Polystar);
    star.polystar.outerRadius = Constant(-30);
    std::vector<GraphicNode> nodes{plain};
    ASSERT_TRUE(kvr::project::ResolveGraphicOutlines(nodes, 0));
    EXPECT_EQ(nodes[0], plain);

    nodes = {plain, trimmed, emptied, star};
    std::string error = "untouched";
    ASSERT_TRUE(kvr::project::ResolveGraphicOutlines(nodes, 0, &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(nodes[0], plain);
    EXPECT_EQ(nodes[1].kind, GraphicNodeKind::Path);
    EXPECT_TRUE(nodes[1].path.nonzeroFill);
    EXPECT_TRUE(nodes[1].visible);
    EXPECT_EQ(nodes[2].kind, GraphicNodeKind::Path);
    EXPECT_FALSE(nodes[2].visible);
    EXPECT_EQ(nodes[3].kind, GraphicNodeKind::Path);
    EXPECT_EQ(nodes[3].shape.width.constant, 60);
    EXPECT_EQ(nodes[3].shape.height.constant, 60);
    EXPECT_EQ(nodes[3].path.contours.size(), 1u);
}

TEST(GraphicOutlineResolution, GroupsTrimTheirVisibleShapesFrontmostFirst) {
    GraphicNode group = Node("group", GraphicNodeKind::Group);
    group.operators.trim.enabled = true;
    group.operators.trim.end = Constant(50);
    group.operators.trim.mode = kvr::project::GraphicTrimMode::Sequential;
    GraphicNode back = Node("back", GraphicNodeKind::Rectangle, "group");
    GraphicNode hidden = Node("hidden", GraphicNodeKind::Rectangle, "group");
    hidden.visible = false;
    GraphicNode front = Node("front", GraphicNodeKind::Rectangle, "group");
    std::vector<GraphicNode> nodes{group, back, hidden, front};
    ASSERT_TRUE(kvr::project::ResolveGraphicOutlines(nodes, 0));
    EXPECT_EQ(nodes[2], hidden);
    EXPECT_EQ(nodes[3].kind, GraphicNodeKind::Path);
    EXPECT_EQ(nodes[3].path.contours.size(), 1u);
    EXPECT_FALSE(nodes[1].visible);  // the chain's second half
}

TEST(GraphicOutlineResolution, CompoundPathsGatherTheirSourcesIntoTheirOwnSpace) {
    GraphicNode dots = Node("dots", GraphicNodeKind::Group);
    dots.repeater.enabled = true;
    dots.repeater.copies = Constant(2);
    GraphicNode dot = Node("dot", GraphicNodeKind::Rectangle, "dots");
    dot.outlineOnly = true;
    dot.shape.width = Constant(10);
    dot.shape.height = Constant(10);
    GraphicNode merged = Node("merged", GraphicNodeKind::Path);
    merged.transform.positionX = Constant(100);
    merged.path.sources = {"dot"};
    GraphicNode nothing = Node("nothing", GraphicNodeKind::Path);
    nothing.path.sources = {"missing"};
    std::vector<GraphicNode> nodes{dots, dot, merged, nothing};
    ASSERT_TRUE(kvr::project::ExpandGraphicRepeaters(nodes, 0));
    ASSERT_TRUE(kvr::project::ResolveGraphicOutlines(nodes, 0));
    EXPECT_FALSE(Find(nodes, "dot#0").visible);
    EXPECT_FALSE(Find(nodes, "dot#1").visible);
    const GraphicNode& path = Find(nodes, "merged");
    EXPECT_TRUE(path.visible);
    EXPECT_TRUE(path.path.sources.empty());
    ASSERT_EQ(path.path.contours.size(), 2u);
    // Copy 1 sits 100 to the right, the path 100 to the right: it lands on the path's origin.
    EXPECT_NEAR(path.path.contours[0].startX.constant, 5, kTolerance);
    EXPECT_NEAR(path.path.contours[1].startX.constant, -95, kTolerance);
    EXPECT_FALSE(Find(nodes, "nothing").visible);
}

}  // namespace
