#include "framework/core/Shortcut.h"

#include <cwchar>
#include <utility>

namespace vy {
namespace {

struct NamedKey {
    uint32_t code;
    const wchar_t* display;
    const wchar_t* names[2];
};

// Display texts and parser names; F-keys, numpad digits, digits and letters are handled by rule.
constexpr NamedKey kNamedKeys[] = {
    {8, L"Backspace", {L"backspace", nullptr}},
    {9, L"Tab", {L"tab", nullptr}},
    {13, L"Enter", {L"enter", nullptr}},
    {27, L"Esc", {L"esc", L"escape"}},
    {32, L"Space", {L"space", nullptr}},
    {33, L"Page Up", {L"pageup", nullptr}},
    {34, L"Page Down", {L"pagedown", nullptr}},
    {35, L"End", {L"end", nullptr}},
    {36, L"Home", {L"home", nullptr}},
    {37, L"Left", {L"left", nullptr}},
    {38, L"Up", {L"up", nullptr}},
    {39, L"Right", {L"right", nullptr}},
    {40, L"Down", {L"down", nullptr}},
    {46, L"Delete", {L"delete", L"del"}},
    {106, L"Numpad *", {L"numpadmultiply", L"numpad*"}},
    {107, L"Numpad Add", {L"numpadadd", nullptr}},
    {109, L"Numpad Subtract", {L"numpadsubtract", nullptr}},
    {110, L"Numpad .", {L"numpaddecimal", L"numpad."}},
    {111, L"Numpad /", {L"numpaddivide", L"numpad/"}},
    {178, L"Media Stop", {L"mediastop", nullptr}},
    {179, L"Media Play/Pause", {L"mediaplay/pause", L"mediaplaypause"}},
    {186, L";", {L";", nullptr}},
    {187, L"+", {L"plus", nullptr}},
    {188, L",", {L",", nullptr}},
    {189, L"-", {L"minus", L"-"}},
    {190, L".", {L".", nullptr}},
    {191, L"/", {L"/", nullptr}},
    {192, L"`", {L"`", nullptr}},
    {219, L"[", {L"[", nullptr}},
    {220, L"\\", {L"\\", nullptr}},
    {221, L"]", {L"]", nullptr}},
    {222, L"'", {L"'", nullptr}},
};

bool IsAsciiSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    for (size_t pos = text.find(from); pos != std::wstring::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

uint32_t ModifierBit(std::wstring_view segment) {
    if (segment == L"ctrl" || segment == L"control" || segment == L"cmd" || segment == L"command") {
        return kShortcutPrimary;
    }
    if (segment == L"shift") return kShortcutShift;
    if (segment == L"alt" || segment == L"option") return kShortcutAlt;
    return 0;
}

// The key code a segment names, or 0 when it names none.
uint32_t KeyCodeFor(std::wstring_view segment) {
    if (segment.size() == 1) {
        const wchar_t c = segment[0];
        if (c >= L'a' && c <= L'z') return static_cast<uint32_t>(c - L'a' + L'A');
        if (c >= L'0' && c <= L'9') return static_cast<uint32_t>(c);
    }
    if (segment.size() > 1 && segment[0] == L'f') {
        const std::wstring digits(segment.substr(1));
        const long number = std::wcstol(digits.c_str(), nullptr, 10);
        return (number >= 1 && number <= 24) ? static_cast<uint32_t>(111 + number) : 0;
    }
    if (segment.size() == 7 && segment.starts_with(L"numpad") && segment[6] >= L'0' && segment[6] <= L'9') {
        return static_cast<uint32_t>(96 + (segment[6] - L'0'));
    }
    for (const NamedKey& key : kNamedKeys) {
        for (const wchar_t* name : key.names) {
            if (name && segment == name) return key.code;
        }
    }
    return 0;
}

}  // namespace

std::wstring ShortcutTextForPlatform(Shortcut shortcut, ShortcutPlatform platform) {
    if (shortcut.key == 0) return {};
    const bool mac = platform == ShortcutPlatform::Mac;
    std::wstring text;
    if (shortcut.modifiers & kShortcutPrimary) text += mac ? L"Cmd+" : L"Ctrl+";
    if (shortcut.modifiers & kShortcutShift) text += L"Shift+";
    if (shortcut.modifiers & kShortcutAlt) text += mac ? L"Option+" : L"Alt+";

    const uint32_t key = shortcut.key;
    if (key >= 112 && key <= 135) return text + L"F" + std::to_wstring(key - 111);
    if (key >= 96 && key <= 105) return text + L"Numpad " + std::to_wstring(key - 96);
    for (const NamedKey& named : kNamedKeys) {
        if (named.code == key) return text + named.display;
    }
    if (key >= 32 && key <= 126) return text + static_cast<wchar_t>(key);
    return text + L"?";
}

std::wstring PresentShortcutText(std::wstring_view text, ShortcutPlatform platform) {
    std::wstring out(text);
    if (platform == ShortcutPlatform::Mac) {
        ReplaceAll(out, L"Command+", L"Cmd+");
        ReplaceAll(out, L"Control+", L"Cmd+");
        ReplaceAll(out, L"Ctrl+", L"Cmd+");
        ReplaceAll(out, L"Alt+", L"Option+");
    } else {
        ReplaceAll(out, L"Command+", L"Ctrl+");
        ReplaceAll(out, L"Cmd+", L"Ctrl+");
        ReplaceAll(out, L"Option+", L"Alt+");
    }
    return out;
}

std::wstring PresentModifierHint(std::wstring_view text, ShortcutPlatform platform) {
    const bool mac = platform == ShortcutPlatform::Mac;
    std::wstring out = PresentShortcutText(text, platform);
    ReplaceAll(out, L"{Primary}", mac ? L"Cmd" : L"Ctrl");
    ReplaceAll(out, L"{Alternate}", mac ? L"Option" : L"Alt");
    ReplaceAll(out, L"{Shift}", L"Shift");
    return out;
}

std::optional<Shortcut> ParseShortcut(std::wstring_view text) {
    std::wstring folded;
    folded.reserve(text.size());
    for (wchar_t c : text) {
        if (!IsAsciiSpace(c)) folded += AsciiLower(c);
    }
    if (folded.empty()) return Shortcut{};

    Shortcut result;
    const std::wstring_view all(folded);
    size_t pos = 0;
    while (pos < all.size()) {
        const size_t plus = all.find(L'+', pos);
        const size_t end = plus == std::wstring_view::npos ? all.size() : plus;
        std::wstring_view segment = all.substr(pos, end - pos);
        if (segment.empty()) {
            // Only a "+" that is the very last character can stand for the plus key itself.
            if (plus != all.size() - 1) return std::nullopt;
            segment = L"plus";
        }
        if (const uint32_t bit = ModifierBit(segment)) {
            result.modifiers |= bit;
        } else {
            if (result.key != 0) return std::nullopt;
            result.key = KeyCodeFor(segment);
            if (result.key == 0) return std::nullopt;
        }
        if (plus == std::wstring_view::npos) break;
        pos = plus + 1;
    }
    if (result.key == 0 || IsModifierKey(result.key)) return std::nullopt;
    return result;
}

bool IsModifierKey(uint32_t key) {
    return (key >= 16 && key <= 18) || (key >= 160 && key <= 165);
}

}  // namespace vy
