#include "editor/project/GraphicDefinition.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <unordered_map>

#include "editor/project/Clip.h"
#include "editor/project/TokenTable.h"

namespace kvr::project {

namespace {

constexpr std::array<const char*, 2> kFitModes = {"fit", "stretch"};
constexpr std::array<const char*, 9> kFitAnchors = {
    "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right"};
constexpr std::array<const char*, 2> kGuideOrientations = {"horizontal", "vertical"};

template <typename List>
auto FindById(const List& list, std::string_view id) -> decltype(&list.front()) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.id == id; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

const char* GraphicToken(GraphicFitMode value) {
    return detail::TokenAt(kFitModes, value, "");
}

const char* GraphicToken(GraphicFitAnchor value) {
    return detail::TokenAt(kFitAnchors, value, "");
}

const char* GraphicToken(GraphicGuideOrientation value) {
    return detail::TokenAt(kGuideOrientations, value, "");
}

bool ReadGraphicToken(std::string_view token, GraphicFitMode* out) {
    return detail::ReadToken(kFitModes, token, out);
}

bool ReadGraphicToken(std::string_view token, GraphicFitAnchor* out) {
    return detail::ReadToken(kFitAnchors, token, out);
}

bool ReadGraphicToken(std::string_view token, GraphicGuideOrientation* out) {
    return detail::ReadToken(kGuideOrientations, token, out);
}

const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition,
                                                       std::string_view key) {
    return FindById(definition.parameters, key);
}

const GraphicNode* FindGraphicNode(const GraphicDefinition& definition, std::string_view id) {
    return FindById(definition.nodes, id);
}

const GraphicFontAsset* FindGraphicFont(const GraphicDefinition& definition, std::string_view id) {
    return FindById(definition.fonts, id);
}

const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance, std::string_view key) {
    const auto& list = instance.overrides;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.parameterId == key; });
    return it == list.end() ? nullptr : &*it;
}

bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance) {
    if (!definition.presetId.starts_with("lottie.")) return false;
    if (const GraphicParameterOverride* o = FindGraphicOverride(instance, "loop")) return o->value.toggle;
    if (const GraphicParameterDefinition* p = FindGraphicParameter(definition, "loop"))
        return p->defaultValue.toggle;
    return true;
}

MediaFill EffectiveGraphicMedia(const GraphicDefinition& definition, const GraphicInstance& instance,
                                std::string_view parameterId) {
    const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, parameterId);
    if (!parameter || parameter->type != GraphicParameterType::Media) return {};
    const GraphicParameterOverride* o = FindGraphicOverride(instance, parameterId);
    if (o && o->value.type == GraphicParameterType::Media) return o->value.media;
    return parameter->defaultValue.media;
}

std::vector<GraphicMediaSlot> GraphicMediaSlots(const GraphicDefinition& definition,
                                                const GraphicInstance& instance) {
    std::vector<GraphicMediaSlot> slots;
    for (const GraphicParameterDefinition& parameter : definition.parameters) {
        if (parameter.type != GraphicParameterType::Media) continue;
        GraphicMediaSlot slot;
        slot.parameterId = parameter.id;
        slot.label = parameter.label;
        slot.group = parameter.group;
        const auto node =
            std::find_if(definition.nodes.begin(), definition.nodes.end(), [&](const GraphicNode& n) {
                return n.kind == GraphicNodeKind::Video && n.videoParameterId == parameter.id;
            });
        if (node != definition.nodes.end()) {
            slot.nodeId = node->id;
            slot.fit = node->videoFit;
            slot.fitBeforeTransform = node->fitBeforeTransform;
        }
        slot.media = EffectiveGraphicMedia(definition, instance, parameter.id);
        slots.push_back(std::move(slot));
    }
    return slots;
}

