#pragma once

// Internal to the project document code: the value encodings every record is built from. Readers return
// false with one sentence in *error (when given) and leave their output untouched; writers cannot fail.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "editor/project/EffectType.h"
#include "editor/project/Gradient.h"
#include "editor/project/GraphicDefinition.h"
#include "editor/project/GraphicParameterValue.h"
#include "editor/project/TransitionType.h"
#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/TimeBase.h"
#include "framework/platform/Json.h"

namespace kvr::project {

namespace detail {
// The readers' refusal: the sentence goes to the optional out-parameter, and the read fails.
inline bool Refuse(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
}  // namespace detail

// A missing or non-numeric value reads as 0; negative values and values above 2^48 are refused, with
// `label` naming the record in the sentence.
bool ReadDocumentId(const vy::platform::Json& value, const char* label, std::uint64_t* id,
                    std::string* error);

vy::platform::Json CurveJson(const vy::Curve& curve);
bool ReadCurve(const vy::platform::Json& value, vy::Curve* curve, std::string* error);
// Reads members of an object into their curves in the order given and stops at the first that fails; a
// missing member fails when the curves are required and keeps its curve otherwise.
bool ReadCurveMembers(const vy::platform::Json& object,
                      std::initializer_list<std::pair<const char*, vy::Curve*>> curves, bool required,
                      std::string* error);

vy::platform::Json ColorJson(const vy::Color& color);
// Components are clamped to 0..1.
bool ReadColor(const vy::platform::Json& value, vy::Color* color, std::string* error);

// Written as stored; read reduced, with the sign on the numerator.
vy::platform::Json RationalJson(const vy::Rational& rational);
bool ReadRational(const vy::platform::Json& value, vy::Rational* rational, std::string* error);

inline const char* EffectTypeName(EffectType type) {
    return EffectTypeKey(type);
}
inline bool ReadEffectType(std::string_view key, EffectType* type) {
    return EffectTypeFromKey(key, type);
}
inline const char* TransitionTypeName(TransitionType type) {
    return TransitionTypeKey(type);
}

vy::platform::Json GradientJson(const Gradient& gradient);
bool ReadGradient(const vy::platform::Json& value, Gradient* gradient, std::string* error);
// "linear", "smooth" or "hold"; any other token leaves *out as it was.
void ReadStopInterpolation(std::string_view token, GradientStopInterpolation* out);

vy::platform::Json GraphicColorJson(const GraphicColor& color);
bool ReadGraphicColor(const vy::platform::Json& value, GraphicColor* out, std::string* message);

vy::platform::Json GraphicParameterValueJson(const GraphicParameterValue& value);
bool ReadGraphicParameterValue(const vy::platform::Json& value, GraphicParameterValue* out,
                               std::string* message);
// Sets no message; its callers do.
inline bool ReadGraphicParameterType(std::string_view token, GraphicParameterType* out) {
    return ReadGraphicToken(token, out);
}

// The object a graphic definition carries under "authoring" when the record is not empty.
vy::platform::Json GraphicAuthoringJson(const GraphicAuthoring& authoring);
// Starts from the default record, not from *out.
bool ReadGraphicAuthoring(const vy::platform::Json& value, GraphicAuthoring* out, std::string* message);

}  // namespace kvr::project
