#include "framework/platform/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using vy::platform::EmbeddedImage;

const uint8_t kPixelsA[] = {0x89, 'P', 'N', 'G', 1};
const uint8_t kPixelsB[] = {0x89, 'P', 'N', 'G', 2};

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

TEST(EmbeddedResources, CarriesTheNineFontFilesInOrderAsTrueTypeData) {
    const char* expected[] = {
        "Urbanist-Regular.ttf",    "Urbanist-Bold.ttf",         "Urbanist-Italic.ttf",
        "Urbanist-BoldItalic.ttf", "Silkscreen-Regular.ttf",    "Silkscreen-Bold.ttf",
        "unscii-16.ttf",           "JetBrainsMono-Regular.ttf", "JetBrainsMono-ExtraBold.ttf"};
    const auto fonts = vy::platform::EmbeddedFontResources();
    ASSERT_EQ(fonts.size(), 9u);
    for (size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_EQ(fonts[i].name, expected[i]);
        ASSERT_NE(fonts[i].data, nullptr) << expected[i];
        ASSERT_GT(fonts[i].size, 12u) << expected[i];
        // An sfnt file starts with version 1.0 (TrueType outlines) or "OTTO" (CFF outlines).
        const uint32_t version = ReadBigEndian32(fonts[i].data);
        EXPECT_TRUE(version == 0x00010000u || version == 0x4F54544Fu) << expected[i];
        // The table directory fits in the file.
        const uint32_t tables = (uint32_t{fonts[i].data[4]} << 8) | fonts[i].data[5];
        EXPECT_LE(12u + 16u * tables, fonts[i].size) << expected[i];
    }
}

TEST(EmbeddedResources, FindEmbeddedFontMatchesExactly) {
    const auto* regular = vy::platform::FindEmbeddedFont("Urbanist-Regular.ttf");
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(regular, &vy::platform::EmbeddedFontResources()[0]);
    EXPECT_EQ(vy::platform::FindEmbeddedFont("urbanist-regular.ttf"), nullptr);
    EXPECT_EQ(vy::platform::FindEmbeddedFont("Urbanist-Regular"), nullptr);
    EXPECT_EQ(vy::platform::FindEmbeddedFont(""), nullptr);
    EXPECT_NE(vy::platform::FindEmbeddedFont("unscii-16.ttf"), nullptr);
}

TEST(EmbeddedResources, FirstRegistrationOfANameWinsAndOnlyUsableRecordsCount) {
    static const std::array<EmbeddedImage, 5> first = {{
        {"test_first", kPixelsA, sizeof kPixelsA},
        {"test_first", kPixelsB, sizeof kPixelsB},
        {"test_no_data", nullptr, 5},
        {"test_no_size", kPixelsA, 0},
        {"", kPixelsA, sizeof kPixelsA},
    }};
    static const std::array<EmbeddedImage, 2> second = {{
        {"test_first", kPixelsB, sizeof kPixelsB},
        {"test_second", kPixelsB, sizeof kPixelsB},
    }};
    const size_t before = vy::platform::EmbeddedImageCount();
    EXPECT_TRUE(vy::platform::RegisterEmbeddedImages(first));
    EXPECT_EQ(vy::platform::EmbeddedImageCount(), before + 1);
    EXPECT_TRUE(vy::platform::RegisterEmbeddedImages(second));
    EXPECT_EQ(vy::platform::EmbeddedImageCount(), before + 2);

    EXPECT_EQ(vy::platform::FindEmbeddedImage("test_first"), &first[0]);
    EXPECT_EQ(vy::platform::FindEmbeddedImage("test_second"), &second[1]);
    EXPECT_EQ(vy::platform::FindEmbeddedImage("test_no_data"), nullptr);
    EXPECT_EQ(vy::platform::FindEmbeddedImage("test_no_size"), nullptr);
    EXPECT_EQ(vy::platform::FindEmbeddedImage(""), nullptr);
    EXPECT_EQ(vy::platform::FindEmbeddedImage("never"), nullptr);
}

// Registered from a static initializer, as the modules carrying images do.
const std::array<EmbeddedImage, 1> kStaticTable = {{{"test_static", kPixelsA, sizeof kPixelsA}}};
const bool kStaticRegistered = vy::platform::RegisterEmbeddedImages(kStaticTable);

TEST(EmbeddedResources, TablesRegisteredDuringStaticInitializationAreFound) {
    EXPECT_TRUE(kStaticRegistered);
    const EmbeddedImage* image = vy::platform::FindEmbeddedImage(std::string("test_") + "static");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, kPixelsA);
}

}  // namespace
