#include <string>
#include <utility>

#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr const char* kPaintInvalid = "A Graphic paint is invalid.";
constexpr const char* kStrokeInvalid = "A Graphic stroke is invalid.";
constexpr const char* kTrimInvalid = "A Graphic trim is invalid.";
constexpr const char* kPathInvalid = "A Graphic path node has an invalid payload.";
constexpr const char* kAlignInvalid = "A Graphic text node has invalid alignment.";

const char* TokenOr(const char* token, const char* fallback) {
    return *token != '\0' ? token : fallback;
}

// A member that must hold one of an enumeration's tokens; a non-string is no token.
template <typename Enum>
bool ReadTokenMember(const Json& value, Enum* out) {
    return value.IsString() && ReadGraphicToken(value.AsStringRef(), out);
}

Json StopJson(const GraphicGradientStop& stop, bool opacityOnly) {
    Json object = Json::MakeObject();
    object.Set("offset", CurveJson(stop.offset));
    if (opacityOnly) {
        object.Set("alpha", CurveJson(stop.color.alpha));
    } else {
        object.Set("color", GraphicColorJson(stop.color));
    }
    return object;
}

// Colour stops carry a whole colour; opacity stops only their alpha, the other channels staying 1.
bool ReadStops(const Json& array, bool opacityOnly, std::vector<GraphicGradientStop>* stops,
               std::string* message) {
    for (const Json& element : array.AsArray()) {
        if (!element.IsObject()) return detail::Refuse(message, "A Graphic gradient stop is invalid.");
        GraphicGradientStop stop;
        if (!ReadCurve(element["offset"], &stop.offset, message)) return false;
        const bool read = opacityOnly ? ReadCurve(element["alpha"], &stop.color.alpha, message)
                                      : ReadGraphicColor(element["color"], &stop.color, message);
        if (!read) return false;
        stops->push_back(std::move(stop));
    }
    return true;
}

Json ContourJson(const GraphicPathContour& contour) {
    Json segments{Json::Array{}};
    for (const GraphicPathSegment& segment : contour.segments) {
        Json object = Json::MakeObject();
        object.Set("control1X", CurveJson(segment.control1X))
            .Set("control1Y", CurveJson(segment.control1Y))
            .Set("control2X", CurveJson(segment.control2X))
            .Set("control2Y", CurveJson(segment.control2Y))
            .Set("endX", CurveJson(segment.endX))
            .Set("endY", CurveJson(segment.endY));
        segments.Push(std::move(object));
    }
    Json object = Json::MakeObject();
    object.Set("startX", CurveJson(contour.startX))
        .Set("startY", CurveJson(contour.startY))
        .Set("closed", contour.closed)
        .Set("segments", std::move(segments));
    return object;
}

Json StrokeJson(const GraphicStroke& stroke) {
    Json dashes{Json::Array{}};
    for (const vy::Curve& dash : stroke.dashPattern) dashes.Push(CurveJson(dash));
    Json object = Json::MakeObject();
    object.Set("enabled", stroke.enabled)
        .Set("paint", GraphicPaintJson(stroke.paint))
        .Set("width", CurveJson(stroke.width))
        .Set("join", TokenOr(GraphicToken(stroke.join), "miter"))
        .Set("cap", TokenOr(GraphicToken(stroke.cap), "butt"))
        .Set("miterLimit", CurveJson(stroke.miterLimit))
        .Set("dashPattern", std::move(dashes))
        .Set("dashOffset", CurveJson(stroke.dashOffset));
    return object;
}

Json FilterJson(const GraphicFilter& filter) {
    Json object = Json::MakeObject();
    object.Set("kind", TokenOr(GraphicToken(filter.kind), "dropShadow"))
        .Set("enabled", filter.enabled)
        .Set("color", GraphicColorJson(filter.color))
        .Set("amount", CurveJson(filter.amount))
        .Set("radius", CurveJson(filter.radius))
        .Set("offsetX", CurveJson(filter.offsetX))
        .Set("offsetY", CurveJson(filter.offsetY))
        .Set("angle", CurveJson(filter.angle));
    return object;
}

