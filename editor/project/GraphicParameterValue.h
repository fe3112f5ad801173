#pragma once

#include <cstdint>
#include <string>

#include "framework/core/Curve.h"

namespace kvr::project {

struct GraphicColor {
    vy::Curve red;
    vy::Curve green;
    vy::Curve blue;
    vy::Curve alpha;
};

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
    std::uint64_t mediaId = 0;
    std::int64_t sourceIn = 0;
    std::int64_t sourceOut = 0;
};

}  // namespace kvr::project
