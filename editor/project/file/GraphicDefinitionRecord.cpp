#include <cstdint>
#include <string>
#include <utility>

#include "editor/project/GraphicValidation.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "editor/project/file/ProjectFile.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::int32_t kMaxCanvasSide = 16384;

Json Strings(const std::vector<std::string>& texts) {
    Json array{Json::Array{}};
    for (const std::string& text : texts) array.Push(text);
    return array;
}

Json WideStrings(const std::vector<std::wstring>& texts) {
    Json array{Json::Array{}};
    for (const std::wstring& text : texts) array.Push(vy::ToUtf8(text));
    return array;
}

Json FontJson(const GraphicFontAsset& font) {
    Json object = Json::MakeObject();
    object.Set("id", font.id)
        .Set("family", vy::ToUtf8(font.family))
        .Set("assetPath", font.assetPath)
        .Set("sha256", font.sha256)
        .Set("licenseId", font.licenseId)
        .Set("copyright", font.copyright)
        .Set("sourceUrl", font.sourceUrl)
        .Set("supportedScripts", Strings(font.supportedScripts));
    return object;
}

Json SoundJson(const GraphicSoundCue& cue) {
    Json object = Json::MakeObject();
    object.Set("id", cue.id)
        .Set("name", vy::ToUtf8(cue.name))
        .Set("soundId", cue.soundId)
        .Set("parameterId", cue.parameterId)
        .Set("eventTime", cue.eventTime)
        .Set("gainDb", cue.gainDb);
    return object;
}

Json ParameterJson(const GraphicParameterDefinition& parameter) {
    Json object = Json::MakeObject();
    const char* type = GraphicToken(parameter.type);
    object.Set("id", parameter.id)
        .Set("label", vy::ToUtf8(parameter.label))
        .Set("group", vy::ToUtf8(parameter.group))
        .Set("type", *type != '\0' ? type : "text")
        .Set("defaultValue", GraphicParameterValueJson(parameter.defaultValue))
        .Set("minimum", parameter.minimum)
        .Set("maximum", parameter.maximum)
        .Set("keyframable", parameter.keyframable)
        .Set("choices", WideStrings(parameter.choices));
    if (!parameter.detail.empty()) object.Set("detail", vy::ToUtf8(parameter.detail));
    return object;
}

Json BindingJson(const GraphicParameterBinding& binding) {
    Json object = Json::MakeObject();
    object.Set("parameterId", binding.parameterId)
        .Set("nodeId", binding.nodeId)
        .Set("property", binding.property)
        .Set("scale", binding.scale)
        .Set("offset", binding.offset);
    return object;
}

bool ReadFont(const Json& value, GraphicFontAsset* font) {
    if (!value.IsObject() || !value["supportedScripts"].IsArray()) return false;
    font->id = value["id"].AsString("");
    font->family = value["family"].AsWide(L"");
    font->assetPath = value["assetPath"].AsString("");
    font->sha256 = value["sha256"].AsString("");
    font->licenseId = value["licenseId"].AsString("");
    font->copyright = value["copyright"].AsString("");
    font->sourceUrl = value["sourceUrl"].AsString("");
    for (const Json& script : value["supportedScripts"].AsArray())
        font->supportedScripts.push_back(script.AsString(""));
    return true;
}

bool ReadSound(const Json& value, GraphicSoundCue* cue) {
    if (!value.IsObject()) return false;
    cue->id = value["id"].AsString("");
    cue->name = value["name"].AsWide(L"");
    cue->soundId = value["soundId"].AsString("");
    cue->parameterId = value["parameterId"].AsString("");
    cue->eventTime = value["eventTime"].AsInt(0);
    cue->gainDb = value["gainDb"].AsDouble(0);
    return true;
}

bool ReadParameter(const Json& value, GraphicParameterDefinition* parameter, std::string* message) {
    constexpr const char* kInvalid = "A Graphic parameter definition is invalid.";
    if (!value.IsObject() || !value["choices"].IsArray()) return detail::Refuse(message, kInvalid);
    parameter->id = value["id"].AsString("");
    parameter->label = value["label"].AsWide(L"");
    parameter->detail = value["detail"].AsWide(L"");
    parameter->group = value["group"].AsWide(L"");
    if (!ReadGraphicParameterType(value["type"].AsString(""), &parameter->type))
        return detail::Refuse(message, kInvalid);
    if (!ReadGraphicParameterValue(value["defaultValue"], &parameter->defaultValue, message)) return false;
    parameter->minimum = value["minimum"].AsDouble(0);
    parameter->maximum = value["maximum"].AsDouble(1);
    parameter->keyframable = value["keyframable"].AsBool(false);
    for (const Json& choice : value["choices"].AsArray()) parameter->choices.push_back(choice.AsWide(L""));
    return true;
}

