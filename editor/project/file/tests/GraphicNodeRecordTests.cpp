#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::GraphicFilter;
using kvr::project::GraphicFilterKind;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeJson;
using kvr::project::GraphicNodeKind;
using kvr::project::GraphicNodeRole;
using kvr::project::GraphicOutlineOperators;
using kvr::project::GraphicPaint;
using kvr::project::GraphicPaintKind;
using kvr::project::GraphicPathContour;
using kvr::project::GraphicRepeater;
using kvr::project::GraphicStroke;
using kvr::project::ReadGraphicNode;
using kvr::testing::Edited;
using kvr::testing::ParseJson;
using kvr::testing::RefusalOf;
using vy::platform::Json;

vy::Curve Keyed(double constant, std::int64_t time, double value) {
    vy::Curve curve{constant, {}};
    curve.SetKey(time, value, vy::Interpolation::Linear);
    return curve;
}

Json Constant(double value) {
    return kvr::project::CurveJson(vy::Curve{value, {}});
}

// A contour object with its start point and, when given, its segments.
Json ContourObject(double startX, double startY, std::optional<Json> segments) {
    Json contour =
        Edited(Edited(Json::MakeObject(), {"startX"}, Constant(startX)), {"startY"}, Constant(startY));
    return segments ? Edited(contour, {"segments"}, *segments) : contour;
}

GraphicNode OfKind(GraphicNodeKind kind) {
    GraphicNode node;
    node.id = "n";
    node.kind = kind;
    return node;
}

std::string NodeRefusal(const Json& value) {
    return RefusalOf<GraphicNode>(&ReadGraphicNode, value);
}

GraphicNode ReadBack(const Json& value) {
    GraphicNode node;
    std::string message;
    EXPECT_TRUE(ReadGraphicNode(value, &node, &message)) << message;
    return node;
}

// Every payload filled with values other than the defaults, so a kind that reads back with default
// payloads shows that only its own was written.
GraphicNode Busy(GraphicNodeKind kind) {
    GraphicNode node = OfKind(kind);
    node.text.text = L"Größe";
    node.text.fontAssetId = "inter";
    node.shape.width = Keyed(40, 100, 80);
    node.shape.reversed = true;
    node.path.contours.resize(1);
    node.path.contours[0].segments.resize(2);
    node.path.contours[0].closed = true;
    node.path.sources = {"a", "b"};
    node.videoParameterId = "photo";
    node.videoFit = kvr::project::GraphicVideoFit::Contain;
    node.fitBeforeTransform = true;
    node.polystar.type = kvr::project::GraphicPolystarType::Polygon;
    node.polystar.reversed = true;
    return node;
}

TEST(GraphicNodeRecords, EachKindKeepsOnlyItsOwnPayload) {
    struct Case {
        GraphicNodeKind kind;
        std::vector<std::string> payloadKeys;
    };
    const Case cases[] = {
        {GraphicNodeKind::Group, {}},
        {GraphicNodeKind::Text, {"text"}},
        {GraphicNodeKind::Rectangle, {"shape"}},
        {GraphicNodeKind::Ellipse, {"shape"}},
        {GraphicNodeKind::Path, {"path", "shape"}},
        {GraphicNodeKind::Video, {"shape", "video"}},
        {GraphicNodeKind::Polystar, {"polystar"}},
    };
    for (const Case& c : cases) {
        const GraphicNode node = Busy(c.kind);
        const Json json = GraphicNodeJson(node);
        SCOPED_TRACE(json["kind"].AsString(""));
        std::vector<std::string> present;
        for (const char* key : {"path", "polystar", "shape", "text", "video"}) {
            if (json.Has(key)) present.push_back(key);
        }
        EXPECT_EQ(present, c.payloadKeys);
        GraphicNode expected = OfKind(c.kind);
        switch (c.kind) {
            case GraphicNodeKind::Text:
                expected.text = node.text;
                break;
            case GraphicNodeKind::Rectangle:
            case GraphicNodeKind::Ellipse:
            case GraphicNodeKind::Path:
                expected.shape = node.shape;
                expected.path = c.kind == GraphicNodeKind::Path ? node.path : expected.path;
                break;
            case GraphicNodeKind::Video:
                expected.shape = node.shape;
                expected.shape.reversed = false;  // a video slot never keeps it
                expected.videoParameterId = node.videoParameterId;
                expected.videoFit = node.videoFit;
                expected.fitBeforeTransform = true;
                break;
            case GraphicNodeKind::Polystar:
                expected.polystar = node.polystar;
                break;
            case GraphicNodeKind::Group:
                break;
        }
        EXPECT_TRUE(ReadBack(json) == expected);
    }
}

