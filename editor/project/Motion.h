#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/SourceFraming.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

enum class ScaleMode : std::uint32_t { None = 0, Stretch = 1, AspectFit = 2, AspectFill = 3 };
enum class ScaleFilter : std::uint32_t { Auto = 0, Smooth = 1, Sharp = 2 };
enum class SpatialInterpolation : std::uint32_t {
    Linear = 0,
    Bezier = 1,
    AutoBezier = 2,
    ContinuousBezier = 3
};
enum class UvWrap : std::uint32_t { Repeat = 0, Mirror = 1, Edge = 2, Transparent = 3 };

// Display names; values outside the enumeration read "Repeat", and unknown names give Repeat.
const char* UvWrapName(UvWrap wrap);
UvWrap UvWrapFromName(std::wstring_view name);

// Spatial path data of one position key; tangents are finite.
struct SpatialPositionKey {
    std::int64_t time = 0;  // time of the position key it belongs to
    SpatialInterpolation interpolation = SpatialInterpolation::Linear;
    double outTangentX = 0;
    double outTangentY = 0;
    double inTangentX = 0;
    double inTangentY = 0;
};

// The position keys around a time, of positionX and positionY together.
struct PositionKeyNeighbors {
    bool atKey = false;
    std::optional<std::int64_t> previous;  // the last key time before
    std::optional<std::int64_t> next;      // the first key time after
};

// Handles in effect at a key, in frame pixels relative to its point.
struct SpatialTangents {
    bool hasIn = false;
    double inX = 0;
    double inY = 0;
    bool hasOut = false;
    double outX = 0;
    double outY = 0;
};

// Texture transform of a clip's picture.
struct UvTransform {
    bool enabled = false;
    vy::Curve offsetU{0, {}};
    vy::Curve offsetV{0, {}};
    vy::Curve velocityU{0, {}};  // integrated over time into an extra offset
    vy::Curve velocityV{0, {}};
    vy::Curve tileU{1, {}};
    vy::Curve tileV{1, {}};
    vy::Curve rotation{0, {}};
    UvWrap wrap = UvWrap::Repeat;

    // Disabled, repeating, and every curve an unkeyed constant at its default.
    bool IsDefault() const;
};

// A texture transform at one time: offsets as fractions of the picture.
struct UvSample {
    double offsetU = 0;
    double offsetV = 0;
    double tileU = 1;
    double tileV = 1;
    double rotation = 0;  // degrees
    UvWrap wrap = UvWrap::Repeat;
};

struct UvCoordinate {
    double u = 0;
    double v = 0;
    bool outside = false;  // to be drawn transparent
};

// The area under a curve between two times, in value-seconds.
double IntegrateCurve(const vy::Curve& curve, std::int64_t from, std::int64_t to);
// Velocities add their integral since the clip's start to the offsets.
UvSample EvaluateUvTransform(const UvTransform& uv, std::int64_t time);
// Maps a texture coordinate of the picture (0..1 across) through the sample; aspect is width over height.
UvCoordinate ApplyUvTransform(const UvSample& sample, double aspect, double u, double v);

// Where the anchor ends up and the percent scale that fits the source to the frame.
struct MotionFit {
    double anchorX = 0;
    double anchorY = 0;
    double scale = 0;
};

struct Motion {
    ScaleMode scaleMode = ScaleMode::None;
    ScaleFilter scaleFilter = ScaleFilter::Auto;
    vy::Color background{0, 0, 0, 0};  // alpha 0 = none
    vy::Curve positionX{0, {}};        // anchor position in the frame, pixels
    vy::Curve positionY{0, {}};
    std::vector<SpatialPositionKey> positionSpatial;  // strictly increasing times
    double positionSpatialAspect = 1.0;               // positive and finite
    vy::Curve scale{100, {}};                         // percent; height, and width too with uniformScale
    vy::Curve scaleWidth{100, {}};                    // percent, when uniformScale is clear
    bool uniformScale = true;
    vy::Curve rotation{0, {}};  // degrees
    vy::Curve anchorX{0, {}};   // in the clip's picture, pixels
    vy::Curve anchorY{0, {}};
    UvTransform uv;

    // Puts position and anchor, without keys, at the frame centre, and returns it.
    std::pair<double, double> CenterIn(double width, double height);
    // Centres the picture and scales it to fit the frame whole; a scale of 0 when a size is below 1.
    MotionFit FitIn(double frameWidth, double frameHeight, double sourceWidth, double sourceHeight);
    // Unkeyed, centred in that frame, at 100% and unrotated; mode, filter, background and UV aside.
    bool IsDefaultFor(double width, double height) const;
    // Placement keys or a spatial path; the UV curves do not count.
    bool IsAnimated() const;

    const SpatialPositionKey* SpatialKeyAt(std::int64_t time) const;
    // Nothing away from a position key or without a spatial key there.
    SpatialTangents SpatialTangentsAt(std::int64_t time) const;
    // The keyed curves decide how far along a segment the clip is; spatial handles bend the segment.
    std::pair<double, double> EvaluatePosition(std::int64_t time) const;
    // True when the motion changed. Turning a key bezier gives its neighbours facing handles; turning it
    // linear again removes neighbour keys that hold nothing else.
    bool SetPositionSpatialInterpolation(std::int64_t time, SpatialInterpolation mode);
    // Sets the in or the out handle of a key; without split a continuous key keeps its handles opposite.
    bool SetPositionSpatialTangent(std::int64_t time, bool inSide, double x, double y, bool split);

    // Distinct key times of positionX and positionY together, ascending.
    std::vector<std::int64_t> PositionKeyTimes() const;
    // Spatial keys follow a clip edit that moves or rescales its keyframes; keys meeting at one time
    // keep the earlier.
    void ShiftPositionSpatialKeys(std::int64_t delta);
    void ScalePositionSpatialKeys(const vy::Rational& ratio);
    // After position keys were edited: a moved key takes its spatial key along, a removed one loses it.
    void ReconcilePositionSpatialKeys(std::span<const std::int64_t> previousKeyTimes);
};

PositionKeyNeighbors FindPositionKeyNeighbors(const Motion& motion, std::int64_t time);
// Handles along the line through the neighbouring points, a third of the way to each.
SpatialTangents AutoTangentsAt(const Motion& motion, std::int64_t time);

// An enabled texture transform always stretches the picture over the frame.
ScaleMode EffectiveScaleMode(const Motion& motion);
// (x, y) factors from source to frame pixels; (1, 1) for none or a size without area.
std::pair<double, double> EvaluateScaleFit(ScaleMode mode, double frameWidth, double frameHeight,
                                           double sourceWidth, double sourceHeight);
ScaleMode ScaleModeForFit(vy::FramingFit fit);
vy::FramingFit FramingFitForScaleMode(ScaleMode mode);

struct Crop {
    vy::Curve left{0, {}};
    vy::Curve top{0, {}};
    vy::Curve right{0, {}};
    vy::Curve bottom{0, {}};

    bool IsDefault() const;
};

struct AudioLevels {
    static constexpr std::size_t kMaxChannelLevels = 64;

    vy::Curve gainDb{0, {}};
    vy::Curve pan{0, {}};
    // Sparse: a channel without an entry plays at 1, and the vector never ends in 1.
    std::vector<double> channelLevels;

    // Refuses an index above 63 or a non-finite level; clamps to 0..1. True when something changed.
    bool SetChannelLevel(std::size_t index, double level);
};

}  // namespace kvr::project
