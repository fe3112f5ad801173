#include "framework/base/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, InvalidUtf8BecomesOneReplacementPerOffendingByte) {
    struct Case {
        const char* label;
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"overlong NUL", "\xC0\x80", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"truncated lead at end", "a\xE2", L"a\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "\x80z", L"\uFFFDz"},
        {"valid mix", "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"h\u00E9\u20AC\U0001F600"},
        {"embedded NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(vy::ToWide(c.bytes), c.expected) << c.label;
}

TEST(Text, SequencesThatCrossTheAsciiChunkBoundaryDecode) {
    std::string bytes(1023, 'x');
    bytes += "\xE2\x82\xAC";  // starts at the last byte of the first chunk
    bytes += std::string(2000, 'y');
    const std::wstring wide = vy::ToWide(bytes);
    ASSERT_EQ(wide.size(), 1023u + 1 + 2000);
    EXPECT_EQ(wide[1023], L'\u20AC');
    EXPECT_EQ(vy::ToUtf8(wide), bytes);
}

TEST(Text, ToUtf8WritesReplacementForSurrogatesAndOutOfRange) {
    EXPECT_EQ(vy::ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(vy::ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
    EXPECT_EQ(vy::ToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Text, FromUtf16PairsSurrogatesAndReplacesLoneOnes) {
    EXPECT_EQ(vy::FromUtf16(u"\xD83D\x0041"), L"\uFFFDA");
    EXPECT_EQ(vy::FromUtf16(u"\xD83D\xDE00"), L"\U0001F600");
    EXPECT_EQ(vy::FromUtf16(u"\xDC00x\xD800"), L"\uFFFDx\uFFFD");
}

TEST(Text, CaseFoldingIsAsciiOnly) {
    EXPECT_TRUE(vy::EqualsNoCase(L"Hello", L"hELLO"));
    EXPECT_FALSE(vy::EqualsNoCase(L"Hello", L"Hell"));
    EXPECT_FALSE(vy::EqualsNoCase(L"\u00C9", L"\u00E9"));
    EXPECT_EQ(vy::ToLower(L"ABC\u00C9"), L"abc\u00C9");
}

TEST(Text, ParseIntIsLenientAndClamps) {
    EXPECT_EQ(vy::ParseInt(L"  -12abc", 7), -12);
    EXPECT_EQ(vy::ParseInt(L"abc", 7), 7);
    EXPECT_EQ(vy::ParseInt(L"99999999999", 7), 2147483647);
    EXPECT_EQ(vy::ParseInt(L"-99999999999", 7), -2147483647 - 1);
}

TEST(Text, ByteSizesFormatInBothReadings) {
    struct Case {
        uint64_t bytes;
        const char* compact;
        const char* precise;
    };
    const Case cases[] = {
        {1023, "1023 B", "1023 B"},
        {1536, "1 KB", "1.5 KB"},
        {1048575, "1023 KB", "1024.0 KB"},
        {1073741824, "1.0 GB", "1.00 GB"},
        {1099511627776ull * 3, "3.0 TB", "3.00 TB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vy::FormatByteSizeUtf8(c.bytes, vy::ByteSizeReading::Compact), c.compact) << c.bytes;
        EXPECT_EQ(vy::FormatByteSizeUtf8(c.bytes, vy::ByteSizeReading::Precise), c.precise) << c.bytes;
    }
}

TEST(Text, DosFontFamiliesMatchWholeNamesOnly) {
    EXPECT_TRUE(vy::IsSuiteDosFontFamily(L"UNSCII"));
    EXPECT_TRUE(vy::IsSuiteDosFontFamily(L"pxplus ibm vga 8x16"));
    EXPECT_FALSE(vy::IsSuiteDosFontFamily(L"unscii-16"));
    EXPECT_FALSE(vy::IsSuiteDosFontFamily(L""));
}

}  // namespace
