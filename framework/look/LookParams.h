#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vy::look {

// A look as the renderers read it: slot s of 128 floats. On the GPU it is one 512-byte constant block,
// slot s being component s mod 4 of vector s div 4.
struct LookPayload {
    std::array<float, 128> slots{};

    // Every slot 0, then each row's default in its slot.
    static LookPayload Defaults();
    float& operator[](std::size_t slot) { return slots[slot]; }
    float operator[](std::size_t slot) const { return slots[slot]; }
    bool operator==(const LookPayload&) const = default;
};

// Slots the renderer's caller writes per frame, outside the table.
inline constexpr int kLookGrainSeedSlot = 88;
inline constexpr int kLookTemporalPhaseSlot = 89;
inline constexpr int kLookPyramidSlot = 90;

// One parameter of a look: its key is the stored effect-parameter name, the preset and document key and the
// English label at once. Apart from the section switches (default 1, on above 0.5) every default changes
// nothing.
struct LookParamDef {
    const wchar_t* key;
    std::int32_t section;  // index into kLookSections
    std::int32_t slot;     // payload index; above 127 (as unsigned) it is never written
    double defaultValue;
    double minimum;
    double maximum;
    double dragStep;
    bool isPercent;
    bool isAngle;
    bool isToggle;  // the section's on/off switch
    bool isHue;     // picked on a colour strip
};

struct LookSectionDef {
    const wchar_t* title;
    std::int32_t toggleRow;  // the switch's row of kLookParams, -1 for none
};

inline constexpr std::size_t kLookParamCount = 121;
inline constexpr std::size_t kLookSectionCount = 16;
extern const std::array<LookParamDef, kLookParamCount> kLookParams;
// In the order the interface lists the groups.
extern const LookSectionDef kLookSections[kLookSectionCount];

struct LookPresetValue {
    const wchar_t* key;
    double value;
};

struct LookPreset {
    const wchar_t* name;
    const wchar_t* category;
    const wchar_t* description;
    std::vector<LookPresetValue> values;  // in authored order
};

struct LookSetting {
    std::wstring key;
    double value = 0;
};

struct LookDocument {
    std::wstring name;
    std::uint8_t enabled = 1;           // anything but 1 resolves to the defaults and counts as identity
    std::vector<LookSetting> settings;  // keys outside the table are kept and ignored
};

// Exact, whole-key match, first row wins; the empty key matches nothing.
const LookParamDef* FindLookParam(std::wstring_view key);
LookDocument LookDocumentFromPreset(const LookPreset& preset);
// Defaults, then each known setting clamped to its row's range, later ones overwriting earlier ones.
LookPayload ResolveLookDocument(const LookDocument& document);
LookPayload ResolveLookPreset(const LookPreset& preset);
// No known setting differs from its row's default (compared unclamped).
bool LookDocumentIsIdentity(const LookDocument& document);

}  // namespace vy::look