bool ReadFilter(const Json& value, GraphicFilter* filter, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic filter object.");
    GraphicFilter read;
    if (!ReadTokenMember(value["kind"], &read.kind))
        return detail::Refuse(message, "A Graphic filter has an invalid kind.");
    read.enabled = value["enabled"].AsBool(true);
    if (!ReadGraphicColor(value["color"], &read.color, message) ||
        !ReadCurveMembers(value,
                          {{"amount", &read.amount},
                           {"radius", &read.radius},
                           {"offsetX", &read.offsetX},
                           {"offsetY", &read.offsetY},
                           {"angle", &read.angle}},
                          true, message)) {
        return false;
    }
    *filter = std::move(read);
    return true;
}

Json OperatorsJson(const GraphicOutlineOperators& operators) {
    Json trim = Json::MakeObject();
    trim.Set("enabled", operators.trim.enabled)
        .Set("start", CurveJson(operators.trim.start))
        .Set("end", CurveJson(operators.trim.end))
        .Set("offset", CurveJson(operators.trim.offset))
        .Set("mode", operators.trim.mode == GraphicTrimMode::Sequential ? "sequential" : "simultaneous");
    Json object = Json::MakeObject();
    object.Set("roundCorners", CurveJson(operators.roundCorners)).Set("trim", std::move(trim));
    return object;
}

Json RepeaterJson(const GraphicRepeater& repeater) {
    Json object = Json::MakeObject();
    object.Set("enabled", repeater.enabled)
        .Set("copies", CurveJson(repeater.copies))
        .Set("offset", CurveJson(repeater.offset))
        .Set("anchorX", CurveJson(repeater.anchorX))
        .Set("anchorY", CurveJson(repeater.anchorY))
        .Set("positionX", CurveJson(repeater.positionX))
        .Set("positionY", CurveJson(repeater.positionY))
        .Set("scaleX", CurveJson(repeater.scaleX))
        .Set("scaleY", CurveJson(repeater.scaleY))
        .Set("rotation", CurveJson(repeater.rotation))
        .Set("startOpacity", CurveJson(repeater.startOpacity))
        .Set("endOpacity", CurveJson(repeater.endOpacity))
        .Set("stacking", repeater.stacking == GraphicRepeaterStacking::OriginalBehind ? "original-behind"
                                                                                      : "original-in-front");
    return object;
}

Json TransformJson(const GraphicTransform& transform) {
    Json object = Json::MakeObject();
    object.Set("anchorX", CurveJson(transform.anchorX))
        .Set("anchorY", CurveJson(transform.anchorY))
        .Set("positionX", CurveJson(transform.positionX))
        .Set("positionY", CurveJson(transform.positionY))
        .Set("scaleX", CurveJson(transform.scaleX))
        .Set("scaleY", CurveJson(transform.scaleY))
        .Set("rotation", CurveJson(transform.rotation))
        .Set("skewX", CurveJson(transform.skewX))
        .Set("skewY", CurveJson(transform.skewY))
        .Set("skewAxis", CurveJson(transform.skewAxis));
    return object;
}

bool ReadTransform(const Json& value, GraphicTransform* transform, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic transform object.");
    return ReadCurveMembers(value,
                            {{"anchorX", &transform->anchorX},
                             {"anchorY", &transform->anchorY},
                             {"positionX", &transform->positionX},
                             {"positionY", &transform->positionY},
                             {"scaleX", &transform->scaleX},
                             {"scaleY", &transform->scaleY},
                             {"rotation", &transform->rotation},
                             {"skewX", &transform->skewX},
                             {"skewY", &transform->skewY}},
                            true, message) &&
           ReadCurveMembers(value, {{"skewAxis", &transform->skewAxis}}, false, message);
}

const char* HorizontalToken(TextAlign align) {
    return static_cast<unsigned>(align) > 3 ? "center" : GraphicToken(align);
}

const char* VerticalToken(TextVerticalAlign align) {
    if (align == TextVerticalAlign::Top) return "top";
    return align == TextVerticalAlign::Bottom ? "bottom" : "middle";
}

