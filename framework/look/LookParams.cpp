#include "framework/look/LookParams.h"

#include <algorithm>
#include <iterator>

namespace vy::look {
namespace {

constexpr unsigned kPercent = 1;
constexpr unsigned kAngle = 2;
constexpr unsigned kToggle = 4;
constexpr unsigned kHue = 8;

struct Row {
    const wchar_t* key;
    std::int32_t section;
    std::int32_t slot;
    double defaultValue;
    double minimum;
    double maximum;
    double dragStep;
    unsigned marks;

    constexpr operator LookParamDef() const {
        return {key,
                section,
                slot,
                defaultValue,
                minimum,
                maximum,
                dragStep,
                (marks & kPercent) != 0,
                (marks & kAngle) != 0,
                (marks & kToggle) != 0,
                (marks & kHue) != 0};
    }
};

// From row 88 on the slot no longer equals the row; slots 88 to 90 and 92 to 95 belong to nobody here.
constexpr Row kRows[kLookParamCount] = {
    {L"Basic", 0, 0, 1, 0, 1, 0.01, kToggle},                         // 0
    {L"Exposure", 0, 1, 0, -5, 5, 0.01, 0},                           // 1
    {L"Temperature", 0, 2, 0, -100, 100, 0.3, 0},                     // 2
    {L"Tint", 0, 3, 0, -100, 100, 0.3, 0},                            // 3
    {L"Saturation", 0, 4, 100, 0, 300, 0.4, kPercent},                // 4
    {L"Vibrance", 0, 5, 0, -100, 100, 0.3, 0},                        // 5
    {L"Tone", 1, 6, 1, 0, 1, 0.01, kToggle},                          // 6
    {L"Contrast", 1, 7, 0, -100, 100, 0.3, 0},                        // 7
    {L"Pivot", 1, 8, 43.5, 5, 95, 0.2, kPercent},                     // 8
    {L"Fade", 1, 9, 0, 0, 100, 0.3, kPercent},                        // 9
    {L"Shadows", 1, 10, 0, -100, 100, 0.3, 0},                        // 10
    {L"Highlights", 1, 11, 0, -100, 100, 0.3, 0},                     // 11
    {L"Shoulder Start", 1, 12, 45, 10, 100, 0.3, kPercent},           // 12
    {L"Shoulder", 1, 13, 0, 0, 100, 0.3, kPercent},                   // 13
    {L"Wheels", 2, 14, 1, 0, 1, 0.01, kToggle},                       // 14
    {L"Shadow Hue", 2, 15, 210, 0, 360, 0.5, kAngle},                 // 15
    {L"Shadow Strength", 2, 16, 0, 0, 100, 0.3, kPercent},            // 16
    {L"Shadow Luma", 2, 17, 0, -100, 100, 0.3, 0},                    // 17
    {L"Midtone Hue", 2, 18, 210, 0, 360, 0.5, kAngle},                // 18
    {L"Midtone Strength", 2, 19, 0, 0, 100, 0.3, kPercent},           // 19
    {L"Midtone Luma", 2, 20, 0, -100, 100, 0.3, 0},                   // 20
    {L"Highlight Hue", 2, 21, 40, 0, 360, 0.5, kAngle},               // 21
    {L"Highlight Strength", 2, 22, 0, 0, 100, 0.3, kPercent},         // 22
    {L"Highlight Luma", 2, 23, 0, -100, 100, 0.3, 0},                 // 23
    {L"Color", 3, 24, 1, 0, 1, 0.01, kToggle},                        // 24
    {L"Hue Shift", 3, 25, 0, -180, 180, 0.4, kAngle},                 // 25
    {L"Skin Protect", 3, 26, 0, 0, 100, 0.3, kPercent},               // 26
    {L"Split Shadow Hue", 3, 27, 210, 0, 360, 0.5, kAngle | kHue},    // 27
    {L"Split Shadow", 3, 28, 0, 0, 100, 0.3, kPercent},               // 28
    {L"Split Highlight Hue", 3, 29, 45, 0, 360, 0.5, kAngle | kHue},  // 29
    {L"Split Highlight", 3, 30, 0, 0, 100, 0.3, kPercent},            // 30
    {L"Split Balance", 3, 31, 0, -100, 100, 0.3, 0},                  // 31
    {L"Gradient", 4, 32, 1, 0, 1, 0.01, kToggle},                     // 32
    {L"Gradient Top Hue", 4, 33, 210, 0, 360, 0.5, kAngle | kHue},    // 33
    {L"Gradient Top", 4, 34, 0, 0, 100, 0.3, kPercent},               // 34
    {L"Gradient Bottom Hue", 4, 35, 30, 0, 360, 0.5, kAngle | kHue},  // 35
    {L"Gradient Bottom", 4, 36, 0, 0, 100, 0.3, kPercent},            // 36
    {L"Gradient Center", 4, 37, 0, -100, 100, 0.3, 0},                // 37
    {L"Gradient Softness", 4, 38, 50, 0, 100, 0.3, kPercent},         // 38
    {L"Mono", 5, 39, 1, 0, 1, 0.01, kToggle},                         // 39
    {L"Monochrome", 5, 40, 0, 0, 100, 0.3, kPercent},                 // 40
    {L"Red Weight", 5, 41, 30, 0, 200, 0.3, kPercent},                // 41
    {L"Green Weight", 5, 42, 59, 0, 200, 0.3, kPercent},              // 42
    {L"Blue Weight", 5, 43, 11, 0, 200, 0.3, kPercent},               // 43
    {L"Film", 6, 44, 1, 0, 1, 0.01, kToggle},                         // 44
    {L"Film Curve", 6, 45, 0, 0, 100, 0.3, kPercent},                 // 45
    {L"Cross Process", 6, 46, 0, 0, 100, 0.3, kPercent},              // 46
    {L"Bleach Bypass", 6, 47, 0, 0, 100, 0.3, kPercent},              // 47
    {L"Lens", 7, 48, 1, 0, 1, 0.01, kToggle},                         // 48
    {L"Aberration Red", 7, 49, 0, -100, 100, 0.3, 0},                 // 49
    {L"Aberration Blue", 7, 50, 0, -100, 100, 0.3, 0},                // 50
    {L"Diffusion", 7, 51, 0, 0, 100, 0.3, kPercent},                  // 51
    {L"Diffusion Size", 7, 52, 50, 0, 100, 0.3, kPercent},            // 52
    {L"Diffusion Threshold", 7, 53, 0, 0, 100, 0.3, kPercent},        // 53
    {L"Clarity", 7, 54, 0, -100, 100, 0.3, 0},                        // 54
    {L"Halation", 9, 55, 1, 0, 1, 0.01, kToggle},                     // 55
    {L"Halation Amount", 9, 56, 0, 0, 100, 0.3, kPercent},            // 56
    {L"Halation Size", 9, 57, 50, 0, 100, 0.3, kPercent},             // 57
    {L"Halation Threshold", 9, 58, 70, 0, 100, 0.3, kPercent},        // 58
    {L"Vignette", 11, 59, 1, 0, 1, 0.01, kToggle},                    // 59
    {L"Vignette Amount", 11, 60, 0, -100, 100, 0.3, 0},               // 60
    {L"Vignette Size", 11, 61, 60, 0, 100, 0.3, kPercent},            // 61
    {L"Vignette Softness", 11, 62, 50, 0, 100, 0.3, kPercent},        // 62
    {L"Vignette Roundness", 11, 63, 0, -100, 100, 0.3, 0},            // 63
    {L"Vignette Highlights", 11, 64, 0, 0, 100, 0.3, kPercent},       // 64
    {L"Grain", 12, 65, 1, 0, 1, 0.01, kToggle},                       // 65
    {L"Grain Amount", 12, 66, 0, 0, 100, 0.3, kPercent},              // 66
    {L"Grain Size", 12, 67, 50, 0, 100, 0.3, kPercent},               // 67
    {L"Grain Shadows", 12, 68, 60, 0, 100, 0.3, kPercent},            // 68
    {L"Grain Midtones", 12, 69, 100, 0, 100, 0.3, kPercent},          // 69
    {L"Grain Highlights", 12, 70, 40, 0, 100, 0.3, kPercent},         // 70
    {L"Grain Chroma", 12, 71, 20, 0, 100, 0.3, kPercent},             // 71
    {L"Age", 13, 72, 1, 0, 1, 0.01, kToggle},                         // 72
    {L"Flicker", 13, 73, 0, 0, 100, 0.3, kPercent},                   // 73
    {L"Gate Weave", 13, 74, 0, 0, 100, 0.3, kPercent},                // 74
    {L"Intensity", 15, 75, 100, 0, 100, 0.4, kPercent},               // 75
    {L"Creative", 14, 76, 1, 0, 1, 0.01, kToggle},                    // 76
    {L"Pixel Size", 14, 77, 0, 0, 128, 0.25, 0},                      // 77
    {L"Posterize", 14, 78, 0, 0, 100, 0.3, kPercent},                 // 78
    {L"Dither", 14, 79, 0, 0, 100, 0.3, kPercent},                    // 79
    {L"Halftone", 14, 80, 0, 0, 100, 0.3, kPercent},                  // 80
    {L"Ink", 14, 81, 0, 0, 100, 0.3, kPercent},                       // 81
    {L"Scan Lines", 14, 82, 0, 0, 100, 0.3, kPercent},                // 82
    {L"Solarize", 14, 83, 0, 0, 100, 0.3, kPercent},                  // 83
    {L"Thermal", 14, 84, 0, 0, 100, 0.3, kPercent},                   // 84
    {L"Palette Hue", 14, 85, 0, 0, 360, 0.5, kAngle | kHue},          // 85
    {L"Palette Spread", 14, 86, 50, 0, 100, 0.3, kPercent},           // 86
    {L"Plastic", 14, 87, 0, 0, 100, 0.3, kPercent},                   // 87
    {L"Soften", 7, 96, 0, 0, 100, 0.3, kPercent},                     // 88
    {L"Soften Radius", 7, 97, 50, 0, 100, 0.3, kPercent},             // 89
    {L"Soften Detail", 7, 98, 45, 0, 100, 0.3, kPercent},             // 90
    {L"Soften Skin", 7, 99, 70, 0, 100, 0.3, kPercent},               // 91
    {L"Squeeze", 7, 100, 0, -100, 100, 0.3, kPercent},                // 92
    {L"Distortion", 7, 101, 0, -100, 100, 0.3, kPercent},             // 93
    {L"Dust", 13, 102, 0, 0, 100, 0.3, kPercent},                     // 94
    {L"Scratches", 13, 103, 0, 0, 100, 0.3, kPercent},                // 95
    {L"Age Seed", 13, 104, 0, 0, 999, 1, 0},                          // 96
    {L"Bloom", 9, 105, 0, 0, 100, 0.3, kPercent},                     // 97
    {L"Bloom Size", 9, 106, 55, 0, 100, 0.3, kPercent},               // 98
    {L"Bloom Threshold", 9, 107, 32, 0, 100, 0.3, kPercent},          // 99
    {L"Bloom Tint", 9, 108, 40, 0, 360, 0.5, kAngle | kHue},          // 100
    {L"Bloom Color", 9, 109, 0, 0, 100, 0.3, kPercent},               // 101
    {L"Streaks", 10, 110, 1, 0, 1, 0.01, kToggle},                    // 102
    {L"Streak Amount", 10, 111, 0, 0, 100, 0.3, kPercent},            // 103
    {L"Streak Length", 10, 112, 45, 0, 100, 0.3, kPercent},           // 104
    {L"Streak Angle", 10, 113, 0, -180, 180, 0.4, kAngle},            // 105
    {L"Streak Threshold", 10, 114, 62, 0, 100, 0.3, kPercent},        // 106
    {L"Streak Tint", 10, 115, 205, 0, 360, 0.5, kAngle | kHue},       // 107
    {L"Streak Arms", 10, 116, 1, 1, 4, 0.02, 0},                      // 108
    {L"Focus", 8, 117, 1, 0, 1, 0.01, kToggle},                       // 109
    {L"Focus Amount", 8, 118, 0, 0, 100, 0.3, kPercent},              // 110
    {L"Focus Position", 8, 119, 50, 0, 100, 0.3, kPercent},           // 111
    {L"Focus Width", 8, 120, 35, 0, 100, 0.3, kPercent},              // 112
    {L"Focus Angle", 8, 121, 0, -180, 180, 0.4, kAngle},              // 113
    {L"Isolate Hue", 3, 122, 0, 0, 360, 0.5, kAngle | kHue},          // 114
    {L"Isolate Range", 3, 123, 0, 0, 100, 0.3, kPercent},             // 115
    {L"Print Grain", 12, 91, 0, 0, 100, 0.3, kPercent},               // 116
    {L"Print Contrast", 6, 124, 0, -100, 100, 0.3, 0},                // 117
    {L"Color Density", 6, 125, 0, -100, 100, 0.3, 0},                 // 118
    {L"Print Tone", 6, 126, 0, -100, 100, 0.3, 0},                    // 119
    {L"Soften Falloff", 7, 127, 0, 0, 100, 0.3, kPercent},            // 120
};

template <typename Values>
LookPayload Resolve(const Values& values) {
    LookPayload payload = LookPayload::Defaults();
    for (const auto& value : values) {
        const LookParamDef* row = FindLookParam(value.key);
        if (!row || static_cast<std::uint32_t>(row->slot) > 127) continue;
        payload[static_cast<std::size_t>(row->slot)] =
            static_cast<float>(std::clamp(value.value, row->minimum, row->maximum));
    }
    return payload;
}

}  // namespace

constinit const std::array<LookParamDef, kLookParamCount> kLookParams = [] {
    std::array<LookParamDef, kLookParamCount> rows{};
    std::copy(std::begin(kRows), std::end(kRows), rows.begin());
    return rows;
}();

const LookSectionDef kLookSections[kLookSectionCount] = {
    {L"Basic", 0},         {L"Tone", 6},
    {L"Color Wheels", 14}, {L"Color", 24},
    {L"Gradient", 32},     {L"Black and White", 39},
    {L"Film", 44},         {L"Lens", 48},
    {L"Focus", 109},       {L"Halation and Bloom", 55},
    {L"Streaks", 102},     {L"Vignette", 59},
    {L"Grain", 65},        {L"Age", 72},
    {L"Creative", 76},     {L"Output", -1},
};

LookPayload LookPayload::Defaults() {
    LookPayload payload;
    for (const LookParamDef& row : kLookParams) {
        if (static_cast<std::uint32_t>(row.slot) <= 127)
            payload[static_cast<std::size_t>(row.slot)] = static_cast<float>(row.defaultValue);
    }
    return payload;
}

const LookParamDef* FindLookParam(std::wstring_view key) {
    if (key.empty()) return nullptr;
    for (const LookParamDef& row : kLookParams) {
        if (key == row.key) return &row;
    }
    return nullptr;
}

LookDocument LookDocumentFromPreset(const LookPreset& preset) {
    LookDocument document;
    document.name = preset.name ? preset.name : L"";
    for (const LookPresetValue& value : preset.values) document.settings.push_back({value.key, value.value});
    return document;
}

LookPayload ResolveLookDocument(const LookDocument& document) {
    if (document.enabled != 1) return LookPayload::Defaults();
    return Resolve(document.settings);
}

LookPayload ResolveLookPreset(const LookPreset& preset) {
    return Resolve(preset.values);
}

bool LookDocumentIsIdentity(const LookDocument& document) {
    if (document.enabled != 1) return true;
    for (const LookSetting& setting : document.settings) {
        const LookParamDef* row = FindLookParam(setting.key);
        if (row && setting.value != row->defaultValue) return false;
    }
    return true;
}

}  // namespace vy::look
