#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "editor/project/MakeEffect.h"
#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::array<const char*, 12> kKinds = {"video",         "audio",      "title",    "nested",
                                                "adjustment",    "transcript", "graphic",  "blank",
                                                "visualization", "backdrop",   "particle", "caption"};
constexpr std::size_t kMaxMasks = 32;
constexpr std::int32_t kMaxPlayCount = 1000;
constexpr std::int64_t kLargestTick = std::numeric_limits<std::int64_t>::max();

std::int64_t NotNegative(std::int64_t value) {
    return std::max<std::int64_t>(value, 0);
}

Json GraphicJson(const GraphicInstance& graphic) {
    Json overrides{Json::Array{}};
    for (const GraphicParameterOverride& entry : graphic.overrides) {
        Json object = Json::MakeObject();
        object.Set("parameterId", entry.parameterId).Set("value", GraphicParameterValueJson(entry.value));
        overrides.Push(std::move(object));
    }
    Json object = Json::MakeObject();
    object.Set("definitionId", graphic.definitionId)
        .Set("syncOffset", graphic.syncOffset)
        .Set("overrides", std::move(overrides));
    return object;
}

void WritePayload(const Clip& clip, Json& object) {
    switch (clip.kind) {
        case ClipKind::Title:
            object.Set("title", TitleJson(clip.title));
            break;
        case ClipKind::Transcript:
            object.Set("transcript", TranscriptJson(clip.transcript));
            break;
        case ClipKind::Graphic:
            object.Set("graphic", GraphicJson(clip.graphic));
            break;
        case ClipKind::Blank:
        case ClipKind::Visualization:
            object.Set("blankColor", ColorJson(clip.blankColor));
            break;
        case ClipKind::Backdrop:
            object.Set("backdrop", Json::MakeObject()
                                       .Set("type", EffectTypeName(clip.backdrop.type))
                                       .Set("params", GeneratedParamsJson(clip.backdrop.params)));
            break;
        case ClipKind::Particle:
            object.Set("particle",
                       Json::MakeObject().Set("params", GeneratedParamsJson(clip.particle.params)));
            break;
        case ClipKind::Caption:
            object.Set(
                "caption",
                Json::MakeObject().Set("transcriptClip", clip.transcriptClip).Set("style", clip.style));
            break;
        default:
            break;
    }
}

bool ReadGraphic(const Json& value, GraphicInstance* graphic, std::string* error) {
    const Json& overrides = value["overrides"];
    if (!value.IsObject() || !overrides.IsArray())
        return detail::Refuse(error, "Expected a Graphic instance object.");
    GraphicInstance read;
    if (!ReadDocumentId(value["definitionId"], "Graphic clip", &read.definitionId, error)) return false;
    read.syncOffset = value["syncOffset"].AsInt(0);
    read.overrides.reserve(overrides.Size());
    for (const Json& element : overrides.AsArray()) {
        if (!element.IsObject()) return detail::Refuse(error, "A Graphic parameter override is invalid.");
        GraphicParameterOverride entry;
        entry.parameterId = element["parameterId"].AsString("");
        if (!ReadGraphicParameterValue(element["value"], &entry.value, error)) return false;
        read.overrides.push_back(std::move(entry));
    }
    *graphic = std::move(read);
    return true;
}

// The generated parameters of a backdrop or particle clip: the catalogue's list, updated from the object.
bool ReadGenerated(const Json& object, EffectType type, std::vector<EffectParam>* params,
                   std::string* error) {
    std::vector<EffectParam> read = MakeEffect(type, 0).params;
    if (!ReadGeneratedParams(object["params"], &read, error)) return false;
    *params = std::move(read);
    return true;
}

bool ReadPayload(const Json& value, Clip& clip, std::string* error) {
    switch (clip.kind) {
        case ClipKind::Title:
            return ReadTitle(value["title"], &clip.title, error);
        case ClipKind::Transcript:
            return value["transcript"].IsNull() ||
                   ReadTranscript(value["transcript"], &clip.transcript, error);
        case ClipKind::Graphic:
            return ReadGraphic(value["graphic"], &clip.graphic, error);
        case ClipKind::Backdrop: {
            const Json& backdrop = value["backdrop"];
            if (!backdrop.IsObject() || !ReadBackdropType(backdrop["type"].AsString(""), &clip.backdrop.type))
                return detail::Refuse(error, "A Backdrop clip has invalid source data.");
            return ReadGenerated(backdrop, clip.backdrop.type, &clip.backdrop.params, error);
        }
        case ClipKind::Particle: {
            const Json& particle = value["particle"];
            if (!particle.IsObject())
                return detail::Refuse(error, "A Particle clip has invalid source data.");
            return ReadGenerated(particle, EffectType::ParticleSystem, &clip.particle.params, error);
        }
        case ClipKind::Caption: {
            const Json& caption = value["caption"];
            if (caption.IsObject()) {
                clip.transcriptClip = caption["transcriptClip"].AsUint(0);
                clip.style = caption["style"].AsUint(0);
            }
            return true;
        }
        case ClipKind::Blank:
        case ClipKind::Visualization:
            if (!value["blankColor"].IsNull()) ReadColor(value["blankColor"], &clip.blankColor, nullptr);
            return true;
        default:
            return true;
    }
}

