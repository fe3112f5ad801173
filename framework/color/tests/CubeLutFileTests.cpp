#include "framework/color/CubeLut.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "testing/TempDir.h"

namespace vy::color {
namespace {

// A size-2 cube whose rows map each grid point to itself, red changing fastest.
std::string IdentityRows() {
    std::string rows;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                rows += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
    return rows;
}

TEST(CubeLut, ParsesTablesAndReportsTheLineAtFault) {
    const std::string identity = IdentityRows();
    struct Case {
        const char* label;
        std::string text;
        const char* error;  // empty when the text parses
    };
    const Case cases[] = {
        {"a size-2 cube", "TITLE \"x\"\nLUT_3D_SIZE 2\n" + identity, ""},
        {"a 1D table with a domain after the size", "LUT_1D_SIZE 2\nDOMAIN_MAX 2 2 2\n0 0 0\n1 1 1 # top\n",
         ""},
        {"a title between rows, CRLF and CR breaks",
         "LUT_3D_SIZE 2\r\n0 0 0\r1 0 0\nTITLE \"t\"\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1", ""},
        {"size 1", "# c\nLUT_3D_SIZE 1\n", "Line 2: LUT size must appear once and be from 2 through 65."},
        {"size 66", "LUT_3D_SIZE 66\n", "Line 1: LUT size must appear once and be from 2 through 65."},
        {"plus sign", "LUT_3D_SIZE +2\n", "Line 1: LUT size must appear once and be from 2 through 65."},
        {"letters after the size", "LUT_3D_SIZE 2x\n",
         "Line 1: LUT size must appear once and be from 2 through 65."},
        {"no size value", "LUT_3D_SIZE\n", "Line 1: LUT size must appear once and be from 2 through 65."},
        {"a second size", "LUT_1D_SIZE 2\nLUT_3D_SIZE 2\n",
         "Line 2: LUT size must appear once and be from 2 through 65."},
        {"keyword run into a letter", "LUT_3D_SIZEX 2\n", "Line 1: A LUT size must precede data rows."},
        {"title alone", "TITLE\n", "Line 1: TITLE must be quoted."},
        {"title cut by a comment", "TITLE \"a#b\"\n", "Line 1: TITLE must be quoted."},
        {"row before size", "\r\n\r\n0 0 0\n", "Line 3: A LUT size must precede data rows."},
        {"two values", "LUT_3D_SIZE 2\n0 0\n", "Line 2: A LUT row must contain exactly three finite values."},
        {"four values", "LUT_3D_SIZE 2\n0 0 0 0\n",
         "Line 2: A LUT row must contain exactly three finite values."},
        {"NaN", "LUT_3D_SIZE 2\n0 nan 0\n", "Line 2: A LUT row must contain exactly three finite values."},
        {"overflow to infinity", "LUT_3D_SIZE 2\n0 1e39 0\n",
         "Line 2: A LUT row must contain exactly three finite values."},
        {"a ninth row", "LUT_3D_SIZE 2\n" + identity + "0 0 0\n",
         "Line 10: The LUT contains more rows than its declared size."},
        {"seven rows", "LUT_3D_SIZE 2\n" + identity.substr(0, identity.size() - 6),
         "The LUT must contain one complete 1D or cubic 3D table with a valid domain."},
        {"domain after a row", "LUT_3D_SIZE 2\n0 0 0\nDOMAIN_MIN 0 0 0\n",
         "Line 3: DOMAIN_MIN must contain three finite values before LUT rows."},
        {"a second domain maximum", "DOMAIN_MAX 1 1 1\nDOMAIN_MAX 1 1 1\n",
         "Line 2: DOMAIN_MAX must contain three finite values before LUT rows."},
        {"an empty domain axis", "DOMAIN_MAX 1 0 1\nLUT_3D_SIZE 2\n" + identity,
         "The LUT must contain one complete 1D or cubic 3D table with a valid domain."},
        {"empty text", "", "The LUT must contain one complete 1D or cubic 3D table with a valid domain."},
    };
    for (const Case& c : cases) {
        CubeLut lut;
        lut.size = 7;  // untouched on failure
        std::string error = "earlier";
        const bool parsed = ParseCubeLut(c.text, &lut, &error);
        EXPECT_EQ(parsed, *c.error == '\0') << c.label << ": " << error;
        if (parsed) {
            EXPECT_TRUE(lut.IsValid()) << c.label;
            EXPECT_EQ(error, "earlier") << c.label;
        } else {
            EXPECT_EQ(error, c.error) << c.label;
            EXPECT_EQ(lut.size, 7) << c.label;
        }
    }
    CubeLut lut;
    ASSERT_TRUE(ParseCubeLut("LUT_3D_SIZE 2\n" + identity, &lut, nullptr));
    EXPECT_EQ(lut.kind, 1);
    EXPECT_EQ(lut.size, 2);
    EXPECT_EQ(lut.domainMin, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(lut.domainMax, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(lut.entries[5], (std::array<float, 3>{1, 0, 1}));
    std::string error;
    EXPECT_FALSE(ParseCubeLut("LUT_3D_SIZE 2\n", nullptr, &error));
    EXPECT_EQ(error, "No LUT destination was provided.");
}

TEST(CubeLut, SamplesClampToTheEdgesAndApplyByAmount) {
    CubeLut identity;
    ASSERT_TRUE(ParseCubeLut("LUT_3D_SIZE 2\n" + IdentityRows(), &identity, nullptr));
    struct Case {
        std::array<float, 3> in, out;
    };
    for (const Case& c : {Case{{0.25f, 0.5f, 1}, {0.25f, 0.5f, 1}}, Case{{-1, 2, 0.5f}, {0, 1, 0.5f}}}) {
        float out[3];
        ASSERT_TRUE(SampleCubeLut(identity, c.in.data(), out));
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[i], c.out[i]);
    }
    CubeLut curve;  // a 1D table that doubles red only
    ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 2\n0 0 0\n2 1 1\n", &curve, nullptr));
    float out[3];
    const float in[3] = {0.25f, 0.5f, 0.75f};
    ASSERT_TRUE(SampleCubeLut(curve, in, out));
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.75f);
    EXPECT_FALSE(SampleCubeLut(CubeLut{}, in, out));
    EXPECT_FALSE(SampleCubeLut(identity, nullptr, out));

    std::uint16_t pixels[6] = {40000, 20000, 65535, 1, 32768, 0};
    ApplyCubeLutRgb16(identity, pixels, 2, 0.5f);
    EXPECT_EQ(pixels[0], 40000);
    EXPECT_EQ(pixels[4], 32768);
    CubeLut black = identity;
    for (auto& entry : black.entries) entry = {0, 0, 0};
    ApplyCubeLutRgb16(black, pixels, 1, 0);
    EXPECT_EQ(pixels[0], 40000);
    ApplyCubeLutRgb16(black, pixels, 1, 0.5f);
    EXPECT_EQ(pixels[0], 20000);
    EXPECT_EQ(pixels[1], 10000);
    EXPECT_EQ(pixels[2], 32768);
}

TEST(CubeLut, LoadsOnlyBoundedRegularFiles) {
    kvr::testing::TempDir folder;
    const auto good = folder / "good.cube";
    kvr::testing::WriteFileBytes(good, "LUT_3D_SIZE 2\r\n" + IdentityRows());
    const auto damaged = folder / "damaged.cube";
    kvr::testing::WriteFileBytes(damaged, "LUT_3D_SIZE 2\n1 2\n");
    const auto fifo = folder / "fifo.cube";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = folder / "huge.cube";
    kvr::testing::WriteFileBytes(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), (64 << 20) + 1), 0);  // sparse: no disk or memory spent
    struct Case {
        const char* label;
        std::filesystem::path path;
        const char* error;
    };
    const Case cases[] = {
        {"a good file", good, ""},
        {"a damaged file", damaged, "Line 2: A LUT row must contain exactly three finite values."},
        {"no path", {}, "No LUT file was selected."},
        {"a missing file", folder / "missing.cube", "The LUT file could not be opened."},
        {"a folder", folder.path(), "The LUT file could not be opened."},
        {"a FIFO", fifo, "The LUT file could not be opened."},
        {"a file over 64 MB", huge, "The LUT file could not be opened."},
    };
    for (const Case& c : cases) {
        CubeLut lut;
        std::string error;
        EXPECT_EQ(LoadCubeLut(c.path, &lut, &error), *c.error == '\0') << c.label;
        EXPECT_EQ(error, c.error) << c.label;
    }
}

}  // namespace
}  // namespace vy::color
