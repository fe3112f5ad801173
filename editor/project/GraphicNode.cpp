#include "editor/project/GraphicNode.h"

#include <array>

#include "editor/project/TokenTable.h"

namespace kvr::project {

namespace {

constexpr std::array<const char*, 7> kKinds = {"group", "text",  "rectangle", "ellipse",
                                               "path",  "video", "polystar"};
constexpr std::array<const char*, 6> kRoles = {"content", "layer",       "layer-folder",
                                               "cel",     "guide-layer", "mask-layer"};
constexpr std::array<const char*, 4> kConditions = {"always", "slot-empty", "slot-filled", "slot-offline"};
constexpr std::array<const char*, 2> kVideoFits = {"cover", "contain"};
constexpr std::array<const char*, 4> kPaintKinds = {"none", "solid", "linearGradient", "radialGradient"};
constexpr std::array<const char*, 5> kFilterKinds = {"dropShadow", "innerShadow", "glow", "blur", "bevel"};
constexpr std::array<const char*, 3> kJoins = {"miter", "round", "bevel"};
constexpr std::array<const char*, 3> kCaps = {"butt", "round", "square"};
constexpr std::array<const char*, 2> kPolystarTypes = {"star", "polygon"};
constexpr std::array<const char*, 2> kTrimModes = {"simultaneous", "sequential"};
constexpr std::array<const char*, 2> kStackings = {"original-in-front", "original-behind"};
constexpr std::array<const char*, 4> kAligns = {"left", "center", "right", "justify"};
constexpr std::array<const char*, 3> kVerticalAligns = {"top", "middle", "bottom"};

}  // namespace

const char* GraphicToken(GraphicNodeKind value) {
    return detail::TokenAt(kKinds, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicNodeKind* out) {
    return detail::ReadToken(kKinds, token, out);
}

const char* GraphicToken(GraphicNodeRole value) {
    return detail::TokenAt(kRoles, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicNodeRole* out) {
    return detail::ReadToken(kRoles, token, out);
}

const char* GraphicToken(GraphicNodeCondition value) {
    return detail::TokenAt(kConditions, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicNodeCondition* out) {
    return detail::ReadToken(kConditions, token, out);
}

const char* GraphicToken(GraphicVideoFit value) {
    return detail::TokenAt(kVideoFits, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicVideoFit* out) {
    return detail::ReadToken(kVideoFits, token, out);
}

const char* GraphicToken(GraphicPaintKind value) {
    return detail::TokenAt(kPaintKinds, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicPaintKind* out) {
    return detail::ReadToken(kPaintKinds, token, out);
}

const char* GraphicToken(GraphicFilterKind value) {
    return detail::TokenAt(kFilterKinds, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicFilterKind* out) {
    return detail::ReadToken(kFilterKinds, token, out);
}

const char* GraphicToken(GraphicStrokeJoin value) {
    return detail::TokenAt(kJoins, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicStrokeJoin* out) {
    return detail::ReadToken(kJoins, token, out);
}

const char* GraphicToken(GraphicStrokeCap value) {
    return detail::TokenAt(kCaps, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicStrokeCap* out) {
    return detail::ReadToken(kCaps, token, out);
}

const char* GraphicToken(GraphicPolystarType value) {
    return detail::TokenAt(kPolystarTypes, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicPolystarType* out) {
    return detail::ReadToken(kPolystarTypes, token, out);
}

const char* GraphicToken(GraphicTrimMode value) {
    return detail::TokenAt(kTrimModes, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicTrimMode* out) {
    return detail::ReadToken(kTrimModes, token, out);
}

const char* GraphicToken(GraphicRepeaterStacking value) {
    return detail::TokenAt(kStackings, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicRepeaterStacking* out) {
    return detail::ReadToken(kStackings, token, out);
}

const char* GraphicToken(TextAlign value) {
    return detail::TokenAt(kAligns, value, "");
}

bool ReadGraphicToken(std::string_view token, TextAlign* out) {
    return detail::ReadToken(kAligns, token, out);
}

const char* GraphicToken(TextVerticalAlign value) {
    return detail::TokenAt(kVerticalAligns, value, "");
}

bool ReadGraphicToken(std::string_view token, TextVerticalAlign* out) {
    return detail::ReadToken(kVerticalAligns, token, out);
}

}  // namespace kvr::project