bool ReadAnimatedImage(const Json& value, Clip& clip, std::string* error) {
    if (!value.IsObject()) return true;
    clip.cycleStart = NotNegative(value["cycleStart"].AsInt(0));
    clip.cycleDuration = NotNegative(value["cycleDuration"].AsInt(0));
    if (clip.cycleDuration > 0 && clip.cycleStart > kLargestTick - clip.cycleDuration)
        return detail::Refuse(error, "An animated image cycle is outside the supported time range.");
    clip.playCount = std::clamp(static_cast<std::int32_t>(value["playCount"].AsInt(0)), 0, kMaxPlayCount);
    clip.pingPong = value["pingPong"].AsBool(false);
    return true;
}

bool ReadAudio(const Json& value, AudioLevels* audio, std::string* error) {
    AudioLevels read;
    if (!value.IsObject() || !ReadCurve(value["gainDb"], &read.gainDb, nullptr) ||
        !ReadCurve(value["pan"], &read.pan, nullptr)) {
        return detail::Refuse(error, "A clip has invalid audio data.");
    }
    const Json& levels = value["channelLevels"];
    if (levels.IsNull()) {
        if (value["muteLeft"].AsBool(false)) read.SetChannelLevel(0, 0);
        if (value["muteRight"].AsBool(false)) read.SetChannelLevel(1, 0);
    } else {
        if (!levels.IsArray() || levels.Size() > AudioLevels::kMaxChannelLevels)
            return detail::Refuse(error, "Audio channel levels must be an array of no more than 64 values.");
        for (std::size_t i = 0; i < levels.Size(); ++i) {
            const double level = levels[i].AsDouble(-1);
            if (!levels[i].IsNumber() || !std::isfinite(level) || level < 0 || level > 1)
                return detail::Refuse(error, "An audio channel level is outside 0 to 1.");
            read.SetChannelLevel(i, level);
        }
    }
    *audio = std::move(read);
    return true;
}

bool ReadEffects(const Json& value, Clip& clip, Project& project, std::string* error) {
    if (value.IsNull()) return true;
    if (!value.IsArray()) return detail::Refuse(error, "Clip effects must be an array.");
    clip.effects.reserve(value.Size());
    for (const Json& element : value.AsArray()) {
        Effect effect;
        if (!ReadEffect(element, &effect, error)) return false;
        project.AdoptId(effect.id);
        for (const EffectParam& param : effect.params) {
            if (param.kind != EffectParamKind::Reference) continue;
            project.AdoptId(param.reference);
            project.AdoptId(param.referenceScope);
        }
        clip.effects.push_back(std::move(effect));
    }
    return true;
}

bool ReadMasks(const Json& value, Clip& clip, Project& project, std::string* error) {
    if (value.IsNull()) return true;
    if (!value.IsArray()) return detail::Refuse(error, "Clip masks must be an array.");
    if (value.Size() > kMaxMasks) return detail::Refuse(error, "A clip exceeds the 32-mask limit.");
    std::unordered_set<std::uint64_t> ids;
    const auto add = [&ids, &project, error](std::uint64_t id, const char* repeated) {
        if (!ids.insert(id).second) return detail::Refuse(error, repeated);
        project.AdoptId(id);
        return true;
    };
    clip.masks.reserve(value.Size());
    for (const Json& element : value.AsArray()) {
        Mask mask;
        if (!ReadMask(element, &mask, error) || !add(mask.id, "Mask ids must be unique within a clip."))
            return false;
        for (const MaskContour& contour : mask.contours) {
            if (!add(contour.id, "Mask contour ids must be unique within a clip.")) return false;
            for (const MaskPoint& point : contour.points) {
                if (!add(point.id, "Mask point ids must be unique within a clip.")) return false;
            }
        }
        clip.masks.push_back(std::move(mask));
    }
    return true;
}

