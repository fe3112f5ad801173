#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/GraphicParameterValue.h"
#include "editor/project/TitleText.h"
#include "framework/core/Curve.h"

namespace kvr::project {

enum class GraphicNodeKind : std::uint32_t {
    Group = 0,
    Text = 1,
    Rectangle = 2,
    Ellipse = 3,
    Path = 4,
    Video = 5,
    Polystar = 6,
};
enum class GraphicNodeRole : std::uint32_t {
    Content = 0,
    Layer = 1,
    LayerFolder = 2,
    Cel = 3,
    GuideLayer = 4,
    MaskLayer = 5,
};
// When a node is drawn, by the state of a media slot.
enum class GraphicNodeCondition : std::uint32_t {
    Always = 0,
    SlotEmpty = 1,
    SlotFilled = 2,
    SlotOffline = 3
};
enum class GraphicVideoFit : std::uint32_t { Cover = 0, Contain = 1 };
enum class GraphicPaintKind : std::uint32_t { None = 0, Solid = 1, LinearGradient = 2, RadialGradient = 3 };
enum class GraphicFilterKind : std::uint32_t {
    DropShadow = 0,
    InnerShadow = 1,
    Glow = 2,
    Blur = 3,
    Bevel = 4
};
enum class GraphicStrokeJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class GraphicStrokeCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class GraphicPolystarType : std::uint32_t { Star = 0, Polygon = 1 };
enum class GraphicTrimMode : std::uint32_t { Simultaneous = 0, Sequential = 1 };
enum class GraphicRepeaterStacking : std::uint32_t { OriginalInFront = 0, OriginalBehind = 1 };

// Stored tokens of the node enumerations; an unknown value gives "" and an unknown token false.
const char* GraphicToken(GraphicNodeKind value);
const char* GraphicToken(GraphicNodeRole value);
const char* GraphicToken(GraphicNodeCondition value);
const char* GraphicToken(GraphicVideoFit value);
const char* GraphicToken(GraphicPaintKind value);
const char* GraphicToken(GraphicFilterKind value);
const char* GraphicToken(GraphicStrokeJoin value);
const char* GraphicToken(GraphicStrokeCap value);
const char* GraphicToken(GraphicPolystarType value);
const char* GraphicToken(GraphicTrimMode value);
const char* GraphicToken(GraphicRepeaterStacking value);
const char* GraphicToken(TextAlign value);
const char* GraphicToken(TextVerticalAlign value);
bool ReadGraphicToken(std::string_view token, GraphicNodeKind* out);
bool ReadGraphicToken(std::string_view token, GraphicNodeRole* out);
bool ReadGraphicToken(std::string_view token, GraphicNodeCondition* out);
bool ReadGraphicToken(std::string_view token, GraphicVideoFit* out);
bool ReadGraphicToken(std::string_view token, GraphicPaintKind* out);
bool ReadGraphicToken(std::string_view token, GraphicFilterKind* out);
bool ReadGraphicToken(std::string_view token, GraphicStrokeJoin* out);
bool ReadGraphicToken(std::string_view token, GraphicStrokeCap* out);
bool ReadGraphicToken(std::string_view token, GraphicPolystarType* out);
bool ReadGraphicToken(std::string_view token, GraphicTrimMode* out);
bool ReadGraphicToken(std::string_view token, GraphicRepeaterStacking* out);
bool ReadGraphicToken(std::string_view token, TextAlign* out);
bool ReadGraphicToken(std::string_view token, TextVerticalAlign* out);

// Scales in percent, angles in degrees.
struct GraphicTransform {
    vy::Curve anchorX;
    vy::Curve anchorY;
    vy::Curve positionX;
    vy::Curve positionY;
    vy::Curve scaleX{100, {}};
    vy::Curve scaleY{100, {}};
    vy::Curve rotation;
    vy::Curve skewX;
    vy::Curve skewY;
    vy::Curve skewAxis;

    bool operator==(const GraphicTransform&) const = default;
};

// A colour stop, or as an opacity stop only its colour's alpha.
struct GraphicGradientStop {
    vy::Curve offset;
    GraphicColor color;

    bool operator==(const GraphicGradientStop&) const = default;
};

struct GraphicPaint {
    GraphicPaintKind kind = GraphicPaintKind::None;
    bool localCoordinates = false;  // gradient points in the node's own coordinates
    GraphicColor color;
    vy::Curve startX;
    vy::Curve startY;
    vy::Curve endX{1, {}};
    vy::Curve endY;
    std::vector<GraphicGradientStop> stops;
    std::vector<GraphicGradientStop> opacityStops;
    vy::Curve opacity{1, {}};

    bool operator==(const GraphicPaint&) const = default;
};

struct GraphicStroke {
    bool enabled = false;
    GraphicPaint paint;
    vy::Curve width;
    GraphicStrokeJoin join = GraphicStrokeJoin::Miter;
    GraphicStrokeCap cap = GraphicStrokeCap::Butt;
    vy::Curve miterLimit{4, {}};
    std::vector<vy::Curve> dashPattern;  // empty for a solid line
    vy::Curve dashOffset;

    bool operator==(const GraphicStroke&) const = default;
};

struct GraphicFilter {
    GraphicFilterKind kind = GraphicFilterKind::DropShadow;
    bool enabled = true;
    GraphicColor color;
    vy::Curve amount;
    vy::Curve radius;
    vy::Curve offsetX;
    vy::Curve offsetY;
    vy::Curve angle;