bool ReadBinding(const Json& value, GraphicParameterBinding* binding) {
    if (!value.IsObject()) return false;
    binding->parameterId = value["parameterId"].AsString("");
    binding->nodeId = value["nodeId"].AsString("");
    binding->property = value["property"].AsString("");
    binding->scale = value["scale"].AsDouble(1);
    binding->offset = value["offset"].AsDouble(0);
    return true;
}

// Reads every element of an array with a reader that words its own refusal.
template <typename T, typename Reader>
bool ReadEach(const Json& array, std::vector<T>* out, Reader read) {
    for (const Json& element : array.AsArray()) {
        T item;
        if (!read(element, &item)) return false;
        out->push_back(std::move(item));
    }
    return true;
}

bool ReadLabels(const Json& value, std::vector<GraphicLabel>* labels, std::string* message) {
    if (!value.IsArray()) return detail::Refuse(message, "Graphic labels must be an array.");
    for (const Json& element : value.AsArray()) {
        if (!element.IsObject() || !element["time"].IsNumber())
            return detail::Refuse(message, "A Graphic label is invalid.");
        labels->push_back({element["name"].AsWide(L""), element["time"].AsInt(0)});
    }
    return true;
}

bool ReadCollections(const Json& value, GraphicDefinition* read, std::string* message) {
    const Json& fonts = value["fonts"];
    const Json& parameters = value["parameters"];
    const Json& bindings = value["bindings"];
    const Json& nodes = value["nodes"];
    if (!fonts.IsArray() || !parameters.IsArray() || !bindings.IsArray() || !nodes.IsArray())
        return detail::Refuse(message, "A Graphic definition is missing a required collection.");
    if (!ReadEach(fonts, &read->fonts, &ReadFont))
        return detail::Refuse(message, "A Graphic font asset is invalid.");
    if (value["sounds"].IsArray() && !ReadEach(value["sounds"], &read->sounds, &ReadSound))
        return detail::Refuse(message, "A Graphic sound cue is invalid.");
    const auto parameter = [message](const Json& element, GraphicParameterDefinition* out) {
        return ReadParameter(element, out, message);
    };
    if (!ReadEach(parameters, &read->parameters, parameter)) return false;
    if (!ReadEach(bindings, &read->bindings, &ReadBinding))
        return detail::Refuse(message, "A Graphic parameter binding is invalid.");
    const auto node = [message](const Json& element, GraphicNode* out) {
        return ReadGraphicNode(element, out, message);
    };
    return ReadEach(nodes, &read->nodes, node);
}

bool ReadOptionalMembers(const Json& value, GraphicDefinition* read, std::string* message) {
    if (value.Has("frameRate") && !ReadRational(value["frameRate"], &read->frameRate, message)) return false;
    if (value.Has("frameQuantize")) {
        if (!value["frameQuantize"].IsBool())
            return detail::Refuse(message, "A Graphic frame quantize flag is invalid.");
        read->frameQuantize = value["frameQuantize"].AsBool(false);
    }
    if (value.Has("stageColor") && !ReadColor(value["stageColor"], &read->stageColor, message)) return false;
    if (value.Has("labels") && !ReadLabels(value["labels"], &read->labels, message)) return false;
    return !value.Has("authoring") || ReadGraphicAuthoring(value["authoring"], &read->authoring, message);
}

}  // namespace

