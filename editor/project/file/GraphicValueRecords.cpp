#include <algorithm>
#include <cstdint>

#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr const char* kAuthoringInvalid = "A Graphic definition's authoring state is invalid.";

// A 32-bit field takes the low 32 bits of the integer read.
std::int32_t Low32(long long value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value)));
}

// Negative counts become -1 so that validation, not the reader, refuses them.
std::int32_t ClampCount(const Json& value, std::int32_t fallback, std::int32_t largest) {
    const std::int32_t read = Low32(value.AsInt(fallback));
    return read < 0 ? -1 : std::min(read, largest);
}

Json Array() {
    return Json{Json::Array{}};
}

}  // namespace

Json GraphicColorJson(const GraphicColor& color) {
    Json object = Json::MakeObject();
    object.Set("red", CurveJson(color.red))
        .Set("green", CurveJson(color.green))
        .Set("blue", CurveJson(color.blue))
        .Set("alpha", CurveJson(color.alpha));
    return object;
}

bool ReadGraphicColor(const Json& value, GraphicColor* out, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic color object.");
    GraphicColor read;
    if (!ReadCurve(value["red"], &read.red, message) || !ReadCurve(value["green"], &read.green, message) ||
        !ReadCurve(value["blue"], &read.blue, message) || !ReadCurve(value["alpha"], &read.alpha, message)) {
        return false;
    }
    if (out) *out = std::move(read);
    return true;
}

Json GraphicParameterValueJson(const GraphicParameterValue& value) {
    Json object = Json::MakeObject();
    const char* token = GraphicToken(value.type);
    if (*token == '\0') return object.Set("type", "text");
    object.Set("type", token);
    switch (value.type) {
        case GraphicParameterType::Text:
            object.Set("text", vy::ToUtf8(value.text));
            break;
        case GraphicParameterType::Number:
            object.Set("number", CurveJson(value.number));
            break;
        case GraphicParameterType::Color:
            object.Set("color", GraphicColorJson(value.color));
            break;
        case GraphicParameterType::Toggle:
            object.Set("toggle", value.toggle);
            break;
        case GraphicParameterType::Choice:
            object.Set("choice", value.choice);
            break;
        case GraphicParameterType::Point:
            object.Set("x", CurveJson(value.x)).Set("y", CurveJson(value.y));
            break;
        case GraphicParameterType::Sound:
            object.Set("sound", value.sound);
            break;
        case GraphicParameterType::Media:
            object.Set("mediaId", value.media.mediaId);
            if (value.media.sourceIn != kUnsetSourcePoint) object.Set("sourceIn", value.media.sourceIn);
            if (value.media.sourceOut != kUnsetSourcePoint) object.Set("sourceOut", value.media.sourceOut);
            break;
    }
    return object;
}

bool ReadGraphicParameterValue(const Json& value, GraphicParameterValue* out, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, "Expected a Graphic parameter value object.");
    GraphicParameterValue read;
    if (!ReadGraphicParameterType(value["type"].AsString(""), &read.type)) {
        return detail::Refuse(message, "A Graphic parameter value has an invalid type.");
    }
    const auto sourcePoint = [](const Json& point) {
        return point.IsNumber() ? static_cast<std::int64_t>(point.AsInt(kUnsetSourcePoint))
                                : kUnsetSourcePoint;
    };
    switch (read.type) {
        case GraphicParameterType::Text:
            read.text = value["text"].AsWide(L"");
            break;
        case GraphicParameterType::Number:
            if (!ReadCurve(value["number"], &read.number, message)) return false;
            break;
        case GraphicParameterType::Color:
            if (!ReadGraphicColor(value["color"], &read.color, message)) return false;
            break;
        case GraphicParameterType::Toggle:
            read.toggle = value["toggle"].AsBool(false);
            break;
        case GraphicParameterType::Choice:
            read.choice = Low32(value["choice"].AsInt(0));
            break;
        case GraphicParameterType::Point:
            if (!ReadCurve(value["x"], &read.x, message) || !ReadCurve(value["y"], &read.y, message))
                return false;
            break;
        case GraphicParameterType::Sound:
            read.sound = value["sound"].AsString("");
            break;
        case GraphicParameterType::Media:
            read.media.mediaId = value["mediaId"].AsUint(0);
            read.media.sourceIn = sourcePoint(value["sourceIn"]);
            read.media.sourceOut = sourcePoint(value["sourceOut"]);
            break;
    }
    if (out) *out = std::move(read);
    return true;
}

