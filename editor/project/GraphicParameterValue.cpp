#include "editor/project/GraphicParameterValue.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/project/TokenTable.h"

namespace kvr::project {

namespace {

constexpr std::array<const char*, 8> kTypeTokens = {"text",   "number", "color", "toggle",
                                                    "choice", "point",  "sound", "media"};
constexpr std::array<const wchar_t*, 8> kTypeLabels = {L"text",   L"number", L"color", L"toggle",
                                                       L"choice", L"point",  L"sound", L"media"};

float Channel(const vy::Curve& curve, std::int64_t time) {
    return static_cast<float>(std::clamp(curve.Evaluate(time), 0.0, 1.0));
}

}  // namespace

bool GraphicCurveIsFinite(const vy::Curve& curve) {
    if (!std::isfinite(curve.constant)) return false;
    for (std::size_t i = 0; i < curve.keys.size(); ++i) {
        const vy::Keyframe& key = curve.keys[i];
        for (const double number :
             {key.value, key.outHandleX, key.outHandleY, key.inHandleX, key.inHandleY}) {
            if (!std::isfinite(number)) return false;
        }
        if (i > 0 && key.time <= curve.keys[i - 1].time) return false;
    }
    return true;
}

vy::Color GraphicColor::Evaluate(std::int64_t time) const {
    return vy::Color{Channel(red, time), Channel(green, time), Channel(blue, time), Channel(alpha, time)};
}

bool GraphicColor::IsFinite() const {
    return GraphicCurveIsFinite(red) && GraphicCurveIsFinite(green) && GraphicCurveIsFinite(blue) &&
           GraphicCurveIsFinite(alpha);
}

std::wstring GraphicParameterTypeLabel(GraphicParameterType type) {
    return detail::TokenAt(kTypeLabels, type, L"value");
}

const char* GraphicToken(GraphicParameterType type) {
    return detail::TokenAt(kTypeTokens, type, "");
}

bool ReadGraphicToken(std::string_view token, GraphicParameterType* out) {
    return detail::ReadToken(kTypeTokens, token, out);
}

}  // namespace kvr::project