TEST(GraphicNodeRecords, OptionalMembersAreWrittenOnlyWhenTheyDifferFromANewNode) {
    const Json plain = GraphicNodeJson(OfKind(GraphicNodeKind::Path));
    for (const char* key : {"role", "transformParentId", "visibleFrom", "visibleUntil", "condition",
                            "conditionParameterId", "outlineOnly", "operators", "repeater", "shape"}) {
        EXPECT_FALSE(plain.Has(key)) << key;
    }
    EXPECT_TRUE(ReadBack(plain) == OfKind(GraphicNodeKind::Path));

    GraphicNode node = OfKind(GraphicNodeKind::Rectangle);
    node.role = GraphicNodeRole::MaskLayer;
    node.transformParentId = "other";
    node.visibleFrom = -5;
    node.visibleUntil = 900;
    node.condition = kvr::project::GraphicNodeCondition::SlotOffline;
    node.conditionParameterId = "photo";
    node.outlineOnly = true;
    node.operators.trim.mode = kvr::project::GraphicTrimMode::Sequential;
    node.repeater.copies = vy::Curve{4, {}};  // disabled, yet not the default
    node.blend = kvr::project::BlendMode::ColorDodge;
    node.name = L"Bühne";
    node.transform.skewAxis = Keyed(1, 5, 2);
    node.opacity = Keyed(100, 0, 50);
    const Json json = GraphicNodeJson(node);
    EXPECT_EQ(json["blend"].AsString(""), "Color Dodge");
    EXPECT_TRUE(json.Has("repeater"));
    EXPECT_TRUE(ReadBack(json) == node);
}

TEST(GraphicNodeRecords, ReadingAppliesTheNodeRules) {
    const Json group = GraphicNodeJson(OfKind(GraphicNodeKind::Group));
    struct Case {
        const char* label;
        Json value;
        std::string refusal;  // empty when it reads
    };
    const Case cases[] = {
        {"not an object", Json(3), "Expected a Graphic node object."},
        {"no kind", Edited(group, {"kind"}, std::nullopt), "A Graphic node has an invalid kind."},
        {"kind in other case", Edited(group, {"kind"}, Json("Group")), "A Graphic node has an invalid kind."},
        {"role content", Edited(group, {"role"}, Json("content")), ""},
        {"role a number", Edited(group, {"role"}, Json(1)), "A Graphic node has an invalid role."},
        {"visible as 1", Edited(group, {"visible"}, Json(1)), ""},
        {"start as text", Edited(group, {"visibleFrom"}, Json("5")),
         "A Graphic visibility start must be a tick value."},
        {"end as text", Edited(group, {"visibleUntil"}, Json("5")),
         "A Graphic visibility end must be a tick value."},
        {"no transform", Edited(group, {"transform"}, std::nullopt), "Expected a Graphic transform object."},
        {"no skew axis", Edited(group, {"transform", "skewAxis"}, std::nullopt), ""},
        {"no filters", Edited(group, {"filters"}, std::nullopt), "Graphic node filters must be an array."},
        {"unknown blend", Edited(group, {"blend"}, Json("Glow")), ""},
        {"condition unknown", Edited(group, {"condition"}, Json("never")),
         "A Graphic node has an invalid condition."},
        {"outline-only as 1", Edited(group, {"outlineOnly"}, Json(1)),
         "A Graphic node's outline-only flag is invalid."},
        {"empty operators", Edited(group, {"operators"}, Json::MakeObject()), ""},
        {"operators not an object", Edited(group, {"operators"}, Json(1)),
         "Graphic outline operators must be an object."},
        {"trim true", Edited(group, {"operators", "trim"}, Json(true)), "A Graphic trim is invalid."},
        {"trim mode unknown", Edited(group, {"operators", "trim", "mode"}, Json("both")),
         "A Graphic trim is invalid."},
        {"repeater not an object", Edited(group, {"repeater"}, Json(2)),
         "A Graphic repeater must be an object."},
        {"stacking unknown", Edited(group, {"repeater", "stacking"}, Json("above")),
         "A Graphic repeater has an invalid stacking."},
        {"text without payload", Edited(group, {"kind"}, Json("text")),
         "A Graphic text node has no payload."},
        {"shape without payload", Edited(group, {"kind"}, Json("ellipse")),
         "A Graphic shape node has an invalid payload."},
        {"video without payload", Edited(group, {"kind"}, Json("video")),
         "A Graphic video node has an invalid payload."},
        {"path without payload", Edited(group, {"kind"}, Json("path")),
         "A Graphic path node has an invalid payload."},
        {"polystar without payload", Edited(group, {"kind"}, Json("polystar")),
         "A Graphic polystar has an invalid payload."},
    };
    for (const Case& c : cases) EXPECT_EQ(NodeRefusal(c.value), c.refusal) << c.label;

    GraphicNode node = ReadBack(Edited(group, {"visibleFrom"}, Json(2.5)));
    EXPECT_EQ(node.visibleFrom, std::optional<std::int64_t>(3));
    EXPECT_FALSE(ReadBack(group).visibleFrom.has_value());
}