Json TextJson(const GraphicTextNode& text) {
    Json object = Json::MakeObject();
    object.Set("text", vy::ToUtf8(text.text)).Set("fontAssetId", text.fontAssetId);
    if (!text.suffix.empty()) object.Set("suffix", vy::ToUtf8(text.suffix));
    if (text.typewriter)
        object.Set("typewriter", true).Set("typewriterDuration", CurveJson(text.typewriterDuration));
    if (text.layoutBox) {
        object.Set("layoutBox", true)
            .Set("boxAlign", HorizontalToken(text.boxAlign))
            .Set("boxVerticalAlign", VerticalToken(text.boxVerticalAlign))
            .Set("margin", CurveJson(text.margin))
            .Set("padding", CurveJson(text.padding));
    }
    object.Set("align", HorizontalToken(text.align))
        .Set("verticalAlign", VerticalToken(text.verticalAlign))
        .Set("bold", text.bold)
        .Set("italic", text.italic)
        .Set("pointText", text.pointText)
        .Set("size", CurveJson(text.size))
        .Set("tracking", CurveJson(text.tracking))
        .Set("lineHeight", CurveJson(text.lineHeight))
        .Set("boxWidth", CurveJson(text.boxWidth))
        .Set("boxHeight", CurveJson(text.boxHeight));
    if (!text.program.Empty()) object.Set("program", WriteUnitProgram(*text.program.get()));
    return object;
}

// A string member must be a token; a missing member or one of another type keeps the default.
template <typename Enum>
bool ReadAlignMember(const Json& value, Enum* out, bool (*reader)(std::string_view, Enum*)) {
    return !value.IsString() || reader(value.AsStringRef(), out);
}

bool ReadText(const Json& value, GraphicTextNode* text, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "A Graphic text node has no payload.");
    text->text = value["text"].AsWide(L"");
    text->fontAssetId = value["fontAssetId"].AsString("");
    text->suffix = value["suffix"].AsWide(L"");
    text->typewriter = value["typewriter"].AsBool(false);
    if (!ReadCurveMembers(value, {{"typewriterDuration", &text->typewriterDuration}}, false, message))
        return false;
    text->layoutBox = value["layoutBox"].AsBool(false);
    if (!ReadAlignMember(value["boxAlign"], &text->boxAlign, &ReadTextAlign))
        return detail::Refuse(message, "A Graphic text node has invalid box alignment.");
    if (!ReadAlignMember(value["boxVerticalAlign"], &text->boxVerticalAlign, &ReadVerticalAlign))
        return detail::Refuse(message, "A Graphic text node has invalid box vertical alignment.");
    if (!ReadCurveMembers(value, {{"margin", &text->margin}, {"padding", &text->padding}}, false, message))
        return false;
    if (!ReadAlignMember(value["align"], &text->align, &ReadTextAlign) ||
        !ReadAlignMember(value["verticalAlign"], &text->verticalAlign, &ReadVerticalAlign)) {
        return detail::Refuse(message, kAlignInvalid);
    }
    text->bold = value["bold"].AsBool(false);
    text->italic = value["italic"].AsBool(false);
    text->pointText = value["pointText"].AsBool(false);
    if (!ReadCurveMembers(value,
                          {{"size", &text->size},
                           {"tracking", &text->tracking},
                           {"lineHeight", &text->lineHeight},
                           {"boxWidth", &text->boxWidth},
                           {"boxHeight", &text->boxHeight}},
                          true, message)) {
        return false;
    }
    return !value.Has("program") || ReadUnitProgram(value["program"], &text->program, message);
}

Json ShapeJson(const GraphicShapeNode& shape, bool withReversed) {
    Json object = Json::MakeObject();
    object.Set("width", CurveJson(shape.width))
        .Set("height", CurveJson(shape.height))
        .Set("cornerRadius", CurveJson(shape.cornerRadius));
    if (withReversed && shape.reversed) object.Set("reversed", true);
    return object;
}

// The box curves; the caller words the failure.
bool ReadShapeCurves(const Json& value, GraphicShapeNode* shape) {
    return value.IsObject() &&
           ReadCurveMembers(
               value,
               {{"width", &shape->width}, {"height", &shape->height}, {"cornerRadius", &shape->cornerRadius}},
               true, nullptr);
}

bool IsDefaultBox(const GraphicShapeNode& shape) {
    return shape == GraphicShapeNode{};
}

Json PathJson(const GraphicPathNode& path) {
    Json contours{Json::Array{}};
    for (const GraphicPathContour& contour : path.contours) contours.Push(ContourJson(contour));
    Json object = Json::MakeObject();
    object.Set("nonzeroFill", path.nonzeroFill).Set("contours", std::move(contours));
    if (!path.sources.empty()) {
        Json sources{Json::Array{}};
        for (const std::string& source : path.sources) sources.Push(source);
        object.Set("sources", std::move(sources));
    }
    return object;
}

