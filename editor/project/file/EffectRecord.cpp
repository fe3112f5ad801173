#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "editor/project/MakeEffect.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "editor/project/file/ProjectFile.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::size_t kMaxTextBytes = 4096;
constexpr std::int64_t kMinProfileRate = 8000;
constexpr std::int64_t kMaxProfileRate = 384000;
constexpr double kMaxProfileMagnitude = 1'000'000;

// Older documents name these Analog Finish parameters by their former names.
constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 5> kAnalogFinishRenames{{
    {L"Film Type", L"Process"},
    {L"Stock", L"Response"},
    {L"Look", L"Tone"},
    {L"Camera Profile", L"Input Encoding"},
    {L"Print Brightness", L"Output Brightness"},
}};

Json ParamJson(const EffectParam& param) {
    Json object = Json::MakeObject();
    object.Set("name", vy::ToUtf8(param.name)).Set("value", CurveJson(param.value));
    WriteTypedEffectParameter(object, param);
    if (param.kind == EffectParamKind::Gradient) object.Set("gradient", GradientJson(param.gradient));
    return object;
}

Json ProfileJson(const DenoiseProfile& profile) {
    Json magnitude{Json::Array{}};
    for (float value : profile.magnitude) magnitude.Push(value);
    Json object = Json::MakeObject();
    object.Set("sampleRate", static_cast<std::int64_t>(profile.sampleRate))
        .Set("magnitude", std::move(magnitude));
    return object;
}

bool ReadProfile(const Json& value, std::shared_ptr<const DenoiseProfile>* out, std::string* error) {
    const std::int64_t rate = value["sampleRate"].AsInt(0);
    const Json& magnitude = value["magnitude"];
    auto profile = std::make_shared<DenoiseProfile>();
    profile->sampleRate = 48000;
    if (rate < kMinProfileRate || rate > kMaxProfileRate || !magnitude.IsArray() ||
        magnitude.Size() != profile->magnitude.size()) {
        return detail::Refuse(error, "The Denoise noise profile is invalid.");
    }
    profile->sampleRate = static_cast<std::int32_t>(rate);
    for (std::size_t i = 0; i < profile->magnitude.size(); ++i) {
        const double read = magnitude[i].AsDouble(-1);
        if (!std::isfinite(read) || read < 0 || read > kMaxProfileMagnitude)
            return detail::Refuse(error, "The Denoise noise profile contains an invalid value.");
        profile->magnitude[i] = static_cast<float>(read);
    }
    *out = std::move(profile);
    return true;
}

// Applies one parameter object to the parameter that `find` names; an unnamed one is skipped. The
// parameter changes only when the whole object reads.
bool ApplyParamObject(const Json& value, const std::function<EffectParam*(const std::wstring&)>& find,
                      std::string* error) {
    EffectParam* target = find(value["name"].AsWide(L""));
    if (!target) return true;
    EffectParam read = *target;
    if (!ReadCurve(value["value"], &read.value, error) || !ReadTypedEffectParameter(value, read, error))
        return false;
    if (read.kind == EffectParamKind::Gradient && value.Has("gradient") &&
        !ReadGradient(value["gradient"], &read.gradient, error)) {
        return false;
    }
    *target = std::move(read);
    return true;
}

bool ReadReference(const Json& object, EffectParam& param, std::string* error) {
    if (!object.Has("reference")) return true;
    std::uint64_t reference = 0;
    std::uint64_t scope = param.referenceScope;
    if (!ReadDocumentId(object["reference"], "effect reference", &reference, error)) return false;
    if (object.Has("referenceScope") &&
        !ReadDocumentId(object["referenceScope"], "effect reference scope", &scope, error)) {
        return false;
    }
    param.reference = reference;
    param.referenceScope = scope;
    param.text = object["referenceName"].AsWide(L"");
    return true;
}

}  // namespace

std::wstring_view CurrentAnalogFinishParamName(std::wstring_view name) {
    for (const auto& [former, current] : kAnalogFinishRenames) {
        if (name == former) return current;
    }
    return name;
}

void WriteTypedEffectParameter(Json& object, const EffectParam& param) {
    switch (param.kind) {
        case EffectParamKind::Reference:
            object.Set("reference", param.reference)
                .Set("referenceScope", param.referenceScope)
                .Set("referenceName", vy::ToUtf8(param.text));
            break;
        case EffectParamKind::Text:
            object.Set("text", vy::ToUtf8(param.text));
            break;
        case EffectParamKind::Animation:
            if (param.animation) object.Set("animation", TitleAnimationJson(*param.animation.get()));
            break;
        default:
            break;
    }
}