TEST(GraphicNodeRecords, PayloadsCheckTheirMembers) {
    const Json text = GraphicNodeJson(OfKind(GraphicNodeKind::Text));
    const Json video = GraphicNodeJson(OfKind(GraphicNodeKind::Video));
    const Json path = GraphicNodeJson(OfKind(GraphicNodeKind::Path));
    const Json star = GraphicNodeJson(OfKind(GraphicNodeKind::Polystar));
    const Json rectangle = GraphicNodeJson(OfKind(GraphicNodeKind::Rectangle));
    GraphicNode onePath = OfKind(GraphicNodeKind::Path);
    onePath.path.contours.resize(1);
    onePath.path.contours[0].segments.resize(1);
    const Json segment = GraphicNodeJson(onePath)["path"]["contours"][0]["segments"][0];
    struct Case {
        const char* label;
        Json value;
        std::string refusal;
    };
    const Case cases[] = {
        {"vertical center", Edited(text, {"text", "verticalAlign"}, Json("center")),
         "A Graphic text node has invalid alignment."},
        {"align unknown", Edited(text, {"text", "align"}, Json("middle")),
         "A Graphic text node has invalid alignment."},
        {"box align a number", Edited(text, {"text", "boxAlign"}, Json(3)), ""},
        {"box align unknown", Edited(text, {"text", "boxAlign"}, Json("top")),
         "A Graphic text node has invalid box alignment."},
        {"box vertical unknown", Edited(text, {"text", "boxVerticalAlign"}, Json("left")),
         "A Graphic text node has invalid box vertical alignment."},
        {"no size", Edited(text, {"text", "size"}, std::nullopt), "Expected a curve object."},
        {"fit unknown", Edited(video, {"video", "fit"}, Json("fill")),
         "A Graphic video node has an invalid payload."},
        {"video box broken", Edited(video, {"shape", "width"}, Json(1)),
         "A Graphic video node has an invalid payload."},
        {"transform-fit as 1", Edited(video, {"video", "fitBeforeTransform"}, Json(1)),
         "A Graphic video node has an invalid transform-fit flag."},
        {"rectangle box broken", Edited(rectangle, {"shape", "cornerRadius"}, std::nullopt),
         "A Graphic shape node has an invalid payload."},
        {"contours not an array", Edited(path, {"path", "contours"}, Json(1)),
         "A Graphic path's contours must be an array."},
        {"sources not an array", Edited(path, {"path", "sources"}, Json("a")),
         "A Graphic path's sources must be an array."},
        {"source a number", Edited(path, {"path", "sources"}, Json(Json::Array{Json("a"), Json(2)})),
         "A Graphic path source must be an id."},
        {"path box broken", Edited(path, {"shape"}, Json(1)), "A Graphic path's box is invalid."},
        {"contour without segments",
         Edited(path, {"path", "contours"}, Json(Json::Array{ContourObject(0, 0, std::nullopt)})),
         "A Graphic path node has an invalid payload."},
        {"older form without segments", Edited(path, {"path", "contours"}, std::nullopt),
         "A Graphic path node has an invalid payload."},
        {"segment not an object",
         Edited(path, {"path", "contours"},
                Json(Json::Array{ContourObject(0, 0, Json(Json::Array{Json(1)}))})),
         "A Graphic path segment is invalid."},
        {"segment point missing",
         Edited(path, {"path", "contours"},
                Json(Json::Array{
                    ContourObject(0, 0, Json(Json::Array{Edited(segment, {"endY"}, std::nullopt)}))})),
         "Expected a curve object."},
        {"polystar type unknown", Edited(star, {"polystar", "type"}, Json("circle")),
         "A Graphic polystar has an invalid payload."},
        {"polystar type a number", Edited(star, {"polystar", "type"}, Json(1)), ""},
        {"polystar radius broken", Edited(star, {"polystar", "innerRadius"}, Json("x")),
         "A Graphic polystar has an invalid payload."},
    };
    for (const Case& c : cases) EXPECT_EQ(NodeRefusal(c.value), c.refusal) << c.label;

    // The older single-contour form: one contour with its segment, or none without.
    Json older = Edited(path, {"path", "contours"}, std::nullopt);
    older = Edited(older, {"path", "startX"}, Constant(5));
    older = Edited(older, {"path", "startY"}, Constant(6));
    older = Edited(older, {"path", "closed"}, Json(true));
    EXPECT_TRUE(ReadBack(Edited(older, {"path", "segments"}, Json::Array{})).path.contours.empty());
    const GraphicNode one = ReadBack(Edited(older, {"path", "segments"}, Json(Json::Array{segment})));
    ASSERT_EQ(one.path.contours.size(), 1u);
    EXPECT_EQ(one.path.contours[0].startY.constant, 6);
    EXPECT_TRUE(one.path.contours[0].closed);
    EXPECT_EQ(one.path.contours[0].segments.size(), 1u);
}

