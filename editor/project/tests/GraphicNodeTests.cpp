#include "editor/project/GraphicNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/ValueTesting.h"

namespace {

using kvr::project::GraphicColor;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeKind;
using kvr::project::GraphicRepeater;
using kvr::testing::FieldChange;

bool IsConstant(const vy::Curve& curve, double value) {
    return curve.keys.empty() && curve.constant == value;
}

bool IsOpaqueWhite(const GraphicColor& color) {
    return IsConstant(color.red, 1) && IsConstant(color.green, 1) && IsConstant(color.blue, 1) &&
           IsConstant(color.alpha, 1);
}

TEST(GraphicNode, DefaultNodeIsAVisibleUnlockedContentGroup) {
    const GraphicNode node;
    EXPECT_TRUE(node.id.empty());
    EXPECT_TRUE(node.parentId.empty());
    EXPECT_TRUE(node.transformParentId.empty());
    EXPECT_EQ(node.kind, GraphicNodeKind::Group);
    EXPECT_EQ(node.role, kvr::project::GraphicNodeRole::Content);
    EXPECT_TRUE(node.visible);
    EXPECT_FALSE(node.visibleFrom.has_value());
    EXPECT_FALSE(node.visibleUntil.has_value());
    EXPECT_FALSE(node.locked);
    EXPECT_EQ(node.blend, kvr::project::BlendMode::Normal);
    EXPECT_TRUE(IsConstant(node.opacity, 100));

    const auto& t = node.transform;
    for (const vy::Curve* zero :
         {&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.rotation, &t.skewX, &t.skewY, &t.skewAxis}) {
        EXPECT_TRUE(IsConstant(*zero, 0));
    }
    EXPECT_TRUE(IsConstant(t.scaleX, 100));
    EXPECT_TRUE(IsConstant(t.scaleY, 100));

    EXPECT_EQ(node.fill.kind, kvr::project::GraphicPaintKind::None);
    EXPECT_FALSE(node.fill.localCoordinates);
    EXPECT_TRUE(IsOpaqueWhite(node.fill.color));
    EXPECT_TRUE(IsConstant(node.fill.startX, 0));
    EXPECT_TRUE(IsConstant(node.fill.endX, 1));
    EXPECT_TRUE(IsConstant(node.fill.endY, 0));
    EXPECT_TRUE(IsConstant(node.fill.opacity, 1));
    EXPECT_TRUE(node.fill.stops.empty());

    EXPECT_FALSE(node.stroke.enabled);
    EXPECT_TRUE(IsConstant(node.stroke.width, 0));
    EXPECT_TRUE(IsConstant(node.stroke.miterLimit, 4));
    EXPECT_EQ(node.stroke.join, kvr::project::GraphicStrokeJoin::Miter);
    EXPECT_EQ(node.stroke.cap, kvr::project::GraphicStrokeCap::Butt);
    EXPECT_TRUE(node.stroke.dashPattern.empty());
    EXPECT_TRUE(node.filters.empty());

    EXPECT_TRUE(IsConstant(node.text.typewriterDuration, 1.6));
    EXPECT_TRUE(IsConstant(node.text.margin, 120));
    EXPECT_TRUE(IsConstant(node.text.size, 96));
    EXPECT_TRUE(IsConstant(node.text.lineHeight, 1));
    EXPECT_EQ(node.text.boxAlign, kvr::project::TextAlign::Center);
    EXPECT_EQ(node.text.verticalAlign, kvr::project::TextVerticalAlign::Middle);
    EXPECT_EQ(node.text.program.get(), nullptr);
    EXPECT_TRUE(IsConstant(node.shape.width, 100));
    EXPECT_TRUE(IsConstant(node.shape.height, 100));
    EXPECT_FALSE(node.path.nonzeroFill);
    EXPECT_EQ(node.videoFit, kvr::project::GraphicVideoFit::Cover);
    EXPECT_FALSE(node.fitBeforeTransform);
    EXPECT_EQ(node.polystar.type, kvr::project::GraphicPolystarType::Star);
    EXPECT_TRUE(IsConstant(node.polystar.points, 5));
    EXPECT_TRUE(IsConstant(node.polystar.outerRadius, 50));
    EXPECT_TRUE(IsConstant(node.polystar.innerRadius, 25));
    EXPECT_FALSE(node.outlineOnly);
    EXPECT_FALSE(node.operators.trim.enabled);
    EXPECT_TRUE(IsConstant(node.operators.trim.end, 100));
    EXPECT_EQ(node.operators.trim.mode, kvr::project::GraphicTrimMode::Simultaneous);
    EXPECT_TRUE(node.repeater == GraphicRepeater{});
    EXPECT_TRUE(IsConstant(node.repeater.copies, 3));
    EXPECT_TRUE(IsConstant(node.repeater.positionX, 100));
    EXPECT_TRUE(IsConstant(node.repeater.endOpacity, 100));
    EXPECT_EQ(node.condition, kvr::project::GraphicNodeCondition::Always);
}

TEST(GraphicNode, DefaultFilterIsAnEnabledWhiteDropShadow) {
    const kvr::project::GraphicFilter filter;
    EXPECT_EQ(filter.kind, kvr::project::GraphicFilterKind::DropShadow);
    EXPECT_TRUE(filter.enabled);
    EXPECT_TRUE(IsOpaqueWhite(filter.color));
    EXPECT_TRUE(IsOpaqueWhite(kvr::project::GraphicGradientStop{}.color));
}

TEST(GraphicNode, EveryPayloadIsKeptWhateverTheKind) {
    GraphicNode node;
    node.kind = GraphicNodeKind::Rectangle;
    node.text.text = L"Stored all along";
    node.shape.cornerRadius = vy::Curve{8, {}};
    GraphicNode copy = node;
    copy.kind = GraphicNodeKind::Text;
    EXPECT_EQ(copy.text.text, L"Stored all along");
    EXPECT_TRUE(IsConstant(copy.shape.cornerRadius, 8));
}

TEST(GraphicNode, CopiesAreDeep) {
    GraphicNode node;
    node.text.program.Mutable().groups.push_back({});
    node.path.contours.push_back({});
    node.path.contours[0].segments.push_back({});
    node.filters.push_back({});
    node.stroke.dashPattern.push_back(vy::Curve{4, {}});

    GraphicNode copy = node;
    copy.text.program.Mutable().groups[0].match = L"changed";
    copy.text.program.Mutable().groups.push_back({});
    copy.path.contours[0].segments[0].endX = vy::Curve{9, {}};
    copy.filters[0].amount.SetKey(0, 5, vy::Interpolation::Linear);
    copy.stroke.dashPattern[0] = vy::Curve{1, {}};

    ASSERT_NE(node.text.program.get(), nullptr);
    EXPECT_EQ(node.text.program.get()->groups.size(), 1u);
    EXPECT_TRUE(node.text.program.get()->groups.front().match.empty());
    EXPECT_TRUE(IsConstant(node.path.contours[0].segments[0].endX, 0));
    EXPECT_TRUE(IsConstant(node.filters[0].amount, 0));
    EXPECT_TRUE(IsConstant(node.stroke.dashPattern[0], 4));

    GraphicNode assigned;
    assigned = node;
    assigned = assigned;  // self-assignment keeps the value
    EXPECT_EQ(assigned.text.program.get()->groups.size(), 1u);
    GraphicNode moved = std::move(assigned);
    EXPECT_EQ(moved.path.contours.size(), 1u);
}

TEST(GraphicNode, AbsentVisibleFromDiffersFromZero) {
    GraphicNode a;
    GraphicNode b;
    b.visibleFrom = 0;
    EXPECT_NE(a.visibleFrom, b.visibleFrom);
    a.visibleFrom = 0;
    EXPECT_EQ(a.visibleFrom, b.visibleFrom);
}

TEST(GraphicNode, RepeatersCompareEveryMember) {
    using R = GraphicRepeater;
    kvr::testing::ExpectEveryChangeBreaksEquality<R>(
        R{},
        {
            {"enabled", [](R& r) { r.enabled = true; }},
            {"copies",
             [](R& r) {
                 r.copies = vy::Curve{4, {}};
             }},
            {"offset",
             [](R& r) {
                 r.offset = vy::Curve{1, {}};
             }},
            {"anchorX",
             [](R& r) {
                 r.anchorX = vy::Curve{1, {}};
             }},
            {"anchorY",
             [](R& r) {
                 r.anchorY = vy::Curve{1, {}};
             }},
            {"positionX",
             [](R& r) {
                 r.positionX = vy::Curve{1, {}};
             }},
            {"positionY",
             [](R& r) {
                 r.positionY = vy::Curve{1, {}};
             }},
            {"scaleX",
             [](R& r) {
                 r.scaleX = vy::Curve{1, {}};
             }},
            {"scaleY",
             [](R& r) {
                 r.scaleY = vy::Curve{1, {}};
             }},
            {"rotation", [](R& r) { r.rotation.SetKey(0, 0, vy::Interpolation::Hold); }},
            {"startOpacity",
             [](R& r) {
                 r.startOpacity = vy::Curve{1, {}};
             }},
            {"endOpacity",
             [](R& r) {
                 r.endOpacity = vy::Curve{1, {}};
             }},
            {"stacking", [](R& r) { r.stacking = kvr::project::GraphicRepeaterStacking::OriginalBehind; }},
        });
}

}  // namespace
