#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"

namespace kvr::project {

// Each channel meant to lie in 0..1; a default colour is opaque white.
struct GraphicColor {
    vy::Curve red{1, {}};
    vy::Curve green{1, {}};
    vy::Curve blue{1, {}};
    vy::Curve alpha{1, {}};

    // Each channel clamped to 0..1.
    vy::Color Evaluate(std::int64_t time) const;
    // Every channel a valid curve: finite values and handles, strictly increasing key times.
    bool IsFinite() const;

    bool operator==(const GraphicColor&) const = default;
};

// A valid curve in the sense every graphic check uses.
bool GraphicCurveIsFinite(const vy::Curve& curve);

enum class GraphicParameterType : std::uint32_t {
    Text = 0,
    Number = 1,
    Color = 2,
    Toggle = 3,
    Choice = 4,
    Point = 5,
    Sound = 6,
    Media = 7,
};

// "value" outside the known types.
std::wstring GraphicParameterTypeLabel(GraphicParameterType type);
// The stored token; empty outside the known types.
const char* GraphicToken(GraphicParameterType type);
bool ReadGraphicToken(std::string_view token, GraphicParameterType* out);

// The most negative tick count marks a source point that is not set; 0 is a real point.
inline constexpr std::int64_t kUnsetSourcePoint = std::numeric_limits<std::int64_t>::min();

// What fills a media slot.
struct MediaFill {
    std::uint64_t mediaId = 0;  // 0 = no media
    std::int64_t sourceIn = kUnsetSourcePoint;
    std::int64_t sourceOut = kUnsetSourcePoint;

    bool operator==(const MediaFill&) const = default;
};

// The value a graphic clip gives one user parameter of its definition; only the members of its
// type are meaningful.
struct GraphicParameterValue {
    GraphicParameterType type = GraphicParameterType::Text;
    std::wstring text;
    vy::Curve number;
    GraphicColor color;
    bool toggle = false;
    std::int32_t choice = 0;  // option index
    vy::Curve x;
    vy::Curve y;
    std::string sound;  // sound id
    MediaFill media;

    bool operator==(const GraphicParameterValue&) const = default;
};

}  // namespace kvr::project
