#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"
#include "framework/core/Geometry.h"

namespace kvr::project {

enum class MaskShape : std::uint32_t { Rectangle = 0, Ellipse = 1, Path = 2, Brush = 3, Object = 4 };
enum class MaskCombine : std::uint32_t { Add = 0, Subtract = 1, Intersect = 2, Replace = 3, Exclude = 4 };
// The edge profile across the feather band.
enum class MaskFalloff : std::uint32_t { Smooth = 0, Linear = 1, EaseIn = 2, EaseOut = 3 };
// Where the feather band lies against the expanded edge.
enum class MaskFeatherDirection : std::uint32_t { BothSides = 0, Inside = 1, Outside = 2 };

// Stored tokens; a value outside the enumeration gives the empty text.
const char* MaskShapeKey(MaskShape shape);
const char* MaskCombineKey(MaskCombine mode);
// Whole, case-sensitive tokens; false leaves *out untouched.
bool ReadMaskShape(std::string_view text, MaskShape* out);
bool ReadMaskCombine(std::string_view text, MaskCombine* out);

// One tracked frame of a contour: an offset of its centre at a source time.
struct MaskTrackFrame {
    std::int64_t time = 0;  // source ticks
    float x = 0;            // added to the contour's centre, fractions of the frame
    float y = 0;
    float confidence = 0;              // 0 or less marks a gap where the object was lost
    std::vector<std::uint8_t> scores;  // empty, or a replacement score image
};

struct MaskPoint {
    std::uint64_t id = 0;  // unique within the clip
    vy::Curve x;
    vy::Curve y;
    vy::Curve inX;
    vy::Curve inY;
    vy::Curve outX;
    vy::Curve outY;
};

struct MaskContour {
    std::uint64_t id = 0;  // unique within the clip
    MaskShape shape = MaskShape::Rectangle;
    MaskCombine combine = MaskCombine::Add;  // with the contours before it
    bool enabled = true;
    vy::Curve x;
    vy::Curve y;
    vy::Curve width;
    vy::Curve height;
    vy::Curve rotation;
    vy::Curve brushSize;
    vy::Curve opacity;
    vy::Curve blur;
    std::map<std::wstring, vy::Curve> optionCurves;
    std::vector<MaskPoint> points;
    std::int32_t scoreWidth = 0;
    std::int32_t scoreHeight = 0;
    std::vector<std::uint8_t> scores;  // scoreWidth x scoreHeight, row by row
    std::int64_t analyzedSourceTime = 0;
    std::string model;  // segmentation model that produced the scores
    std::int64_t trackingStart = 0;
    std::int64_t trackingEnd = 0;
    // Shared between copies and never changed in place: replace the pointer instead.
    std::shared_ptr<const std::vector<MaskTrackFrame>> trackingFrames;
    std::uint64_t trackFingerprint = 0;  // of the frames as loaded; cleared with them
    std::uint64_t unsavedValue = 0;      // run-time only; the project file neither writes nor reads it
    std::uint64_t identityHigh = 0;      // media file the scores and tracking were computed on
    std::uint64_t identityLow = 0;
};

struct Mask {
    static constexpr std::size_t kMaxMasksPerClip = 32;

    std::uint64_t id = 0;  // unique within the clip
    std::wstring name;
    bool enabled = true;
    bool antialias = false;
    bool invert = false;
    MaskFalloff falloff = MaskFalloff::Smooth;
    MaskFeatherDirection direction = MaskFeatherDirection::BothSides;
    vy::Curve feather;
    vy::Curve expand;
    vy::Curve opacity;
    vy::Curve threshold;
    std::map<std::wstring, vy::Curve> optionCurves;
    std::vector<MaskContour> contours;  // combined in order
};

// Every curve of the mask, its contours and their points, in a fixed order.
void VisitMaskCurves(Mask& mask, const std::function<void(vy::Curve&)>& visitor);

// A mask with one contour of that shape, at its defaults.
Mask MakeMask(MaskShape shape, std::uint64_t maskId, std::uint64_t contourId);
// A contour from a drag in normalised frame coordinates: a rectangle or ellipse spanned by the first and
// last points, or a path through all of them. None for other shapes or unusable points.
std::optional<MaskContour> MakeSelectionContour(MaskShape shape, std::span<const vy::Point> points);
// Appends with fresh ids, never reusing one; replace drops the contours before it. The mask is unchanged
// when it answers false.
bool AppendMaskContour(Mask& mask, MaskContour contour, MaskCombine combine, std::string* error);

// Finite, within a million, at most 65,536 keys; handle times are not bounded. The number is not used.
bool FiniteCurve(const vy::Curve& curve, double unused);
// Every limit a loader, an edit and the rasterizer rely on.
bool ValidateMask(const Mask& mask, std::string* error);

// Makes tracked contours static for one source time. On failure contours before the bad one stay resolved,
// so callers work on a copy.
bool ResolveMaskTracking(Mask& mask, std::int64_t sourceTime, std::string* error);
// A contour tracked on another source than the one identified (both non-zero) loses its tracking instead.
bool ResolveMaskTracking(Mask& mask, std::int64_t sourceTime, std::uint64_t identityHigh,
                         std::uint64_t identityLow, std::string* error);
std::uint64_t MaskTrackFingerprint(const std::vector<MaskTrackFrame>& frames);
// Bytes held, counted from capacities.
std::int64_t MaskMemoryCost(const Mask& mask);
// Copies the animation of the mask and of contours with the same id; identities, flags, shapes, scores and
// tracking of the target stay.
void PreserveMaskAnimation(Mask& target, const Mask& source);

// The curve a path such as "Feather", "Contour 7/Rotation" or "Contour 7/Point 9/Out X" names, or null.
vy::Curve* ResolveMaskCurve(Mask& mask, std::wstring_view path);
const vy::Curve* ResolveMaskCurve(const Mask& mask, std::wstring_view path);
// The value of an option ("Falloff", "Contour 7/Combine") or of any curve path at a time; -1 for other names.
double MaskOptionValue(const Mask& mask, std::wstring_view name, std::int64_t time);
// Makes sure the option has an option curve, starting at its current value; false for a name that is no
// option.
bool EnableMaskOptionAnimation(Mask& mask, std::wstring_view name);
void EnableAllMaskOptionAnimation(Mask& mask);

}  // namespace kvr::project
