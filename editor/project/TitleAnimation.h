#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/TitleText.h"

namespace kvr::project {

// The state of the whole title layer at one time. Offsets are fractions of the frame width
// (x) and height (y), positive right and down.
struct TitleLayerFrame {
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    double scaleX = 1;  // multiplied with scale
    double scaleY = 1;  // multiplied with scale
    double rotation = 0;
    double opacity = 1;

    bool operator==(const TitleLayerFrame&) const = default;
};

const wchar_t* TitleAnimationPresetName(TitleAnimationPreset preset);
const wchar_t* TitleAnimationUnitName(TitleAnimationUnit unit);
// The project file's key of a preset; "none" for values outside the table.
const char* TitleAnimationKey(TitleAnimationPreset preset);
// A current key, or a retired key of an older document mapped onto its current preset. False, with
// *preset untouched, for any other text or a null preset.
bool TitleAnimationFromKey(std::string_view key, TitleAnimationPreset* preset);

bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset);
bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset);
bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset);
bool TitleAnimationUsesMarquee(TitleAnimationPreset preset);

// The automation tools' tokens; a value out of range answers the first slug.
const char* TitleUnitTimingSlug(TitleUnitTiming value);
const char* TitleUnitOrderSlug(TitleUnitOrder value);
const char* TitleUnitEaseSlug(TitleUnitEase value);
const char* TitleUnitPreStateSlug(TitleUnitPreState value);
const char* TitleMarqueeDirectionSlug(TitleMarqueeDirection value);
const char* TitleMarqueeCadenceSlug(TitleMarqueeCadence value);
const char* TitleMarqueeAlignmentSlug(TitleMarqueeAlignment value);

// Leaving Marquee drops its window, which the marquee stretches over the whole clip.
void ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset next, TitleAnimation& animation);

// Whitespace of unit splitting: the C library's wide space test.
bool IsTitleSpace(wchar_t c);

// The animation units of a text, contiguous and covering it; whitespace travels with the unit
// before it. Values other than character and line split as words.
std::vector<TitleUnitSpan> TitleAnimationUnitSpans(const std::wstring& text, TitleAnimationUnit unit);

// The text visible at an animation time: only Type On hides a part of it.
std::wstring EvaluateTitleAnimationText(const std::wstring& text, const TitleAnimation& animation,
                                        std::int64_t time, std::int64_t clipDuration);

// Pop, Bounce and Slide Up entrances and the marquee scroll of the whole layer.
TitleLayerFrame EvaluateTitleEntrance(const TitleAnimation& animation, std::int64_t time,
                                      std::int64_t clipDuration);

// stepPixels is the renderer's advance of one character (left, right) or one line (up, down).
TitleLayerFrame EvaluateTitleMarquee(const std::wstring& text, const TitleAnimation& animation,
                                     std::int64_t time, std::int64_t clipDuration, int frameWidth,
                                     int frameHeight, double stepPixels);

}  // namespace kvr::project
