#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/TitleText.h"

namespace kvr::project {

// The time windows of a title's units, one per unit in text order.
struct TitleUnitSchedule {
    std::vector<TitleUnitInterval> intervals;

    // Both 0 for an empty schedule; LastEnd is never below 0.
    std::int64_t FirstBegin() const;
    std::int64_t LastEnd() const;

    bool operator==(const TitleUnitSchedule&) const = default;
};

// The state of one unit at one time. Offsets are fractions of the frame height on both axes.
struct TitleUnitFrame {
    double offsetX = 0;
    double offsetY = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double skewX = 0;
    double skewY = 0;
    double opacity = 1;
    double colorMix = 0;
    vy::Color color{1, 1, 1, 1};

    bool operator==(const TitleUnitFrame&) const = default;
};

// Each unit's position in the starting order.
std::vector<std::size_t> TitleUnitOrderSlots(TitleUnitOrder order, std::size_t count, std::uint32_t seed);

TitleUnitSchedule MakeStaggerSchedule(std::size_t count, const UnitMotion& motion, TitleUnitInterval window);
TitleUnitSchedule MakeMarksSchedule(std::size_t count, const UnitMotion& motion,
                                    const std::vector<std::int64_t>& marks, TitleUnitInterval window);
TitleUnitSchedule BuildTitleUnitSchedule(const TitleAnimation& animation, std::size_t count,
                                         std::int64_t clipDuration);

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation);

// Empty when nothing changes at that time: the text is then drawn as laid out.
std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(const std::wstring& text, TitleAnimationUnit unit,
                                                    const TitleUnitSchedule& schedule,
                                                    const UnitMotion& motion, std::int64_t time);
std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(const std::wstring& text, const TitleAnimation& animation,
                                                    std::int64_t time, std::int64_t clipDuration);

// Adds offsets, rotation and skews, multiplies scales and opacity, and lays the tint over.
void ComposeUnitFrame(TitleUnitFrame* into, const TitleUnitFrame& over);

// Case-insensitive for Latin, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
bool TitleWordsEqual(std::wstring_view a, std::wstring_view b);

// A built-in unit preset's frame at an eased progress; presets without unit motion only fade in.
TitleUnitFrame PresetUnitFrame(TitleAnimationPreset preset, double progress, std::size_t index);

namespace detail {

double EaseUnitProgress(std::uint32_t ease, double progress);
// The preset's frame, or the custom frame of a motion whose preset is none.
TitleUnitFrame UnitMotionFrame(const UnitMotion& motion, double easedProgress, std::size_t index);

}  // namespace detail

}  // namespace kvr::project
