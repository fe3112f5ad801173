#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "editor/project/Clip.h"
#include "editor/project/GraphicDefinition.h"
#include "framework/core/TimeBase.h"

namespace kvr::testing {

// A definition that passes every graphic check and uses each part of the model once, so that one
// change to it reaches any single refusal. Node ids: "layers" (layer folder) > "title-layer" (layer) >
// "title" (text) and "box" (rectangle); "outline" (path), "star", "slot" (video of "photo"), "guides"
// (guide layer) > "guide-line".
inline project::GraphicDefinition ValidGraphicDefinition() {
    using namespace kvr::project;
    constexpr std::int64_t kSecond = vy::kTicksPerSecond;
    GraphicDefinition d;
    d.id = 7;
    d.presetId = "lower-third.clean";
    d.presetVersion = 2;
    d.sourceHash = std::string(32, 'a') + std::string(32, 'F');
    d.name = L"Clean Lower Third";
    d.category = L"Lower Thirds";
    d.defaultDuration = 5 * kSecond;
    d.introDuration = kSecond;
    d.outroDuration = kSecond;
    d.frameRate = {24, 1};

    GraphicFontAsset font;
    font.id = "inter";
    font.family = L"Inter";
    font.assetPath = "bundled://fonts/Inter-Regular.ttf";
    font.sha256 = std::string(64, '0');
    font.licenseId = "OFL-1.1";
    font.copyright = "Copyright the Inter authors";
    font.sourceUrl = "https://example.org/inter";
    font.supportedScripts = {"latin"};
    d.fonts.push_back(font);

    const auto parameter = [&d](const char* id, GraphicParameterType type, double minimum, double maximum) {
        GraphicParameterDefinition p;
        p.id = id;
        p.label = L"Parameter";
        p.type = type;
        p.defaultValue.type = type;
        p.minimum = minimum;
        p.maximum = maximum;
        d.parameters.push_back(std::move(p));
        return &d.parameters.back().defaultValue;
    };
    parameter("headline", GraphicParameterType::Text, 0, 1)->text = L"Hello World";
    parameter("size", GraphicParameterType::Number, 0, 200)->number.constant = 96;
    parameter("tint", GraphicParameterType::Color, 0, 1);
    parameter("show", GraphicParameterType::Toggle, 0, 1)->toggle = true;
    parameter("align", GraphicParameterType::Choice, 0, 1)->choice = 1;
    d.parameters.back().choices = {L"Left", L"Center", L"Right"};
    GraphicParameterValue* spot = parameter("spot", GraphicParameterType::Point, -1000, 3000);
    spot->x.constant = 960;
    spot->y.constant = 540;
    parameter("chime", GraphicParameterType::Sound, 0, 1)->sound = "whoosh";
    parameter("photo", GraphicParameterType::Media, 0, 1);
    parameter("miter", GraphicParameterType::Number, 0, 10)->number.constant = 4;

    GraphicSoundCue cue;
    cue.id = "whoosh-in";
    cue.name = L"Whoosh";
    cue.soundId = "whoosh";
    cue.parameterId = "chime";
    d.sounds.push_back(cue);

    const auto node = [&d](const char* id, GraphicNodeKind kind, const char* parent) -> GraphicNode& {
        GraphicNode n;
        n.id = id;
        n.name = L"Node";
        n.kind = kind;
        n.parentId = parent;
        d.nodes.push_back(std::move(n));
        return d.nodes.back();
    };
    node("layers", GraphicNodeKind::Group, "").role = GraphicNodeRole::LayerFolder;
    node("title-layer", GraphicNodeKind::Group, "layers").role = GraphicNodeRole::Layer;
    GraphicNode& title = node("title", GraphicNodeKind::Text, "title-layer");
    title.text.text = L"Hello World";
    title.text.fontAssetId = "inter";
    TitleUnitGroup emphasis;
    emphasis.match = L"World";
    title.text.program.Mutable().groups.push_back(emphasis);
    GraphicNode& box = node("box", GraphicNodeKind::Rectangle, "title-layer");
    box.fill.kind = GraphicPaintKind::Solid;
    box.stroke.enabled = true;
    GraphicNode& outline = node("outline", GraphicNodeKind::Path, "");
    outline.path.contours.resize(1);
    outline.path.contours[0].segments.resize(1);
    node("star", GraphicNodeKind::Polystar, "");
    node("slot", GraphicNodeKind::Video, "").videoParameterId = "photo";
    node("guides", GraphicNodeKind::Group, "").role = GraphicNodeRole::GuideLayer;
    node("guide-line", GraphicNodeKind::Rectangle, "guides");

    d.bindings = {
        {"headline", "title", "text", 1, 0},          {"size", "title", "text.size", 1, 0},
        {"tint", "box", "fill.color", 1, 0},          {"show", "box", "visible", 1, 0},
        {"align", "title", "text.align", 1, 0},       {"spot", "star", "position", 1, 0},
        {"miter", "box", "stroke.miter-limit", 1, 1},
    };
    d.labels = {{L"In", 0}, {L"Out", 4 * kSecond}};

    d.authoring.layers = {{"title-layer", 3, false}};
    d.authoring.guides = {{GraphicGuideOrientation::Vertical, 960}};
    d.authoring.matchPoints = {{"outline", L"Tip", 0, kSecond, 0, 0, 10, 10}};
    d.authoring.guideLinks = {{"guide-line", "box"}};
    return d;
}

// An override of one parameter with a value of the type given and every other payload at its default.
inline project::GraphicParameterOverride GraphicOverride(const char* parameterId,
                                                         project::GraphicParameterType type) {
    project::GraphicParameterOverride o;
    o.parameterId = parameterId;
    o.value.type = type;
    return o;
}

// An instance of ValidGraphicDefinition that overrides the number parameter "size".
inline project::GraphicInstance ValidGraphicInstance(const project::GraphicDefinition& definition) {
    project::GraphicInstance instance;
    instance.definitionId = definition.id;
    project::GraphicParameterOverride size = GraphicOverride("size", project::GraphicParameterType::Number);
    size.value.number.constant = 120;
    instance.overrides.push_back(size);
    return instance;
}

}  // namespace kvr::testing