bool ReadTypedEffectParameter(const Json& object, EffectParam& param, std::string* error) {
    switch (param.kind) {
        case EffectParamKind::Text: {
            if (!object.Has("text")) return true;
            const Json& text = object["text"];
            if (!text.IsString() || text.AsStringRef().size() > kMaxTextBytes)
                return detail::Refuse(error, "Effect text must be a string of at most 4096 bytes.");
            param.text = vy::ToWide(text.AsStringRef());
            return true;
        }
        case EffectParamKind::Reference:
            return ReadReference(object, param, error);
        case EffectParamKind::Animation: {
            if (!object.Has("animation")) return true;
            TitleAnimation animation;
            if (!ReadTitleAnimation(object["animation"], &animation, error)) return false;
            param.animation =
                EffectAnimationValue(std::make_shared<const TitleAnimation>(std::move(animation)));
            return true;
        }
        default:
            return true;
    }
}

Json SerializeEffectDiscreteValue(const EffectParam& param) {
    Json object = Json::MakeObject();
    WriteTypedEffectParameter(object, param);
    return object;
}

bool DeserializeEffectDiscreteValue(const Json& value, EffectParam* param, std::string* error) {
    if (!param || !value.IsObject()) return false;
    return ReadTypedEffectParameter(value, *param, error);
}

Json EffectJson(const Effect& effect) {
    Json params{Json::Array{}};
    for (const EffectParam& param : effect.params) params.Push(ParamJson(param));
    Json object = Json::MakeObject();
    object.Set("id", effect.id)
        .Set("type", EffectTypeName(effect.type))
        .Set("enabled", effect.enabled)
        .Set("params", std::move(params));
    if (effect.maskId != 0) object.Set("maskId", effect.maskId).Set("maskInverted", effect.maskInverted);
    if (effect.denoiseProfile) object.Set("denoiseProfile", ProfileJson(*effect.denoiseProfile));
    return object;
}

bool ReadEffect(const Json& value, Effect* effect, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected an effect object.");
    std::uint64_t id = 0;
    if (!ReadDocumentId(value["id"], "effect", &id, error)) return false;
    EffectType type = EffectType::Transform;
    if (id == 0 || !ReadEffectType(value["type"].AsString(""), &type))
        return detail::Refuse(error, "An effect has an invalid id or type.");
    Effect read = MakeEffect(type, id);
    read.enabled = value["enabled"].AsBool(true);
    read.maskId = value["maskId"].AsUint(0);
    read.maskInverted = value["maskInverted"].AsBool(false);
    if (type == EffectType::Denoise && value.Has("denoiseProfile") &&
        !ReadProfile(value["denoiseProfile"], &read.denoiseProfile, error)) {
        return false;
    }
    const Json& params = value["params"];
    if (!params.IsNull() && !params.IsArray())
        return detail::Refuse(error, "Effect parameters must be an array.");
    const bool renamed = type == EffectType::AnalogFinish;
    const auto find = [&read, renamed](const std::wstring& name) {
        return read.Find(renamed ? CurrentAnalogFinishParamName(name) : std::wstring_view(name));
    };
    for (const Json& element : params.AsArray()) {
        if (!ApplyParamObject(element, find, error)) return false;
    }
    if (effect) *effect = std::move(read);
    return true;
}

Json GeneratedParamsJson(const std::vector<EffectParam>& params) {
    Json array{Json::Array{}};
    for (const EffectParam& param : params) array.Push(ParamJson(param));
    return array;
}

bool ReadGeneratedParams(const Json& value, std::vector<EffectParam>* params, std::string* error) {
    if (!params || !value.IsArray())
        return detail::Refuse(error, "Generated visual parameters must be an array.");
    const auto find = [params](const std::wstring& name) -> EffectParam* {
        for (EffectParam& param : *params) {
            if (param.name == name) return &param;
        }
        return nullptr;
    };
    for (const Json& element : value.AsArray()) {
        if (!ApplyParamObject(element, find, error)) return false;
    }
    return true;
}

bool ReadBackdropType(std::string_view key, EffectType* type) {
    for (std::uint32_t value = 0; value < kEffectTypeCount; ++value) {
        const auto candidate = static_cast<EffectType>(value);
        if (key == EffectTypeKey(candidate)) {
            if (!IsBackdropEffect(candidate)) return false;
            if (type) *type = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace kvr::project