TEST(GraphicNodeRecords, TextDropsBoxAndTypewriterMembersWhileTheyAreOff) {
    GraphicNode node = OfKind(GraphicNodeKind::Text);
    node.text.typewriterDuration = vy::Curve{3, {}};
    node.text.margin = vy::Curve{10, {}};
    node.text.boxAlign = kvr::project::TextAlign::Right;
    const Json json = GraphicNodeJson(node);
    for (const char* key :
         {"typewriter", "typewriterDuration", "layoutBox", "boxAlign", "margin", "suffix", "program"})
        EXPECT_FALSE(json["text"].Has(key)) << key;
    EXPECT_TRUE(ReadBack(json) == OfKind(GraphicNodeKind::Text));

    node.text.typewriter = true;
    node.text.layoutBox = true;
    node.text.suffix = L"%";
    node.text.verticalAlign = kvr::project::TextVerticalAlign::Bottom;
    node.text.program.Mutable().groups.emplace_back().match = L"World";
    EXPECT_TRUE(ReadBack(GraphicNodeJson(node)) == node);
}

TEST(GraphicPaintRecords, PaintsReadInTheirOrderOfChecks) {
    GraphicPaint gradient;
    gradient.kind = GraphicPaintKind::RadialGradient;
    gradient.localCoordinates = true;
    gradient.stops.push_back({Keyed(0, 10, 1), {}});
    gradient.stops.back().color.red = vy::Curve{0.25, {}};
    gradient.opacityStops.push_back({vy::Curve{0.5, {}}, {}});
    gradient.opacityStops.back().color.alpha = vy::Curve{0.5, {}};
    gradient.opacity = Keyed(1, 4, 0);
    const Json json = kvr::project::GraphicPaintJson(gradient);
    EXPECT_EQ(json["opacityStops"][0].Size(), 2u) << "an opacity stop keeps only its offset and alpha";
    const auto refusal = [](const Json& value) {
        return RefusalOf<GraphicPaint>(&kvr::project::ReadGraphicPaint, value);
    };
    EXPECT_EQ(refusal(json), "");
    GraphicPaint back;
    ASSERT_TRUE(kvr::project::ReadGraphicPaint(json, &back, nullptr));
    EXPECT_TRUE(back == gradient);

    const Json solid = Edited(kvr::project::GraphicPaintJson(GraphicPaint{}), {"kind"}, Json("solid"));
    struct Case {
        const char* label;
        Json value;
        std::string refusal;
    };
    const Case cases[] = {
        {"not an object", Json::Array{}, "Expected a Graphic paint object."},
        {"solid without stops", Edited(solid, {"stops"}, std::nullopt),
         "Graphic paint stops must be an array."},
        {"kind unknown", Edited(solid, {"kind"}, Json("pattern")), "A Graphic paint is invalid."},
        {"colour broken", Edited(solid, {"color"}, Json(1)), "A Graphic paint is invalid."},
        {"end missing", Edited(solid, {"endX"}, std::nullopt), "A Graphic paint is invalid."},
        {"opacity first", Edited(Edited(solid, {"kind"}, Json("x")), {"opacity"}, Json("x")),
         "Expected a curve object."},
        {"opacity stops not an array", Edited(solid, {"opacityStops"}, Json::MakeObject()),
         "Graphic opacity stops must be an array."},
        {"stop not an object", Edited(solid, {"stops"}, Json(Json::Array{Json(1)})),
         "A Graphic gradient stop is invalid."},
        {"stop colour broken",
         Edited(json, {"stops"}, Json(Json::Array{Edited(json["stops"][0], {"color"}, Json(1))})),
         "Expected a Graphic color object."},
        {"no opacity stops", Edited(solid, {"opacityStops"}, std::nullopt), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.value), c.refusal) << c.label;
}

