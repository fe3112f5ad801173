#include <gtest/gtest.h>

#include <string>

#include "editor/project/ColorInfoRecord.h"
#include "editor/project/MediaItem.h"

namespace {

using kvr::project::ColorInfo;
using kvr::project::ColorMatrix;
using kvr::project::ColorPrimaries;
using kvr::project::ColorRange;
using kvr::project::ColorTransfer;
using vy::platform::Json;

TEST(ColorTokens, ParsersTakeTheStoredTokensAndTheirAliasesExactly) {
    struct Case {
        const char* text;
        int matrix;  // -1 when refused
        int range;
        int transfer;
        int primaries;
    };
    const Case cases[] = {
        {"auto", 0, 0, 0, 0},          {"rgb", 1, -1, -1, -1},
        {"smpte170m", 2, -1, -1, 1},   {"601", 2, -1, -1, 1},
        {"709", 3, -1, -1, 2},         {"bt709", 3, -1, 2, 2},
        {"bt2020nc", 4, -1, -1, -1},   {"2020", 4, -1, -1, 3},
        {"tv", -1, 1, -1, -1},         {"jpeg", -1, 2, -1, -1},
        {"srgb", -1, -1, 1, 2},        {"2.2", -1, -1, 3, -1},
        {"smpte2084", -1, -1, 5, -1},  {"arib-std-b67", -1, -1, 6, -1},
        {"display-p3", -1, -1, -1, 4}, {"BT709", -1, -1, -1, -1},
        {"", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        ColorMatrix matrix = ColorMatrix::Bt601;
        ColorRange range = ColorRange::Limited;
        ColorTransfer transfer = ColorTransfer::Linear;
        ColorPrimaries primaries = ColorPrimaries::Bt601;
        EXPECT_EQ(kvr::project::ParseColorMatrix(c.text, matrix) ? static_cast<int>(matrix) : -1, c.matrix)
            << c.text;
        EXPECT_EQ(kvr::project::ParseColorRange(c.text, range) ? static_cast<int>(range) : -1, c.range)
            << c.text;
        EXPECT_EQ(kvr::project::ParseColorTransfer(c.text, transfer) ? static_cast<int>(transfer) : -1,
                  c.transfer)
            << c.text;
        EXPECT_EQ(kvr::project::ParseColorPrimaries(c.text, primaries) ? static_cast<int>(primaries) : -1,
                  c.primaries)
            << c.text;
    }
    ColorMatrix untouched = ColorMatrix::Rgb;
    EXPECT_FALSE(kvr::project::ParseColorMatrix(nullptr, untouched));
    EXPECT_EQ(untouched, ColorMatrix::Rgb);
}

TEST(ColorInfoRecords, FiveMembersUnderAPrefixReadBack) {
    const ColorInfo info{ColorMatrix::Bt2020, ColorRange::Full, ColorTransfer::Pq, ColorPrimaries::Dcip3, 12};
    Json object = Json::MakeObject();
    kvr::project::WriteColorInfo(object, "out", info);
    EXPECT_EQ(object.Size(), 5u);
    EXPECT_EQ(object["outTransfer"].AsString(""), "pq");
    ColorInfo back;
    kvr::project::ReadColorInfo(object, "out", back);
    EXPECT_EQ(back, info);

    ColorInfo zero;
    zero.bitDepth = 0;
    Json written = Json::MakeObject();
    kvr::project::WriteColorInfo(written, "c", zero);
    EXPECT_EQ(written["cBitDepth"].AsInt(0), 8);
}

TEST(ColorInfoRecords, ReadingFallsBackMemberByMember) {
    struct Case {
        const char* label;
        const char* json;
        ColorInfo expected;
    };
    const ColorInfo start{ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Hlg, ColorPrimaries::Bt2020,
                          10};
    const Case cases[] = {
        {"nothing stored",
         "{}",
         {ColorMatrix::Auto, ColorRange::Auto, ColorTransfer::Auto, ColorPrimaries::Auto, 10}},
        {"unknown tokens keep the value",
         R"({"cMatrix": "xyz", "cRange": "wide", "cTransfer": "log", "cPrimaries": "aces", "cBitDepth": 0})",
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Hlg, ColorPrimaries::Bt2020, 1}},
        {"deep",
         R"({"cMatrix": "rgb", "cBitDepth": 20})",
         {ColorMatrix::Rgb, ColorRange::Auto, ColorTransfer::Auto, ColorPrimaries::Auto, 16}},
    };
    for (const Case& c : cases) {
        Json object;
        ASSERT_TRUE(Json::Parse(c.json, &object));
        ColorInfo info = start;
        kvr::project::ReadColorInfo(object, "c", info);
        EXPECT_EQ(info, c.expected) << c.label;
    }
    ColorInfo unset;
    unset.bitDepth = 0;
    kvr::project::ReadColorInfo(Json::MakeObject(), "c", unset);
    EXPECT_EQ(unset.bitDepth, 8);
}

}  // namespace