bool ReadPath(const Json& node, GraphicNode* read, std::string* message) {
    const Json& value = node["path"];
    if (!value.IsObject()) return detail::Refuse(message, kPathInvalid);
    read->path.nonzeroFill = value["nonzeroFill"].AsBool(false);
    if (value.Has("contours")) {
        const Json& contours = value["contours"];
        if (!contours.IsArray())
            return detail::Refuse(message, "A Graphic path's contours must be an array.");
        for (const Json& element : contours.AsArray()) {
            GraphicPathContour contour;
            if (!ReadGraphicPathContour(element, &contour, message)) return false;
            read->path.contours.push_back(std::move(contour));
        }
    } else {
        // The older form keeps its one contour beside "nonzeroFill".
        GraphicPathContour contour;
        if (!ReadGraphicPathContour(value, &contour, message)) return false;
        if (!contour.segments.empty()) read->path.contours.push_back(std::move(contour));
    }
    if (value.Has("sources")) {
        const Json& sources = value["sources"];
        if (!sources.IsArray()) return detail::Refuse(message, "A Graphic path's sources must be an array.");
        for (const Json& source : sources.AsArray()) {
            if (!source.IsString()) return detail::Refuse(message, "A Graphic path source must be an id.");
            read->path.sources.push_back(source.AsStringRef());
        }
    }
    if (!node.Has("shape")) return true;
    if (!ReadShapeCurves(node["shape"], &read->shape))
        return detail::Refuse(message, "A Graphic path's box is invalid.");
    read->shape.reversed = node["shape"]["reversed"].AsBool(false);
    return true;
}

Json VideoJson(const GraphicNode& node) {
    Json object = Json::MakeObject();
    object.Set("parameterId", node.videoParameterId)
        .Set("fit", node.videoFit == GraphicVideoFit::Contain ? "contain" : "cover");
    if (node.fitBeforeTransform) object.Set("fitBeforeTransform", true);
    return object;
}

bool ReadVideo(const Json& node, GraphicNode* read, std::string* message) {
    const Json& value = node["video"];
    if (!value.IsObject() || !ReadTokenMember(value["fit"], &read->videoFit) ||
        !ReadShapeCurves(node["shape"], &read->shape)) {
        return detail::Refuse(message, "A Graphic video node has an invalid payload.");
    }
    read->videoParameterId = value["parameterId"].AsString("");
    const Json& flag = value["fitBeforeTransform"];
    if (value.Has("fitBeforeTransform") && !flag.IsBool())
        return detail::Refuse(message, "A Graphic video node has an invalid transform-fit flag.");
    read->fitBeforeTransform = flag.AsBool(false);
    return true;
}

Json PolystarJson(const GraphicPolystarNode& polystar) {
    Json object = Json::MakeObject();
    object.Set("type", polystar.type == GraphicPolystarType::Polygon ? "polygon" : "star")
        .Set("points", CurveJson(polystar.points))
        .Set("outerRadius", CurveJson(polystar.outerRadius))
        .Set("innerRadius", CurveJson(polystar.innerRadius))
        .Set("outerRoundness", CurveJson(polystar.outerRoundness))
        .Set("innerRoundness", CurveJson(polystar.innerRoundness));
    if (polystar.reversed) object.Set("reversed", true);
    return object;
}

bool ReadPolystar(const Json& value, GraphicPolystarNode* polystar, std::string* message) {
    const Json& type = value["type"];
    if (!value.IsObject() ||
        (type.IsString() && !ReadGraphicPolystarType(type.AsStringRef(), &polystar->type)) ||
        !ReadCurveMembers(value,
                          {{"points", &polystar->points},
                           {"outerRadius", &polystar->outerRadius},
                           {"innerRadius", &polystar->innerRadius},
                           {"outerRoundness", &polystar->outerRoundness},
                           {"innerRoundness", &polystar->innerRoundness}},
                          true, nullptr)) {
        return detail::Refuse(message, "A Graphic polystar has an invalid payload.");
    }
    polystar->reversed = value["reversed"].AsBool(false);
    return true;
}

// A tick member that is present must be a number; absent leaves the time unset.
bool ReadVisibilityTime(const Json& node, const char* key, std::optional<std::int64_t>* time) {
    if (!node.Has(key)) return true;
    if (!node[key].IsNumber()) return false;
    *time = node[key].AsInt(0);
    return true;
}