    bool operator==(const GraphicFilter&) const = default;
};

struct GraphicTextNode {
    std::wstring text;
    std::wstring suffix;
    bool typewriter = false;
    vy::Curve typewriterDuration{1.6, {}};
    bool layoutBox = false;
    TextAlign boxAlign = TextAlign::Center;
    TextVerticalAlign boxVerticalAlign = TextVerticalAlign::Middle;
    vy::Curve margin{120, {}};
    vy::Curve padding;
    std::string fontAssetId;  // a font asset of the definition
    vy::Curve size{96, {}};
    vy::Curve tracking;
    vy::Curve lineHeight{1, {}};
    vy::Curve boxWidth;
    vy::Curve boxHeight;
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    bool bold = false;
    bool italic = false;
    bool pointText = false;
    TitleUnitProgramBox program;  // the per-unit animation of the text

    bool operator==(const GraphicTextNode&) const = default;
};

// The box of rectangles, ellipses and video slots, and the optional box of a path.
struct GraphicShapeNode {
    vy::Curve width{100, {}};
    vy::Curve height{100, {}};
    vy::Curve cornerRadius;
    bool reversed = false;  // the outline runs the other way

    bool operator==(const GraphicShapeNode&) const = default;
};

// A cubic bezier from the previous point to the end point.
struct GraphicPathSegment {
    vy::Curve control1X;
    vy::Curve control1Y;
    vy::Curve control2X;
    vy::Curve control2Y;
    vy::Curve endX;
    vy::Curve endY;

    bool operator==(const GraphicPathSegment&) const = default;
};

struct GraphicPathContour {
    vy::Curve startX;
    vy::Curve startY;
    bool closed = false;
    std::vector<GraphicPathSegment> segments;

    bool operator==(const GraphicPathContour&) const = default;
};

struct GraphicPathNode {
    bool nonzeroFill = false;  // else even-odd
    std::vector<GraphicPathContour> contours;
    std::vector<std::string> sources;  // ids of the nodes the path was built from

    bool operator==(const GraphicPathNode&) const = default;
};

struct GraphicPolystarNode {
    GraphicPolystarType type = GraphicPolystarType::Star;
    vy::Curve points{5, {}};
    vy::Curve outerRadius{50, {}};
    vy::Curve innerRadius{25, {}};
    vy::Curve outerRoundness;
    vy::Curve innerRoundness;
    bool reversed = false;

    bool operator==(const GraphicPolystarNode&) const = default;
};

// Percentages of the outline's length.
struct GraphicTrim {
    bool enabled = false;
    vy::Curve start;
    vy::Curve end{100, {}};
    vy::Curve offset;
    GraphicTrimMode mode = GraphicTrimMode::Simultaneous;

    bool operator==(const GraphicTrim&) const = default;
};

struct GraphicOutlineOperators {
    vy::Curve roundCorners;
    GraphicTrim trim;

    bool operator==(const GraphicOutlineOperators&) const = default;
};

struct GraphicRepeater {
    bool enabled = false;
    vy::Curve copies{3, {}};
    vy::Curve offset;
    vy::Curve anchorX;
    vy::Curve anchorY;
    vy::Curve positionX{100, {}};
    vy::Curve positionY;
    vy::Curve scaleX{100, {}};
    vy::Curve scaleY{100, {}};
    vy::Curve rotation;
    vy::Curve startOpacity{100, {}};
    vy::Curve endOpacity{100, {}};
    GraphicRepeaterStacking stacking = GraphicRepeaterStacking::OriginalInFront;

    bool operator==(const GraphicRepeater&) const = default;
};

// One drawable element of a motion graphic. The tree is expressed by ids; every kind's payload is
// held whatever the kind, and only the one matching the kind is meaningful. Times are ticks from
// the graphic's start.
struct GraphicNode {
    std::string id;
    std::string parentId;           // empty at the top level
    std::string transformParentId;  // the node whose transform this one follows
    GraphicNodeKind kind = GraphicNodeKind::Group;
    GraphicNodeRole role = GraphicNodeRole::Content;
    std::wstring name;
    bool visible = true;
    std::optional<std::int64_t> visibleFrom;
    std::optional<std::int64_t> visibleUntil;
    bool locked = false;
    GraphicTransform transform;
    vy::Curve opacity{100, {}};  // percent
    BlendMode blend = BlendMode::Normal;
    GraphicPaint fill;
    GraphicStroke stroke;
    std::vector<GraphicFilter> filters;
    GraphicTextNode text;
    GraphicShapeNode shape;
    GraphicPathNode path;
    // The video slot, stored under "video" as "parameterId", "fit" and "fitBeforeTransform".
    std::string videoParameterId;  // the media parameter that fills a video slot
    GraphicVideoFit videoFit = GraphicVideoFit::Cover;
    bool fitBeforeTransform = false;
    GraphicPolystarNode polystar;
    bool outlineOnly = false;
    GraphicOutlineOperators operators;
    GraphicRepeater repeater;
    GraphicNodeCondition condition = GraphicNodeCondition::Always;
    std::string conditionParameterId;

    bool operator==(const GraphicNode&) const = default;
};

}  // namespace kvr::project
