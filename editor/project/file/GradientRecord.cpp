#include <algorithm>
#include <array>
#include <unordered_set>

#include "editor/project/Gradient.h"
#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentValues.h"
#include "editor/project/file/ProjectFile.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::array<const char*, 5> kShapes = {"linear", "radial", "angular", "reflected", "diamond"};
constexpr std::array<const char*, 3> kRepeats = {"clamp", "repeat", "mirror"};
constexpr std::array<const char*, 3> kSpaces = {"srgb", "linear", "oklab"};
constexpr std::array<const char*, 3> kInterpolations = {"linear", "smooth", "hold"};
constexpr std::size_t kMaxStops = 16;

bool ReadStopId(const Json& object, std::uint64_t* id) {
    *id = object["id"].AsUint(0);
    return *id != 0;
}

}  // namespace

void ReadStopInterpolation(std::string_view token, GradientStopInterpolation* out) {
    detail::ReadToken(kInterpolations, token, out);
}

Json GradientJson(const Gradient& gradient) {
    Json colorStops{Json::Array{}};
    for (const GradientColorStop& stop : gradient.colorStops) {
        Json object = Json::MakeObject();
        object.Set("id", stop.id)
            .Set("offset", CurveJson(stop.offset))
            .Set("red", CurveJson(stop.red))
            .Set("green", CurveJson(stop.green))
            .Set("blue", CurveJson(stop.blue))
            .Set("midpoint", CurveJson(stop.midpoint))
            .Set("interpolation", detail::TokenAt(kInterpolations, stop.interpolation, "linear"));
        colorStops.Push(std::move(object));
    }
    Json opacityStops{Json::Array{}};
    for (const GradientOpacityStop& stop : gradient.opacityStops) {
        Json object = Json::MakeObject();
        object.Set("id", stop.id)
            .Set("offset", CurveJson(stop.offset))
            .Set("alpha", CurveJson(stop.alpha))
            .Set("midpoint", CurveJson(stop.midpoint))
            .Set("interpolation", detail::TokenAt(kInterpolations, stop.interpolation, "linear"));
        opacityStops.Push(std::move(object));
    }
    Json object = Json::MakeObject();
    object.Set("shape", detail::TokenAt(kShapes, gradient.shape, "linear"))
        .Set("repeat", detail::TokenAt(kRepeats, gradient.repeat, "clamp"))
        .Set("space", detail::TokenAt(kSpaces, gradient.space, "oklab"))
        .Set("reverse", gradient.reverse)
        .Set("dither", gradient.dither)
        .Set("angle", CurveJson(gradient.angle))
        .Set("centerX", CurveJson(gradient.centerX))
        .Set("centerY", CurveJson(gradient.centerY))
        .Set("scale", CurveJson(gradient.scale))
        .Set("aspect", CurveJson(gradient.aspect))
        .Set("colorStops", std::move(colorStops))
        .Set("opacityStops", std::move(opacityStops));
    return object;
}

bool ReadGradient(const Json& value, Gradient* gradient, std::string* error) {
    if (!gradient || !value.IsObject()) return detail::Refuse(error, "Expected a gradient object.");
    Gradient read;
    read.shape = GradientShape::Linear;
    read.repeat = GradientRepeat::Clamp;
    read.space = GradientSpace::Oklab;
    detail::ReadToken(kShapes, value["shape"].AsString(""), &read.shape);
    detail::ReadToken(kRepeats, value["repeat"].AsString(""), &read.repeat);
    detail::ReadToken(kSpaces, value["space"].AsString(""), &read.space);
    read.reverse = value["reverse"].AsBool(false);
    read.dither = value["dither"].AsBool(true);
    if (!ReadCurveMembers(value,
                          {{"angle", &read.angle},
                           {"centerX", &read.centerX},
                           {"centerY", &read.centerY},
                           {"scale", &read.scale},
                           {"aspect", &read.aspect}},
                          true, nullptr)) {
        return detail::Refuse(error, "A gradient has an invalid geometry curve.");
    }
    const Json& colorStops = value["colorStops"];
    const Json& opacityStops = value["opacityStops"];
    if (!colorStops.IsArray() || !opacityStops.IsArray())
        return detail::Refuse(error, "Gradient stops must be arrays.");
    for (const Json& element : colorStops.AsArray()) {
        GradientColorStop stop;
        if (!element.IsObject() || !ReadStopId(element, &stop.id) ||
            !ReadCurveMembers(element,
                              {{"offset", &stop.offset},
                               {"red", &stop.red},
                               {"green", &stop.green},
                               {"blue", &stop.blue},
                               {"midpoint", &stop.midpoint}},
                              true, nullptr)) {
            return detail::Refuse(error, "A gradient color stop is invalid.");
        }
        ReadStopInterpolation(element["interpolation"].AsString(""), &stop.interpolation);
        read.colorStops.push_back(std::move(stop));
    }
    for (const Json& element : opacityStops.AsArray()) {
        GradientOpacityStop stop;
        if (!element.IsObject() || !ReadStopId(element, &stop.id) ||
            !ReadCurveMembers(
                element, {{"offset", &stop.offset}, {"alpha", &stop.alpha}, {"midpoint", &stop.midpoint}},
                true, nullptr)) {
            return detail::Refuse(error, "A gradient opacity stop is invalid.");
        }
        ReadStopInterpolation(element["interpolation"].AsString(""), &stop.interpolation);
        read.opacityStops.push_back(std::move(stop));
    }
    std::unordered_set<std::uint64_t> seen;
    for (std::uint64_t id : GradientStopIds(read)) {
        if (!seen.insert(id).second) return detail::Refuse(error, "A gradient repeats a stop id.");
    }
    if (read.colorStops.size() > kMaxStops || read.opacityStops.size() > kMaxStops) {
        return detail::Refuse(error, "A gradient carries too many stops.");
    }
    *gradient = std::move(read);
    return true;
}

Json GradientToJson(const Gradient& gradient) {
    return GradientJson(gradient);
}

bool GradientFromJson(const Json& value, Gradient* out, std::string* error) {
    return ReadGradient(value, out, error);
}

}  // namespace kvr::project