bool ReadPayload(const Json& value, GraphicNode* read, std::string* message) {
    switch (read->kind) {
        case GraphicNodeKind::Group:
            return true;
        case GraphicNodeKind::Text:
            return ReadText(value["text"], &read->text, message);
        case GraphicNodeKind::Rectangle:
        case GraphicNodeKind::Ellipse:
            if (!ReadShapeCurves(value["shape"], &read->shape))
                return detail::Refuse(message, "A Graphic shape node has an invalid payload.");
            read->shape.reversed = value["shape"]["reversed"].AsBool(false);
            return true;
        case GraphicNodeKind::Path:
            return ReadPath(value, read, message);
        case GraphicNodeKind::Video:
            return ReadVideo(value, read, message);
        case GraphicNodeKind::Polystar:
            return ReadPolystar(value["polystar"], &read->polystar, message);
    }
    return true;
}

}  // namespace

Json GraphicPaintJson(const GraphicPaint& paint) {
    Json stops{Json::Array{}};
    for (const GraphicGradientStop& stop : paint.stops) stops.Push(StopJson(stop, false));
    Json opacityStops{Json::Array{}};
    for (const GraphicGradientStop& stop : paint.opacityStops) opacityStops.Push(StopJson(stop, true));
    Json object = Json::MakeObject();
    object.Set("kind", TokenOr(GraphicToken(paint.kind), "none"))
        .Set("color", GraphicColorJson(paint.color))
        .Set("startX", CurveJson(paint.startX))
        .Set("startY", CurveJson(paint.startY))
        .Set("endX", CurveJson(paint.endX))
        .Set("endY", CurveJson(paint.endY))
        .Set("stops", std::move(stops))
        .Set("opacityStops", std::move(opacityStops))
        .Set("opacity", CurveJson(paint.opacity))
        .Set("localCoordinates", paint.localCoordinates);
    return object;
}

bool ReadGraphicPaint(const Json& value, GraphicPaint* paint, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic paint object.");
    GraphicPaint read;
    read.localCoordinates = value["localCoordinates"].AsBool(false);
    if (!ReadCurveMembers(value, {{"opacity", &read.opacity}}, false, message)) return false;
    if (value.Has("opacityStops")) {
        const Json& stops = value["opacityStops"];
        if (!stops.IsArray()) return detail::Refuse(message, "Graphic opacity stops must be an array.");
        if (!ReadStops(stops, true, &read.opacityStops, message)) return false;
    }
    if (!ReadTokenMember(value["kind"], &read.kind) ||
        !ReadGraphicColor(value["color"], &read.color, nullptr) ||
        !ReadCurveMembers(
            value,
            {{"startX", &read.startX}, {"startY", &read.startY}, {"endX", &read.endX}, {"endY", &read.endY}},
            true, nullptr)) {
        return detail::Refuse(message, kPaintInvalid);
    }
    const Json& stops = value["stops"];
    if (!stops.IsArray()) return detail::Refuse(message, "Graphic paint stops must be an array.");
    if (!ReadStops(stops, false, &read.stops, message)) return false;
    if (paint) *paint = std::move(read);
    return true;
}

bool ReadGraphicStroke(const Json& value, GraphicStroke* stroke, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic stroke object.");
    GraphicStroke read;
    read.enabled = value["enabled"].AsBool(false);
    const Json& dashes = value["dashPattern"];
    if (!ReadGraphicPaint(value["paint"], &read.paint, nullptr) ||
        !ReadCurve(value["width"], &read.width, nullptr) || !ReadTokenMember(value["join"], &read.join) ||
        !ReadTokenMember(value["cap"], &read.cap) ||
        !ReadCurve(value["miterLimit"], &read.miterLimit, nullptr) || !dashes.IsArray()) {
        return detail::Refuse(message, kStrokeInvalid);
    }
    if (!ReadCurveMembers(value, {{"dashOffset", &read.dashOffset}}, false, message)) return false;
    for (const Json& element : dashes.AsArray()) {
        vy::Curve dash;
        if (!ReadCurve(element, &dash, message)) return false;
        read.dashPattern.push_back(std::move(dash));
    }
    if (stroke) *stroke = std::move(read);
    return true;
}

