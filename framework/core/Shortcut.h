#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vy {

inline constexpr uint32_t kShortcutPrimary = 1;  // Command on macOS, Ctrl elsewhere
inline constexpr uint32_t kShortcutShift = 2;
inline constexpr uint32_t kShortcutAlt = 4;  // Option on macOS

// A key in the Windows virtual-key numbering with its modifier bits; key 0 means no shortcut.
struct Shortcut {
    uint32_t key = 0;
    uint32_t modifiers = 0;

    // Key in the low 32 bits, modifiers in the high 32 bits.
    uint64_t Packed() const { return (static_cast<uint64_t>(modifiers) << 32) | key; }
    static Shortcut FromPacked(uint64_t packed) {
        return {static_cast<uint32_t>(packed & 0xFFFFFFFFu), static_cast<uint32_t>(packed >> 32)};
    }
    bool IsEmpty() const { return key == 0; }
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

enum class ShortcutPlatform : int32_t { Other = 0, Mac = 1 };

ShortcutPlatform CurrentShortcutPlatform();

std::wstring ShortcutTextForPlatform(Shortcut shortcut, ShortcutPlatform platform);
// Rewrites the modifier names of a shortcut text written in the code with Ctrl and Alt.
std::wstring PresentShortcutText(std::wstring_view text, ShortcutPlatform platform);
// As PresentShortcutText, then fills "{Primary}", "{Alternate}" and "{Shift}".
std::wstring PresentModifierHint(std::wstring_view text, ShortcutPlatform platform);
// Empty text is valid and gives the empty shortcut; invalid text gives nothing.
std::optional<Shortcut> ParseShortcut(std::wstring_view text);
bool IsModifierKey(uint32_t key);

}  // namespace vy