Json GraphicDefinitionJson(const GraphicDefinition& definition) {
    Json fonts{Json::Array{}};
    for (const GraphicFontAsset& font : definition.fonts) fonts.Push(FontJson(font));
    Json sounds{Json::Array{}};
    for (const GraphicSoundCue& cue : definition.sounds) sounds.Push(SoundJson(cue));
    Json parameters{Json::Array{}};
    for (const GraphicParameterDefinition& parameter : definition.parameters)
        parameters.Push(ParameterJson(parameter));
    Json bindings{Json::Array{}};
    for (const GraphicParameterBinding& binding : definition.bindings) bindings.Push(BindingJson(binding));
    Json nodes{Json::Array{}};
    for (const GraphicNode& node : definition.nodes) nodes.Push(GraphicNodeJson(node));

    Json object = Json::MakeObject();
    object.Set("id", definition.id)
        .Set("presetId", definition.presetId)
        .Set("presetVersion", definition.presetVersion)
        .Set("sourceHash", definition.sourceHash)
        .Set("name", vy::ToUtf8(definition.name))
        .Set("category", vy::ToUtf8(definition.category))
        .Set("canvasWidth", definition.canvasWidth)
        .Set("canvasHeight", definition.canvasHeight)
        .Set("fit", definition.fit == GraphicFitMode::Stretch ? "stretch" : "fit")
        .Set("fitAnchor", static_cast<std::uint32_t>(definition.fitAnchor) > 8
                              ? "center"
                              : GraphicToken(definition.fitAnchor))
        .Set("defaultDuration", definition.defaultDuration)
        .Set("introDuration", definition.introDuration)
        .Set("outroDuration", definition.outroDuration)
        .Set("fonts", std::move(fonts))
        .Set("sounds", std::move(sounds))
        .Set("parameters", std::move(parameters))
        .Set("bindings", std::move(bindings))
        .Set("nodes", std::move(nodes));
    if (!definition.description.empty()) object.Set("description", vy::ToUtf8(definition.description));
    if (definition.frameRate.num != 0) object.Set("frameRate", RationalJson(definition.frameRate));
    if (definition.frameQuantize) object.Set("frameQuantize", true);
    if (!(definition.stageColor == vy::Color{1, 1, 1, 1}))
        object.Set("stageColor", ColorJson(definition.stageColor));
    if (!definition.labels.empty()) {
        Json labels{Json::Array{}};
        for (const GraphicLabel& label : definition.labels) {
            Json entry = Json::MakeObject();
            entry.Set("name", vy::ToUtf8(label.name)).Set("time", label.time);
            labels.Push(std::move(entry));
        }
        object.Set("labels", std::move(labels));
    }
    if (!definition.authoring.Empty()) object.Set("authoring", GraphicAuthoringJson(definition.authoring));
    return object;
}

bool ReadGraphicDefinitionFields(const Json& value, GraphicDefinition* out, std::string* message) {
    if (!value.IsObject() || !out) return detail::Refuse(message, "Expected a Graphic definition object.");
    GraphicDefinition read;
    if (!ReadDocumentId(value["id"], "Graphic definition", &read.id, message)) return false;
    read.presetId = value["presetId"].AsString("");
    const long long presetVersion = value["presetVersion"].AsInt(0);
    if (presetVersion < 0 || presetVersion > 4'294'967'295LL)
        return detail::Refuse(
            message, "A Graphic definition has a preset version outside the range a project can hold.");
    read.presetVersion = static_cast<std::uint32_t>(presetVersion);
    read.sourceHash = value["sourceHash"].AsString("");
    read.name = value["name"].AsWide(L"");
    read.description = value["description"].AsWide(L"");
    read.category = value["category"].AsWide(L"");
    const long long width = value["canvasWidth"].AsInt(0);
    const long long height = value["canvasHeight"].AsInt(0);
    if (width < 1 || width > kMaxCanvasSide || height < 1 || height > kMaxCanvasSide)
        return detail::Refuse(message, "A Graphic definition has invalid canvas dimensions.");
    read.canvasWidth = static_cast<std::int32_t>(width);
    read.canvasHeight = static_cast<std::int32_t>(height);
    if (value["fit"].IsString()) ReadGraphicFitMode(value["fit"].AsStringRef(), &read.fit);
    if (value["fitAnchor"].IsString())
        ReadGraphicFitAnchor(value["fitAnchor"].AsStringRef(), &read.fitAnchor);
    read.defaultDuration = value["defaultDuration"].AsInt(0);
    read.introDuration = value["introDuration"].AsInt(0);
    read.outroDuration = value["outroDuration"].AsInt(0);
    if (!ReadCollections(value, &read, message) || !ReadOptionalMembers(value, &read, message)) return false;
    if (!ValidateGraphicDefinition(read, message)) return false;
    *out = std::move(read);
    return true;
}

bool ReadGraphicDefinition(const Json& value, GraphicDefinition* out, Project& project,
                           std::string* message) {
    GraphicDefinition read;
    if (!ReadGraphicDefinitionFields(value, &read, message)) return false;
    project.EnsureUnique();
    project.AdoptId(read.id);
    if (out) *out = std::move(read);
    return true;
}

Json SerializeGraphicDefinition(const GraphicDefinition& definition) {
    return GraphicDefinitionJson(definition);
}

bool DeserializeGraphicDefinition(const Json& value, GraphicDefinition* out, std::string* message) {
    return ReadGraphicDefinitionFields(value, out, message);
}

}  // namespace kvr::project