bool ReadGraphicOperators(const Json& value, GraphicOutlineOperators* operators, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Graphic outline operators must be an object.");
    GraphicOutlineOperators read;
    if (!ReadCurveMembers(value, {{"roundCorners", &read.roundCorners}}, false, message)) return false;
    if (value.Has("trim")) {
        const Json& trim = value["trim"];
        if (!trim.IsObject() || (trim.Has("mode") && !ReadTokenMember(trim["mode"], &read.trim.mode)))
            return detail::Refuse(message, kTrimInvalid);
        read.trim.enabled = trim["enabled"].AsBool(false);
        if (!ReadCurveMembers(
                trim, {{"start", &read.trim.start}, {"end", &read.trim.end}, {"offset", &read.trim.offset}},
                false, message)) {
            return false;
        }
    }
    if (operators) *operators = std::move(read);
    return true;
}

bool ReadGraphicRepeater(const Json& value, GraphicRepeater* repeater, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "A Graphic repeater must be an object.");
    GraphicRepeater read;
    read.enabled = value["enabled"].AsBool(false);
    if (value.Has("stacking") && !ReadTokenMember(value["stacking"], &read.stacking))
        return detail::Refuse(message, "A Graphic repeater has an invalid stacking.");
    if (!ReadCurveMembers(value,
                          {{"copies", &read.copies},
                           {"offset", &read.offset},
                           {"anchorX", &read.anchorX},
                           {"anchorY", &read.anchorY},
                           {"positionX", &read.positionX},
                           {"positionY", &read.positionY},
                           {"scaleX", &read.scaleX},
                           {"scaleY", &read.scaleY},
                           {"rotation", &read.rotation},
                           {"startOpacity", &read.startOpacity},
                           {"endOpacity", &read.endOpacity}},
                          false, message)) {
        return false;
    }
    if (repeater) *repeater = std::move(read);
    return true;
}

bool ReadGraphicPathContour(const Json& value, GraphicPathContour* contour, std::string* message) {
    GraphicPathContour read;
    if (!value.IsObject() ||
        !ReadCurveMembers(value, {{"startX", &read.startX}, {"startY", &read.startY}}, true, nullptr) ||
        !value["segments"].IsArray()) {
        return detail::Refuse(message, kPathInvalid);
    }
    read.closed = value["closed"].AsBool(false);
    for (const Json& element : value["segments"].AsArray()) {
        if (!element.IsObject()) return detail::Refuse(message, "A Graphic path segment is invalid.");
        GraphicPathSegment segment;
        if (!ReadCurveMembers(element,
                              {{"control1X", &segment.control1X},
                               {"control1Y", &segment.control1Y},
                               {"control2X", &segment.control2X},
                               {"control2Y", &segment.control2Y},
                               {"endX", &segment.endX},
                               {"endY", &segment.endY}},
                              true, message)) {
            return false;
        }
        read.segments.push_back(std::move(segment));
    }
    if (contour) {
        contour->startX = std::move(read.startX);
        contour->startY = std::move(read.startY);
        contour->closed = read.closed;
        contour->segments = std::move(read.segments);
    }
    return true;
}

bool ReadGraphicNodeCondition(std::string_view token, GraphicNodeCondition* out) {
    return ReadGraphicToken(token, out);
}

bool ReadGraphicVideoFit(std::string_view token, GraphicVideoFit* out) {
    return ReadGraphicToken(token, out);
}

bool ReadGraphicPolystarType(std::string_view token, GraphicPolystarType* out) {
    return ReadGraphicToken(token, out);
}

void ReadGraphicFitMode(std::string_view token, GraphicFitMode* out) {
    ReadGraphicToken(token, out);
}

void ReadGraphicFitAnchor(std::string_view token, GraphicFitAnchor* out) {
    ReadGraphicToken(token, out);
}

