#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/project/TitleText.h"

namespace kvr::project {

// The ready-made title layouts; other values lay out as Plain.
enum class TitlePreset : std::uint32_t {
    Plain = 0,
    LowerThird = 1,
    CenteredCard = 2,
    Subtitle = 3,
    Credits = 4
};

const wchar_t* TextAlignDisplayName(TextAlign align);
const wchar_t* TextVerticalAlignDisplayName(TextVerticalAlign align);
const wchar_t* TitlePresetName(TitlePreset preset);
const wchar_t* TitlePresetDescription(TitlePreset preset);

// Places the box and sets the font size, alignment and treatment of the preset for a frame of
// width x height pixels; fields the preset does not name stay as they were.
void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int width, int height);
TitleText MakeTitle(TitlePreset preset, int width, int height, std::wstring text);

// The first preset whose layout the title still has for this frame size.
std::optional<TitlePreset> MatchTitleLayoutPreset(const TitleText& title, int width, int height);
// The preset a title is treated as, from its treatment and alignment alone; never Plain.
TitlePreset PresetOf(const TitleText& title);

// Turns on hugging the text and widens the box to the safe margins, keeping its anchor.
void EnableTitleSizeToText(TitleText& title, int width, int height);

}  // namespace kvr::project
