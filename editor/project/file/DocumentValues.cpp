#include "editor/project/file/DocumentValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::uint64_t kLargestId = std::uint64_t{1} << 48;
// Doubles at or past this are beyond every unsigned integer, which the tolerant accessor reads as 0.
constexpr double kTwoTo64 = 18446744073709551616.0;

const char* InterpolationToken(vy::Interpolation interpolation) {
    switch (interpolation) {
        case vy::Interpolation::Hold:
            return "hold";
        case vy::Interpolation::Bezier:
            return "bezier";
        default:
            return "linear";
    }
}

bool ReadInterpolation(std::string_view token, vy::Interpolation* out) {
    if (token == "linear") {
        *out = vy::Interpolation::Linear;
    } else if (token == "bezier") {
        *out = vy::Interpolation::Bezier;
    } else if (token == "hold") {
        *out = vy::Interpolation::Hold;
    } else {
        return false;
    }
    return true;
}

std::uint64_t Magnitude(std::int64_t value) {
    // Through unsigned arithmetic, so that -2^63 has a magnitude too.
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
}

}  // namespace

bool ReadDocumentId(const Json& value, const char* label, std::uint64_t* id, std::string* error) {
    if (value.AsInt(0) < 0)
        return detail::Refuse(error, std::string("A ") + label + " has a negative id, which is not an id.");
    const std::uint64_t read = value.AsUint(0);
    if (read > kLargestId || (value.IsDouble() && value.AsDouble(0) >= kTwoTo64)) {
        return detail::Refuse(error,
                              std::string("A ") + label + " has an id outside the range a project can hold.");
    }
    if (id) *id = read;
    return true;
}

Json CurveJson(const vy::Curve& curve) {
    Json keys{Json::Array{}};
    for (const vy::Keyframe& key : curve.keys) {
        Json object = Json::MakeObject();
        object.Set("time", key.time)
            .Set("value", key.value)
            .Set("interpolation", InterpolationToken(key.interpolation))
            .Set("outHandleX", key.outHandleX)
            .Set("outHandleY", key.outHandleY)
            .Set("inHandleX", key.inHandleX)
            .Set("inHandleY", key.inHandleY);
        keys.Push(std::move(object));
    }
    Json object = Json::MakeObject();
    object.Set("constant", curve.constant).Set("keys", std::move(keys));
    return object;
}

bool ReadCurve(const Json& value, vy::Curve* curve, std::string* error) {
    if (!curve || !value.IsObject()) return detail::Refuse(error, "Expected a curve object.");
    vy::Curve read;
    read.constant = value["constant"].AsDouble(0);
    if (!std::isfinite(read.constant)) return detail::Refuse(error, "A curve constant is not finite.");
    const Json& keys = value["keys"];
    if (!keys.IsNull() && !keys.IsArray()) return detail::Refuse(error, "Curve keys must be an array.");
    for (const Json& element : keys.AsArray()) {
        if (!element.IsObject()) return detail::Refuse(error, "A curve key is not an object.");
        vy::Keyframe key;
        key.time = element["time"].AsInt(0);
        key.value = element["value"].AsDouble(0);
        if (!ReadInterpolation(element["interpolation"].AsString("linear"), &key.interpolation)) {
            return detail::Refuse(error, "A curve key has an unknown interpolation.");
        }
        key.outHandleX = element["outHandleX"].AsDouble(0.33);
        key.outHandleY = element["outHandleY"].AsDouble(0);
        key.inHandleX = element["inHandleX"].AsDouble(0.33);
        key.inHandleY = element["inHandleY"].AsDouble(0);
        for (double number : {key.value, key.outHandleX, key.outHandleY, key.inHandleX, key.inHandleY}) {
            if (!std::isfinite(number))
                return detail::Refuse(error, "A curve key contains a non-finite value.");
        }
        read.SetKey(key);
    }
    *curve = std::move(read);
    return true;
}

bool ReadCurveMembers(const Json& object, std::initializer_list<std::pair<const char*, vy::Curve*>> curves,
                      bool required, std::string* error) {
    for (const auto& [key, curve] : curves) {
        if ((required || object.Has(key)) && !ReadCurve(object[key], curve, error)) return false;
    }
    return true;
}

Json ColorJson(const vy::Color& color) {
    Json object = Json::MakeObject();
    object.Set("r", color.r).Set("g", color.g).Set("b", color.b).Set("a", color.a);
    return object;
}

bool ReadColor(const Json& value, vy::Color* color, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a color object.");
    const double components[4] = {value["r"].AsDouble(0), value["g"].AsDouble(0), value["b"].AsDouble(0),
                                  value["a"].AsDouble(1)};
    for (double component : components) {
        if (!std::isfinite(component))
            return detail::Refuse(error, "A color contains a non-finite component.");
    }
    if (!color) return true;
    const auto clamped = [](double component) { return static_cast<float>(std::clamp(component, 0.0, 1.0)); };
    *color = vy::Color{clamped(components[0]), clamped(components[1]), clamped(components[2]),
                       clamped(components[3])};
    return true;
}

Json RationalJson(const vy::Rational& rational) {
    Json object = Json::MakeObject();
    object.Set("num", rational.num).Set("den", rational.den);
    return object;
}

bool ReadRational(const Json& value, vy::Rational* rational, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a rational object.");
    const std::int64_t num = value["num"].AsInt(0);
    const std::int64_t den = value["den"].AsInt(1);
    if (den == 0) return detail::Refuse(error, "A rational denominator is zero.");
    const std::uint64_t numMagnitude = Magnitude(num);
    const std::uint64_t denMagnitude = Magnitude(den);
    const std::uint64_t g = std::gcd(numMagnitude, denMagnitude);  // |den| when num is 0
    const std::uint64_t reducedNum = numMagnitude / g;
    const std::uint64_t reducedDen = denMagnitude / g;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (reducedNum > kLargest || reducedDen > kLargest) {
        return detail::Refuse(error, "A rational is outside the range a project can hold.");
    }
    const bool negative = (num < 0) != (den < 0) && reducedNum != 0;
    if (rational) {
        rational->num =
            negative ? -static_cast<std::int64_t>(reducedNum) : static_cast<std::int64_t>(reducedNum);
        rational->den = static_cast<std::int64_t>(reducedDen);
    }
    return true;
}

}  // namespace kvr::project
