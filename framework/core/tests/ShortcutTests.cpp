#include "framework/core/Shortcut.h"

#include <gtest/gtest.h>

namespace {

using vy::ParseShortcut;
using vy::Shortcut;
using vy::ShortcutPlatform;

TEST(Shortcut, ParsesModifiersInAnyOrderAndSpelling) {
    struct Case {
        const wchar_t* text;
        uint32_t key;
        uint32_t modifiers;
    };
    const Case cases[] = {
        {L"Cmd+Shift+Z", 90, 3},
        {L" cmd + shift + z ", 90, 3},
        {L"SHIFT+CONTROL+Z", 90, 3},
        {L"A+Ctrl", 65, 1},
        {L"Ctrl+Ctrl+A", 65, 1},
        {L"Option+Command+K", 75, 5},
        {L"Alt+7", 55, 4},
        {L"Ctrl++", 187, 1},
        {L"+", 187, 0},
        {L"Shift+Plus", 187, 2},
        {L"F13", 124, 0},
        {L"F5x", 116, 0},
        {L"F24", 135, 0},
        {L"Numpad5", 101, 0},
        {L"Numpad Add", 107, 0},
        {L"numpad*", 106, 0},
        {L"Page Up", 33, 0},
        {L"Escape", 27, 0},
        {L"Del", 46, 0},
        {L"Media Play/Pause", 179, 0},
        {L"Ctrl+-", 189, 1},
        {L"Ctrl+Minus", 189, 1},
        {L"\\", 220, 0},
        {L"`", 192, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseShortcut(c.text);
        ASSERT_TRUE(parsed.has_value()) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(parsed->key, c.key) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(parsed->modifiers, c.modifiers) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(Shortcut, RefusesTextWithoutOneKnownKey) {
    const wchar_t* invalid[] = {L"Ctrl+", L"Ctrl+A+B", L"F25",     L"F0", L"Fx",      L"Numpad10",   L"Shift",
                                L"=",     L"++",       L"Ctrl++A", L"+A", L"Hyper+A", L"Ctrl++Shift"};
    for (const wchar_t* text : invalid) {
        EXPECT_FALSE(ParseShortcut(text).has_value()) << testing::PrintToString(std::wstring(text));
    }
}

TEST(Shortcut, EmptyTextIsTheEmptyShortcut) {
    for (const wchar_t* text : {L"", L"  \t\n"}) {
        const auto parsed = ParseShortcut(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, Shortcut{});
    }
}

TEST(Shortcut, DisplayTextNamesModifiersForThePlatform) {
    const Shortcut redo{90, vy::kShortcutPrimary | vy::kShortcutShift};
    EXPECT_EQ(vy::ShortcutTextForPlatform(redo, ShortcutPlatform::Mac), L"Cmd+Shift+Z");
    EXPECT_EQ(vy::ShortcutTextForPlatform(redo, ShortcutPlatform::Other), L"Ctrl+Shift+Z");
    const Shortcut all{112, 7};
    EXPECT_EQ(vy::ShortcutTextForPlatform(all, ShortcutPlatform::Mac), L"Cmd+Shift+Option+F1");
    EXPECT_EQ(vy::ShortcutTextForPlatform(all, ShortcutPlatform::Other), L"Ctrl+Shift+Alt+F1");
    EXPECT_EQ(vy::ShortcutTextForPlatform({0, 7}, ShortcutPlatform::Mac), L"");
}

TEST(Shortcut, DisplayTextOfEveryKeyCode) {
    struct Case {
        uint32_t key;
        const wchar_t* text;
    };
    const Case cases[] = {
        {101, L"Numpad 5"}, {124, L"F13"}, {61, L"="},  {108, L"l"}, {187, L"+"},
        {220, L"\\"},       {222, L"'"},   {200, L"?"}, {7, L"?"},   {179, L"Media Play/Pause"},
        {32, L"Space"}};
    for (const Case& c : cases) {
        EXPECT_EQ(vy::ShortcutTextForPlatform({c.key, 0}, ShortcutPlatform::Other), c.text) << c.key;
    }
    EXPECT_FALSE(ParseShortcut(vy::ShortcutTextForPlatform({61, 0}, ShortcutPlatform::Other)));
}

TEST(Shortcut, EveryDisplayTextParsesBackToItsKey) {
    for (uint32_t key = 1; key < 256; ++key) {
        const std::wstring text = vy::ShortcutTextForPlatform({key, 0}, ShortcutPlatform::Other);
        const auto parsed = ParseShortcut(text);
        // "?", and characters that only show their own code, have no name to read back.
        if (!parsed || (text.size() == 1 && text[0] >= L'a' && text[0] <= L'z')) continue;
        // Punctuation shared by an ASCII code and a key code reads back as the key code.
        EXPECT_EQ(vy::ShortcutTextForPlatform(*parsed, ShortcutPlatform::Other), text) << key;
        if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
            EXPECT_EQ(parsed->key, key) << key;
        }
    }
    for (uint32_t key : {8u, 33u, 46u, 96u, 107u, 135u, 179u, 187u, 192u, 222u}) {
        for (auto platform : {ShortcutPlatform::Mac, ShortcutPlatform::Other}) {
            const Shortcut shortcut{key, 7};
            EXPECT_EQ(ParseShortcut(vy::ShortcutTextForPlatform(shortcut, platform)), shortcut) << key;
        }
    }
}

TEST(Shortcut, PackedValueKeepsKeyLowAndModifiersHigh) {
    const Shortcut s{90, 3};
    EXPECT_EQ(s.Packed(), (uint64_t{3} << 32) | 90u);
    EXPECT_EQ(Shortcut::FromPacked(s.Packed()), s);
}

TEST(Shortcut, PresentedTextUsesThePlatformModifierNames) {
    EXPECT_EQ(vy::PresentShortcutText(L"Cmd+K", ShortcutPlatform::Other), L"Ctrl+K");
    EXPECT_EQ(vy::PresentShortcutText(L"Alt+Ctrl+K", ShortcutPlatform::Mac), L"Option+Cmd+K");
    EXPECT_EQ(vy::PresentShortcutText(L"Command+Option+X, Control+Y", ShortcutPlatform::Other),
              L"Ctrl+Alt+X, Control+Y");
    EXPECT_EQ(vy::PresentShortcutText(L"Ctrl+A then Ctrl+B", ShortcutPlatform::Mac), L"Cmd+A then Cmd+B");
    EXPECT_EQ(vy::PresentModifierHint(L"Hold {Primary} to insert.", ShortcutPlatform::Mac),
              L"Hold Cmd to insert.");
    EXPECT_EQ(vy::PresentModifierHint(L"{Primary}+{Shift}+{Alternate} or Alt+Drag", ShortcutPlatform::Other),
              L"Ctrl+Shift+Alt or Alt+Drag");
    EXPECT_EQ(vy::PresentModifierHint(L"{Alternate}-drag, Ctrl+D", ShortcutPlatform::Mac),
              L"Option-drag, Cmd+D");
}

TEST(Shortcut, ModifierKeysAreRecognised) {
    for (uint32_t key : {16u, 17u, 18u, 160u, 165u}) EXPECT_TRUE(vy::IsModifierKey(key)) << key;
    for (uint32_t key : {15u, 19u, 159u, 166u, 65u}) EXPECT_FALSE(vy::IsModifierKey(key)) << key;
}

TEST(Shortcut, ThisPlatformShowsCtrlAndAlt) {
    EXPECT_EQ(vy::CurrentShortcutPlatform(), ShortcutPlatform::Other);
}

}  // namespace