std::string EffectiveGraphicSoundId(const GraphicDefinition& definition, const GraphicInstance& instance,
                                    const GraphicSoundCue& cue) {
    if (cue.parameterId.empty()) return cue.soundId;
    const GraphicParameterOverride* o = FindGraphicOverride(instance, cue.parameterId);
    if (o && o->value.type == GraphicParameterType::Sound) return o->value.sound;
    const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, cue.parameterId);
    if (parameter && parameter->type == GraphicParameterType::Sound) return parameter->defaultValue.sound;
    return cue.soundId;
}

GraphicCanvasPlacement PlaceGraphicCanvas(const GraphicDefinition& definition, std::int32_t outputWidth,
                                          std::int32_t outputHeight) {
    const std::int32_t cw = definition.canvasWidth;
    const std::int32_t ch = definition.canvasHeight;
    if (cw < 1 || ch < 1 || outputWidth < 1 || outputHeight < 1) return {};
    const double sx = static_cast<double>(outputWidth) / cw;
    const double sy = static_cast<double>(outputHeight) / ch;
    if (definition.fit == GraphicFitMode::Stretch) return {sx, sy, 0, 0};
    const double s = std::min(sx, sy);
    // Integer products keep an exact aspect match from leaving a rounding sliver as an offset.
    if (static_cast<std::int64_t>(outputWidth) * ch == static_cast<std::int64_t>(outputHeight) * cw) {
        return {s, s, 0, 0};
    }
    const double fx = outputWidth - cw * s;
    const double fy = outputHeight - ch * s;
    const auto anchor = static_cast<std::uint32_t>(definition.fitAnchor);
    const double ax = anchor <= 8 ? (anchor % 3) / 2.0 : 0.5;
    const double ay = anchor <= 8 ? (anchor / 3) / 2.0 : 0.5;
    return {s, s, fx * ax, fy * ay};
}

std::int64_t GraphicSampleTime(const GraphicDefinition& definition, std::int64_t sceneTime) {
    const vy::Rational& rate = definition.frameRate;
    if (!definition.frameQuantize || rate.num <= 0 || rate.den <= 0) return sceneTime;
    // A frame longer than 64 bits of ticks is no grid to snap to; validation refuses such rates.
    if (rate.den > std::numeric_limits<std::int64_t>::max() / vy::kTicksPerSecond) return sceneTime;
    const std::int64_t index = vy::TicksToFrame(sceneTime, rate);
    return vy::detail::MulDivRound(index, rate.den * vy::kTicksPerSecond, rate.num);
}

std::vector<bool> GraphicNodesInGuides(const std::vector<GraphicNode>& nodes) {
    std::vector<bool> flags(nodes.size(), false);
    const bool anyGuide = std::any_of(nodes.begin(), nodes.end(), [](const GraphicNode& n) {
        return n.role == GraphicNodeRole::GuideLayer;
    });
    if (!anyGuide) return flags;
    std::unordered_map<std::string_view, std::size_t> walked;
    walked.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GraphicNode& node = nodes[i];
        if (node.role == GraphicNodeRole::GuideLayer) {
            flags[i] = true;
        } else if (!node.parentId.empty()) {
            const auto parent = walked.find(node.parentId);
            flags[i] = parent != walked.end() && flags[parent->second];
        }
        walked.emplace(node.id, i);
    }
    return flags;
}

bool RemoveGraphicAudio(GraphicDefinition& definition) {
    std::vector<std::string> soundIds;
    for (const GraphicParameterDefinition& p : definition.parameters) {
        if (p.type == GraphicParameterType::Sound) soundIds.push_back(p.id);
    }
    const bool hadCues = !definition.sounds.empty();
    definition.sounds.clear();
    std::erase_if(definition.parameters,
                  [](const GraphicParameterDefinition& p) { return p.type == GraphicParameterType::Sound; });
    std::erase_if(definition.bindings, [&](const GraphicParameterBinding& b) {
        return std::find(soundIds.begin(), soundIds.end(), b.parameterId) != soundIds.end();
    });
    return hadCues || !soundIds.empty();
}

}  // namespace kvr::project