// Also refuses a clip whose end lies past the largest tick, which every later user of the end computes.
bool ValidRange(const Clip& clip) {
    return clip.sourceIn >= 0 && clip.sourceOut >= clip.sourceIn && clip.timelineStart >= 0 &&
           clip.timelineDuration >= 1 && clip.timelineStart <= kLargestTick - clip.timelineDuration &&
           clip.fadeIn >= 0 && clip.fadeOut >= 0;
}

}  // namespace

Json ClipJson(const Clip& clip) {
    Json object = Json::MakeObject();
    object.Set("id", clip.id)
        .Set("kind", detail::TokenAt(kKinds, clip.kind, kKinds[0]))
        .Set("sourceId", clip.sourceId)
        .Set("streamIndex", static_cast<std::int64_t>(clip.streamIndex))
        .Set("sourceIn", clip.sourceIn)
        .Set("sourceOut", clip.sourceOut)
        .Set("timelineStart", clip.timelineStart)
        .Set("timelineDuration", clip.timelineDuration)
        .Set("speed", Json::MakeObject()
                          .Set("rate", RationalJson(clip.rate))
                          .Set("reverse", clip.reverse)
                          .Set("preservePitch", clip.preservePitch))
        .Set("linkGroupId", clip.linkGroupId)
        .Set("groupId", clip.groupId)
        .Set("enabled", clip.enabled)
        .Set("showBeats", clip.showBeats)
        .Set("name", vy::ToUtf8(clip.name))
        .Set("labelColor", static_cast<std::int64_t>(clip.labelColor))
        .Set("motion", MotionJson(clip.motion))
        .Set("opacity", Json::MakeObject()
                            .Set("opacity", CurveJson(clip.opacity))
                            .Set("blendMode", BlendModeName(clip.blendMode)))
        .Set("crop", Json::MakeObject()
                         .Set("left", CurveJson(clip.crop.left))
                         .Set("top", CurveJson(clip.crop.top))
                         .Set("right", CurveJson(clip.crop.right))
                         .Set("bottom", CurveJson(clip.crop.bottom)))
        .Set("fadeIn", clip.fadeIn)
        .Set("fadeOut", clip.fadeOut);
    WritePayload(clip, object);
    if (clip.nestedSourceDuration > 0) object.Set("nestedSourceDuration", clip.nestedSourceDuration);
    if (clip.cycleDuration > 0) {
        object.Set("animatedImage", Json::MakeObject()
                                        .Set("cycleStart", clip.cycleStart)
                                        .Set("cycleDuration", clip.cycleDuration)
                                        .Set("playCount", static_cast<std::int64_t>(clip.playCount))
                                        .Set("pingPong", clip.pingPong));
    }
    if (clip.freezeFrame) object.Set("freezeFrame", true).Set("freezeSourceTick", clip.freezeSourceTick);
    if (clip.nestedAudioOnTrack) object.Set("nestedAudioOnTrack", true);
    if (clip.graphicAudioOnTrack) object.Set("graphicAudioOnTrack", true);
    if (!clip.graphicCueId.empty()) object.Set("graphicCueId", clip.graphicCueId);
    if (clip.graphicHostId != 0) object.Set("graphicHostId", clip.graphicHostId);

    Json audio = Json::MakeObject();
    audio.Set("gainDb", CurveJson(clip.audio.gainDb)).Set("pan", CurveJson(clip.audio.pan));
    if (!clip.audio.channelLevels.empty()) {
        Json levels{Json::Array{}};
        for (double level : clip.audio.channelLevels) levels.Push(level);
        audio.Set("channelLevels", std::move(levels));
    }
    object.Set("audio", std::move(audio));

    Json effects{Json::Array{}};
    for (const Effect& effect : clip.effects) effects.Push(EffectJson(effect));
    object.Set("effects", std::move(effects));
    if (!clip.masks.empty()) {
        Json masks{Json::Array{}};
        for (const Mask& mask : clip.masks) masks.Push(MaskJson(mask, true));
        object.Set("masks", std::move(masks)).Set("alphaMaskId", clip.alphaMaskId);
    }
    if (clip.fadeInOffset != 0) object.Set("fadeInOffset", clip.fadeInOffset);
    if (clip.fadeOutBeyond != 0) object.Set("fadeOutBeyond", clip.fadeOutBeyond);
    return object;
}