Json GraphicAuthoringJson(const GraphicAuthoring& authoring) {
    Json layers = Array();
    for (const GraphicLayerAuthoring& layer : authoring.layers) {
        Json object = Json::MakeObject();
        object.Set("nodeId", layer.nodeId).Set("color", layer.color).Set("outline", layer.outline);
        layers.Push(std::move(object));
    }
    Json guides = Array();
    for (const GraphicGuide& guide : authoring.guides) {
        Json object = Json::MakeObject();
        object
            .Set("orientation",
                 guide.orientation == GraphicGuideOrientation::Horizontal ? "horizontal" : "vertical")
            .Set("position", guide.position);
        guides.Push(std::move(object));
    }
    Json grid = Json::MakeObject();
    grid.Set("visible", authoring.grid.visible)
        .Set("snap", authoring.grid.snap)
        .Set("spacing", authoring.grid.spacing)
        .Set("majorEvery", authoring.grid.majorEvery);
    Json onion = Json::MakeObject();
    onion.Set("enabled", authoring.onion.enabled)
        .Set("outlines", authoring.onion.outlines)
        .Set("framesBefore", authoring.onion.framesBefore)
        .Set("framesAfter", authoring.onion.framesAfter);
    if (authoring.onion.anchor) onion.Set("anchor", *authoring.onion.anchor);
    Json matchPoints = Array();
    for (const GraphicMatchPoint& point : authoring.matchPoints) {
        Json object = Json::MakeObject();
        object.Set("nodeId", point.nodeId)
            .Set("label", vy::ToUtf8(point.label))
            .Set("fromTime", point.fromTime)
            .Set("toTime", point.toTime)
            .Set("fromX", point.fromX)
            .Set("fromY", point.fromY)
            .Set("toX", point.toX)
            .Set("toY", point.toY);
        matchPoints.Push(std::move(object));
    }
    Json guideLinks = Array();
    for (const GraphicGuideLink& link : authoring.guideLinks) {
        Json object = Json::MakeObject();
        object.Set("guideNodeId", link.guideNodeId).Set("targetNodeId", link.targetNodeId);
        guideLinks.Push(std::move(object));
    }
    Json object = Json::MakeObject();
    object.Set("layers", std::move(layers))
        .Set("guides", std::move(guides))
        .Set("grid", std::move(grid))
        .Set("onion", std::move(onion))
        .Set("matchPoints", std::move(matchPoints))
        .Set("guideLinks", std::move(guideLinks));
    return object;
}

bool ReadGraphicAuthoring(const Json& value, GraphicAuthoring* out, std::string* message) {
    if (!value.IsObject()) return detail::Refuse(message, kAuthoringInvalid);
    for (const char* key : {"layers", "guides", "matchPoints", "guideLinks"}) {
        if (value.Has(key) && !value[key].IsArray()) return detail::Refuse(message, kAuthoringInvalid);
    }
    for (const char* key : {"grid", "onion"}) {
        if (value.Has(key) && !value[key].IsObject()) return detail::Refuse(message, kAuthoringInvalid);
    }
    GraphicAuthoring read;
    for (const Json& element : value["layers"].AsArray()) {
        if (!element.IsObject())
            return detail::Refuse(message, "A Graphic layer's authoring state is invalid.");
        GraphicLayerAuthoring layer;
        layer.nodeId = element["nodeId"].AsString("");
        const std::int32_t color = Low32(element["color"].AsInt(0));
        layer.color = static_cast<std::uint32_t>(color) <= 9 ? color : 0;
        layer.outline = element["outline"].AsBool(false);
        read.layers.push_back(std::move(layer));
    }
    for (const Json& element : value["guides"].AsArray()) {
        GraphicGuide guide;
        if (!element.IsObject() || !element["position"].IsNumber() ||
            !ReadGraphicToken(element["orientation"].AsString(""), &guide.orientation)) {
            return detail::Refuse(message, "A Graphic ruler guide is invalid.");
        }
        guide.position = element["position"].AsDouble(0);
        read.guides.push_back(guide);
    }
    if (value.Has("grid")) {
        const Json& grid = value["grid"];
        read.grid.visible = grid["visible"].AsBool(false);
        read.grid.snap = grid["snap"].AsBool(false);
        read.grid.spacing = grid["spacing"].AsDouble(10.0);
        read.grid.majorEvery = ClampCount(grid["majorEvery"], 10, 100000);
    }
    if (value.Has("onion")) {
        const Json& onion = value["onion"];
        read.onion.enabled = onion["enabled"].AsBool(false);
        read.onion.outlines = onion["outlines"].AsBool(false);
        read.onion.framesBefore = ClampCount(onion["framesBefore"], 2, 1000000);
        read.onion.framesAfter = ClampCount(onion["framesAfter"], 2, 1000000);
        if (onion.Has("anchor")) {
            if (!onion["anchor"].IsNumber())
                return detail::Refuse(message, "A Graphic onion skin anchor is invalid.");
            read.onion.anchor = onion["anchor"].AsInt(0);
        }
    }
    for (const Json& element : value["matchPoints"].AsArray()) {
        if (!element.IsObject()) return detail::Refuse(message, "A Graphic Match Point is invalid.");
        GraphicMatchPoint point;
        point.nodeId = element["nodeId"].AsString("");
        point.label = element["label"].AsWide(L"");
        point.fromTime = element["fromTime"].AsInt(0);
        point.toTime = element["toTime"].AsInt(0);
        point.fromX = element["fromX"].AsDouble(0);
        point.fromY = element["fromY"].AsDouble(0);
        point.toX = element["toX"].AsDouble(0);
        point.toY = element["toY"].AsDouble(0);
        read.matchPoints.push_back(std::move(point));
    }
    for (const Json& element : value["guideLinks"].AsArray()) {
        if (!element.IsObject()) return detail::Refuse(message, "A Graphic guide link is invalid.");
        read.guideLinks.push_back(
            {element["guideNodeId"].AsString(""), element["targetNodeId"].AsString("")});
    }
    if (out) *out = std::move(read);
    return true;
}

}  // namespace kvr::project