TEST(GraphicPaintRecords, StrokesFailAsAWholeExceptForTheirDashes) {
    GraphicStroke stroke;
    stroke.enabled = true;
    stroke.join = kvr::project::GraphicStrokeJoin::Round;
    stroke.cap = kvr::project::GraphicStrokeCap::Square;
    stroke.dashPattern = {vy::Curve{4, {}}, Keyed(2, 0, 8)};
    stroke.dashOffset = vy::Curve{1, {}};
    GraphicNode node = OfKind(GraphicNodeKind::Group);
    node.stroke = stroke;
    const Json json = GraphicNodeJson(node)["stroke"];
    const auto refusal = [](const Json& value) {
        return RefusalOf<GraphicStroke>(&kvr::project::ReadGraphicStroke, value);
    };
    GraphicStroke back;
    ASSERT_TRUE(kvr::project::ReadGraphicStroke(json, &back, nullptr));
    EXPECT_TRUE(back == stroke);
    struct Case {
        const char* label;
        Json value;
        std::string refusal;
    };
    const Case cases[] = {
        {"not an object", Json("x"), "Expected a Graphic stroke object."},
        {"join in other case", Edited(json, {"join"}, Json("Round")), "A Graphic stroke is invalid."},
        {"cap unknown", Edited(json, {"cap"}, Json("flat")), "A Graphic stroke is invalid."},
        {"no dash pattern", Edited(json, {"dashPattern"}, std::nullopt), "A Graphic stroke is invalid."},
        {"paint without stops", Edited(json, {"paint", "stops"}, std::nullopt),
         "A Graphic stroke is invalid."},
        {"dash a number", Edited(json, {"dashPattern"}, Json(Json::Array{Json(4)})),
         "Expected a curve object."},
        {"no dash offset", Edited(json, {"dashOffset"}, std::nullopt), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.value), c.refusal) << c.label;
}

