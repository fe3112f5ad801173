#include <algorithm>
#include <array>
#include <cmath>

#include "editor/project/TokenTable.h"
#include "editor/project/TransitionPackage.h"
#include "editor/project/TransitionParams.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::array<const char*, 3> kAlignments = {"centered", "startAtCut", "endAtCut"};
constexpr const char* kInvalidIdentity = "A transition has an invalid id, type, or alignment.";

bool IsCrossfade(TransitionType type) {
    return type == TransitionType::ConstantPower || type == TransitionType::ConstantGain;
}

// A package this build does not carry: its parameters, as the document names them, follow the defaults,
// so that they survive a load and a save.
bool KeepStoredParams(const Json& params, std::vector<EffectParam>& list, std::string* error) {
    for (const Json& element : params.AsArray()) {
        EffectParam param;
        param.name = element["name"].AsWide(L"");
        if (param.name.empty()) continue;
        if (!ReadCurve(element["value"], &param.value, error)) return false;
        param.defaultValue = param.value.Evaluate(0);
        param.minimum = std::min(0.0, param.defaultValue);
        param.maximum = std::max(1.0, param.defaultValue);
        param.step = 0.01;
        list.push_back(std::move(param));
    }
    return true;
}

bool ReadParamValues(const Json& params, Transition& transition, std::string* error) {
    if (!params.IsNull() && !params.IsArray())
        return detail::Refuse(error, "Transition parameters must be an array.");
    for (const Json& element : params.AsArray()) {
        EffectParam* param = transition.Find(element["name"].AsWide(L""));
        if (param && !ReadCurve(element["value"], &param->value, error)) return false;
    }
    return true;
}

}  // namespace

Json TransitionJson(const Transition& transition) {
    Json object = Json::MakeObject();
    object.Set("id", transition.id)
        .Set("type", TransitionTypeName(transition.type))
        .Set("alignment", TransitionAlignmentToken(transition.alignment))
        .Set("cutPoint", transition.cutPoint)
        .Set("duration", transition.duration)
        .Set("outgoingClipId", transition.outgoingClipId)
        .Set("incomingClipId", transition.incomingClipId)
        .Set("soundId", transition.soundId)
        .Set("soundMediaId", transition.soundMediaId);
    if (transition.freeze || transition.freezePhase != 0.5)
        object.Set("freeze", transition.freeze).Set("freezePhase", transition.freezePhase);
    if (!transition.package.empty()) {
        object.Set("package", transition.package)
            .Set("packageVersion", static_cast<std::int64_t>(transition.packageVersion))
            .Set("packageSeed", transition.packageSeed);
    }
    if (!transition.params.empty()) {
        Json params{Json::Array{}};
        for (const EffectParam& param : transition.params) {
            Json written = Json::MakeObject();
            written.Set("name", vy::ToUtf8(param.name)).Set("value", CurveJson(param.value));
            params.Push(std::move(written));
        }
        object.Set("params", std::move(params));
    }
    return object;
}

bool ReadTransition(const Json& value, Project& project, Transition* transition, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a transition object.");
    Transition read;
    read.freezePhase = 0.5;
    if (!ReadDocumentId(value["id"], "transition", &read.id, error)) return false;
    if (read.id == 0 || !TransitionTypeFromKey(value["type"].AsString(""), &read.type) ||
        !detail::ReadToken(kAlignments, value["alignment"].AsString("centered"), &read.alignment)) {
        return detail::Refuse(error, kInvalidIdentity);
    }
    if ((value.Has("freeze") && !value["freeze"].IsBool()) ||
        (value.Has("freezePhase") && !value["freezePhase"].IsNumber())) {
        return detail::Refuse(error, "Transition freeze settings have invalid types.");
    }
    read.freeze = value["freeze"].AsBool(false);
    read.freezePhase = value["freezePhase"].AsDouble(0.5);
    if (!std::isfinite(read.freezePhase) || read.freezePhase < 0 || read.freezePhase > 1 ||
        (read.freeze && IsCrossfade(read.type))) {
        return detail::Refuse(error, "A frozen transition needs a video transition and a phase from 0 to 1.");
    }
    read.cutPoint = value["cutPoint"].AsInt(0);
    read.duration = value["duration"].AsInt(0);
    read.outgoingClipId = static_cast<std::uint64_t>(value["outgoingClipId"].AsInt(0));
    read.incomingClipId = static_cast<std::uint64_t>(value["incomingClipId"].AsInt(0));
    if (read.cutPoint < 0 || read.duration < 1)
        return detail::Refuse(error, "A transition contains an invalid time range.");
    read.package = value["package"].AsString("");
    if (!read.package.empty())
        read.packageVersion = static_cast<std::int32_t>(value["packageVersion"].AsInt(1));
    read.packageSeed = value["packageSeed"].AsUint(0);
    read.soundId = value["soundId"].AsString("");
    read.soundMediaId = value["soundMediaId"].AsUint(0);
    const bool smart = read.type == TransitionType::SmartTransition;
    if (smart && read.packageSeed == 0)
        read.packageSeed = MakeSmartTransitionSeed(read.package, read.id, read.cutPoint);
    read.params = TransitionParams(read.type, read.package);
    const Json& params = value["params"];
    const bool ok = smart && !FindSmartTransition(read.package) ? KeepStoredParams(params, read.params, error)
                                                                : ReadParamValues(params, read, error);
    if (!ok) return false;
    project.AdoptId(read.id);
    if (transition) *transition = std::move(read);
    return true;
}

}  // namespace kvr::project
