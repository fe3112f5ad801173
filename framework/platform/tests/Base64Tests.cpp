#include "framework/platform/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vy::platform::DecodeBase64;
using vy::platform::EncodeBase64;

std::string Decoded(std::string_view text, bool* ok = nullptr) {
    std::vector<unsigned char> out;
    const bool decoded = DecodeBase64(text, out);
    if (ok) *ok = decoded;
    return std::string(out.begin(), out.end());
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(c.bytes.data(), c.bytes.size()), c.text) << c.bytes;
        bool ok = false;
        EXPECT_EQ(Decoded(c.text, &ok), c.bytes) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(Base64, EncodingNullOrNothingGivesEmptyText) {
    EXPECT_EQ(EncodeBase64(nullptr, 5), "");
    const char byte = 'x';
    EXPECT_EQ(EncodeBase64(&byte, 0), "");
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += bytes;
    for (size_t length = 0; length <= bytes.size(); length += 1) {
        const std::string text = EncodeBase64(bytes.data(), length);
        ASSERT_EQ(text.size(), 4 * ((length + 2) / 3)) << length;
        bool ok = false;
        ASSERT_EQ(Decoded(text, &ok), bytes.substr(0, length)) << length;
        ASSERT_TRUE(ok);
    }
}

TEST(Base64, MalformedTextIsRefusedAsAWhole) {
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"length 2", "Zg"},
        {"length 3", "Zm8"},
        {"length 5", "Zm9vY"},
        {"space inside a group", "Zm 9"},
        {"line break between groups", "Zm9v\nZm9v"},
        {"padding in a group that is not the last", "Zg==Zm9v"},
        {"single padding in a group that is not the last", "Zm8=Zm9v"},
        {"padding third but not fourth", "Zm=v"},
        {"padding in first place", "=m9v"},
        {"padding in second place", "Z==="},
        {"all padding", "===="},
        {"url-safe minus", "Zm-v"},
        {"url-safe underscore", "Zm_v"},
        {"non-ASCII byte", "Zm9\xC3"},
        {"NUL byte", std::string("Zm9\0", 4)},
    };
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_EQ(Decoded(c.text, &ok), "") << c.label;
        EXPECT_FALSE(ok) << c.label;
    }
}

TEST(Base64, SpareBitsBeforePaddingAreIgnored) {
    EXPECT_EQ(Decoded("Zh=="), "f");
    EXPECT_EQ(Decoded("Zm9="), "fo");
    EXPECT_EQ(Decoded("Zm9vYh=="), "foob");
}

TEST(Base64, DecodingEmptiesTheOutputFirstEvenOnRefusal) {
    std::vector<unsigned char> out = {1, 2, 3};
    EXPECT_FALSE(DecodeBase64("Zm9", out));
    EXPECT_TRUE(out.empty());

    out = {1, 2, 3};
    EXPECT_TRUE(DecodeBase64("", out));
    EXPECT_TRUE(out.empty());

    out = {1, 2, 3};
    EXPECT_TRUE(DecodeBase64("Zm9v", out));
    EXPECT_EQ(out, (std::vector<unsigned char>{'f', 'o', 'o'}));

    // A refusal found in the second group must not leave the first group's bytes behind.
    EXPECT_FALSE(DecodeBase64("Zm9vZ!9v", out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