bool ReadClip(const Json& value, Clip* clip, Project* project, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a clip object.");
    Project scratch;
    Project& ids = project ? *project : scratch;
    Clip read;
    if (!ReadDocumentId(value["id"], "clip", &read.id, error)) return false;
    if (read.id == 0 || !detail::ReadToken(kKinds, value["kind"].AsString(""), &read.kind))
        return detail::Refuse(error, "A clip has an invalid id or kind.");
    if (!ReadDocumentId(value["sourceId"], "clip source", &read.sourceId, error)) return false;
    read.streamIndex = static_cast<std::int32_t>(value["streamIndex"].AsInt(0));
    if (!ReadPayload(value, read, error)) return false;

    read.sourceIn = value["sourceIn"].AsInt(0);
    read.sourceOut = value["sourceOut"].AsInt(0);
    read.nestedSourceDuration = NotNegative(value["nestedSourceDuration"].AsInt(0));
    read.timelineStart = value["timelineStart"].AsInt(0);
    read.timelineDuration = value["timelineDuration"].AsInt(0);
    const Json& speed = value["speed"];
    if (!speed.IsObject() || !ReadRational(speed["rate"], &read.rate, nullptr))
        return detail::Refuse(error, "A clip has invalid speed data.");
    read.reverse = speed["reverse"].AsBool(false);
    read.preservePitch = speed["preservePitch"].AsBool(true);
    if (!ReadAnimatedImage(value["animatedImage"], read, error)) return false;
    read.freezeFrame = value["freezeFrame"].AsBool(false);
    read.freezeSourceTick = NotNegative(value["freezeSourceTick"].AsInt(0));
    if (!ReadDocumentId(value["linkGroupId"], "clip link group", &read.linkGroupId, error) ||
        !ReadDocumentId(value["groupId"], "clip group", &read.groupId, error)) {
        return false;
    }
    read.nestedAudioOnTrack = value["nestedAudioOnTrack"].AsBool(false);
    read.graphicAudioOnTrack = value["graphicAudioOnTrack"].AsBool(false);
    read.graphicCueId = value["graphicCueId"].AsString("");
    read.graphicHostId = value["graphicHostId"].AsUint(0);
    read.enabled = value["enabled"].AsBool(true);
    read.showBeats = value["showBeats"].AsBool(false);
    read.name = value["name"].AsWide(L"");
    read.labelColor = static_cast<std::int32_t>(value["labelColor"].AsInt(0));
    if (!ReadMotion(value["motion"], &read.motion, error)) return false;

    const Json& opacity = value["opacity"];
    if (!opacity.IsObject() || !ReadCurve(opacity["opacity"], &read.opacity, nullptr))
        return detail::Refuse(error, "A clip has invalid opacity data.");
    read.blendMode = BlendModeFromName(opacity["blendMode"].AsWide(L"Normal"));
    const Json& crop = value["crop"];
    if (!crop.IsObject() || !ReadCurveMembers(crop,
                                              {{"left", &read.crop.left},
                                               {"top", &read.crop.top},
                                               {"right", &read.crop.right},
                                               {"bottom", &read.crop.bottom}},
                                              true, nullptr)) {
        return detail::Refuse(error, "A clip has invalid crop data.");
    }
    if (!ReadAudio(value["audio"], &read.audio, error) || !ReadEffects(value["effects"], read, ids, error) ||
        !ReadMasks(value["masks"], read, ids, error)) {
        return false;
    }
    read.alphaMaskId = value["alphaMaskId"].AsUint(0);
    if (read.alphaMaskId != 0 && !read.FindMask(read.alphaMaskId))
        return detail::Refuse(error, "The clip's alpha mask is missing.");
    for (const Effect& effect : read.effects) {
        if (effect.maskId != 0 && !read.FindMask(effect.maskId))
            return detail::Refuse(error, "An effect's mask is missing.");
    }
    read.fadeIn = value["fadeIn"].AsInt(0);
    read.fadeOut = value["fadeOut"].AsInt(0);
    read.fadeInOffset = NotNegative(value["fadeInOffset"].AsInt(0));
    read.fadeOutBeyond = NotNegative(value["fadeOutBeyond"].AsInt(0));
    if (!ValidRange(read)) return detail::Refuse(error, "A clip contains an invalid time range.");
    ids.AdoptId(read.id);
    ids.AdoptId(read.linkGroupId);
    ids.AdoptId(read.groupId);
    if (clip) *clip = std::move(read);
    return true;
}

}  // namespace kvr::project