TEST(GraphicPaintRecords, FiltersReadEnabledUnlessTheySayOtherwise) {
    GraphicNode node = OfKind(GraphicNodeKind::Group);
    for (GraphicFilterKind kind :
         {GraphicFilterKind::DropShadow, GraphicFilterKind::InnerShadow, GraphicFilterKind::Glow,
          GraphicFilterKind::Blur, GraphicFilterKind::Bevel}) {
        GraphicFilter filter;
        filter.kind = kind;
        filter.enabled = kind != GraphicFilterKind::Glow;
        filter.radius = vy::Curve{static_cast<double>(kind) + 1, {}};
        node.filters.push_back(filter);
    }
    const Json json = GraphicNodeJson(node);
    EXPECT_TRUE(ReadBack(json) == node);
    const Json filter = json["filters"][0];
    EXPECT_TRUE(
        ReadBack(Edited(json, {"filters"}, Json(Json::Array{Edited(filter, {"enabled"}, std::nullopt)})))
            .filters[0]
            .enabled);
    EXPECT_EQ(
        NodeRefusal(Edited(json, {"filters"}, Json(Json::Array{Edited(filter, {"kind"}, Json("shadow"))}))),
        "A Graphic filter has an invalid kind.");
    EXPECT_EQ(NodeRefusal(Edited(json, {"filters"}, Json(Json::Array{Json(1)}))),
              "Expected a Graphic filter object.");
}

TEST(GraphicPaintRecords, OperatorsAndRepeatersFillMissingMembersWithDefaults) {
    GraphicOutlineOperators operators;
    ASSERT_TRUE(kvr::project::ReadGraphicOperators(Json::MakeObject(), &operators, nullptr));
    EXPECT_TRUE(operators == GraphicOutlineOperators{});

    GraphicRepeater repeater;
    repeater.copies = vy::Curve{9, {}};
    ASSERT_TRUE(kvr::project::ReadGraphicRepeater(ParseJson(R"({"enabled": true})"), &repeater, nullptr));
    GraphicRepeater expected;
    expected.enabled = true;
    EXPECT_TRUE(repeater == expected);

    GraphicNode node = OfKind(GraphicNodeKind::Group);
    node.operators.roundCorners = vy::Curve{6, {}};
    node.operators.trim.enabled = true;
    node.operators.trim.end = Keyed(100, 0, 20);
    node.repeater.enabled = true;
    node.repeater.stacking = kvr::project::GraphicRepeaterStacking::OriginalBehind;
    node.repeater.endOpacity = vy::Curve{0, {}};
    EXPECT_TRUE(ReadBack(GraphicNodeJson(node)) == node);
}

TEST(GraphicPaintRecords, ContoursReplaceOnlyTheirOwnMembers) {
    GraphicPathContour contour;
    contour.segments.resize(3);
    std::string message;
    EXPECT_TRUE(
        kvr::project::ReadGraphicPathContour(ContourObject(1, 2, Json(Json::Array{})), &contour, &message))
        << message;
    EXPECT_TRUE(contour.segments.empty());
    EXPECT_EQ(contour.startX.constant, 1);
}

TEST(GraphicFitTokens, UnknownTokensLeaveTheValue) {
    kvr::project::GraphicFitMode mode = kvr::project::GraphicFitMode::Stretch;
    kvr::project::ReadGraphicFitMode("Fit", &mode);
    EXPECT_EQ(mode, kvr::project::GraphicFitMode::Stretch);
    kvr::project::ReadGraphicFitMode("fit", &mode);
    EXPECT_EQ(mode, kvr::project::GraphicFitMode::Fit);
    kvr::project::GraphicFitAnchor anchor = kvr::project::GraphicFitAnchor::Top;
    kvr::project::ReadGraphicFitAnchor("middle", &anchor);
    EXPECT_EQ(anchor, kvr::project::GraphicFitAnchor::Top);
    kvr::project::ReadGraphicFitAnchor("bottom-right", &anchor);
    EXPECT_EQ(anchor, kvr::project::GraphicFitAnchor::BottomRight);
}

}  // namespace