Json GraphicNodeJson(const GraphicNode& node) {
    Json filters{Json::Array{}};
    for (const GraphicFilter& filter : node.filters) filters.Push(FilterJson(filter));
    Json object = Json::MakeObject();
    object.Set("id", node.id)
        .Set("parentId", node.parentId)
        .Set("kind", TokenOr(GraphicToken(node.kind), "group"))
        .Set("name", vy::ToUtf8(node.name))
        .Set("visible", node.visible)
        .Set("locked", node.locked)
        .Set("transform", TransformJson(node.transform))
        .Set("opacity", CurveJson(node.opacity))
        .Set("fill", GraphicPaintJson(node.fill))
        .Set("stroke", StrokeJson(node.stroke))
        .Set("blend", BlendModeName(node.blend))
        .Set("filters", std::move(filters));
    if (!node.transformParentId.empty()) object.Set("transformParentId", node.transformParentId);
    if (node.role != GraphicNodeRole::Content)
        object.Set("role", TokenOr(GraphicToken(node.role), "content"));
    if (node.visibleFrom) object.Set("visibleFrom", *node.visibleFrom);
    if (node.visibleUntil) object.Set("visibleUntil", *node.visibleUntil);
    if (node.condition != GraphicNodeCondition::Always) {
        object.Set("condition", TokenOr(GraphicToken(node.condition), "always"))
            .Set("conditionParameterId", node.conditionParameterId);
    }
    if (node.outlineOnly) object.Set("outlineOnly", true);
    if (!(node.operators == GraphicOutlineOperators{}))
        object.Set("operators", OperatorsJson(node.operators));
    if (!(node.repeater == GraphicRepeater{})) object.Set("repeater", RepeaterJson(node.repeater));
    switch (node.kind) {
        case GraphicNodeKind::Text:
            object.Set("text", TextJson(node.text));
            break;
        case GraphicNodeKind::Rectangle:
        case GraphicNodeKind::Ellipse:
            object.Set("shape", ShapeJson(node.shape, true));
            break;
        case GraphicNodeKind::Path:
            object.Set("path", PathJson(node.path));
            if (!IsDefaultBox(node.shape)) object.Set("shape", ShapeJson(node.shape, true));
            break;
        case GraphicNodeKind::Video:
            object.Set("video", VideoJson(node)).Set("shape", ShapeJson(node.shape, false));
            break;
        case GraphicNodeKind::Polystar:
            object.Set("polystar", PolystarJson(node.polystar));
            break;
        case GraphicNodeKind::Group:
            break;
    }
    return object;
}

bool ReadGraphicNode(const Json& value, GraphicNode* node, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic node object.");
    GraphicNode read;
    read.id = value["id"].AsString("");
    read.parentId = value["parentId"].AsString("");
    read.transformParentId = value["transformParentId"].AsString("");
    if (!ReadTokenMember(value["kind"], &read.kind))
        return detail::Refuse(message, "A Graphic node has an invalid kind.");
    if (value.Has("role") && !ReadTokenMember(value["role"], &read.role))
        return detail::Refuse(message, "A Graphic node has an invalid role.");
    read.name = value["name"].AsWide(L"");
    read.visible = value["visible"].AsBool(true);
    if (!ReadVisibilityTime(value, "visibleFrom", &read.visibleFrom))
        return detail::Refuse(message, "A Graphic visibility start must be a tick value.");
    if (!ReadVisibilityTime(value, "visibleUntil", &read.visibleUntil))
        return detail::Refuse(message, "A Graphic visibility end must be a tick value.");
    read.locked = value["locked"].AsBool(false);
    if (!ReadTransform(value["transform"], &read.transform, message) ||
        !ReadCurve(value["opacity"], &read.opacity, message) ||
        !ReadGraphicPaint(value["fill"], &read.fill, message) ||
        !ReadGraphicStroke(value["stroke"], &read.stroke, message)) {
        return false;
    }
    read.blend = BlendModeFromName(value["blend"].AsWide(L"Normal"));
    const Json& filters = value["filters"];
    if (!filters.IsArray()) return detail::Refuse(message, "Graphic node filters must be an array.");
    for (const Json& element : filters.AsArray()) {
        GraphicFilter filter;
        if (!ReadFilter(element, &filter, message)) return false;
        read.filters.push_back(std::move(filter));
    }
    if (value.Has("condition") && !ReadTokenMember(value["condition"], &read.condition))
        return detail::Refuse(message, "A Graphic node has an invalid condition.");
    read.conditionParameterId = value["conditionParameterId"].AsString("");
    if (value.Has("outlineOnly") && !value["outlineOnly"].IsBool())
        return detail::Refuse(message, "A Graphic node's outline-only flag is invalid.");
    read.outlineOnly = value["outlineOnly"].AsBool(false);
    if (value.Has("operators") && !ReadGraphicOperators(value["operators"], &read.operators, message))
        return false;
    if (value.Has("repeater") && !ReadGraphicRepeater(value["repeater"], &read.repeater, message))
        return false;
    if (!ReadPayload(value, &read, message)) return false;
    if (node) *node = std::move(read);
    return true;
}

}  // namespace kvr::project
