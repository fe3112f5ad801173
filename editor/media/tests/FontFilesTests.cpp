#include "editor/media/FontFiles.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "testing/TempDir.h"

namespace {

using kvr::media::ProbeOpenTypeFont;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;

std::string Be16(unsigned v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Be32(unsigned v) {
    return Be16(v >> 16) + Be16(v & 0xffff);
}
std::string Utf16(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += Be16(static_cast<unsigned>(c));
    return out;
}

struct NameRecord {
    unsigned platform, encoding, language, nameId;
    std::string bytes;
};

// One face with a table directory holding only a naming table, placed at the given file offset.
std::string Face(const std::vector<NameRecord>& records, std::size_t at = 0) {
    std::string storage;
    std::string table = Be16(0) + Be16(static_cast<unsigned>(records.size())) +
                        Be16(static_cast<unsigned>(6 + 12 * records.size()));
    for (const NameRecord& r : records) {
        table += Be16(r.platform) + Be16(r.encoding) + Be16(r.language) + Be16(r.nameId) +
                 Be16(static_cast<unsigned>(r.bytes.size())) + Be16(static_cast<unsigned>(storage.size()));
        storage += r.bytes;
    }
    table += storage;
    return Be32(0x00010000) + Be16(1) + std::string(6, '\0') + "name" + Be32(0) +
           Be32(static_cast<unsigned>(at + 28)) + Be32(static_cast<unsigned>(table.size())) + table;
}

TEST(FontFiles, FamilyNamesFollowPlatformLanguageAndIdPriorities) {
    TempDir dir;
    struct Case {
        const char* label;
        std::vector<NameRecord> records;
        std::wstring family;
    };
    const Case cases[] = {
        {"mac roman widened", {{1, 0, 0, 1, "Caf\x8E"}}, L"Caf\u008E"},
        {"english after french",
         {{3, 1, 0x040C, 1, Utf16(L"Police")}, {3, 1, 0x0409, 1, Utf16(L"Font")}},
         L"Font"},
        {"english before french",
         {{3, 1, 0x0409, 1, Utf16(L"Font")}, {3, 1, 0x040C, 1, Utf16(L"Police")}},
         L"Font"},
        {"typographic family first",
         {{3, 1, 0x0409, 1, Utf16(L"Sans Bold")}, {3, 1, 0x0409, 16, Utf16(L"Sans")}},
         L"Sans"},
        {"full name last",
         {{3, 1, 0x0409, 4, Utf16(L"Sans Regular")}, {3, 1, 0x0409, 2, Utf16(L"Regular")}},
         L"Sans Regular"},
        {"odd length ignored", {{3, 1, 0x0409, 1, Utf16(L"Odd") + "x"}, {1, 0, 0, 1, "Mac"}}, L"Mac"},
        {"zero units dropped", {{0, 3, 0, 1, Utf16(std::wstring(L"A\0B", 3))}}, L"AB"},
        {"other encodings ignored", {{1, 1, 0, 1, "Kanji"}, {3, 1, 0x0409, 4, Utf16(L"Full")}}, L"Full"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir / "f.ttf", Face(c.records));
        const auto probe = ProbeOpenTypeFont(dir / "f.ttf");
        EXPECT_EQ(probe.error, "") << c.label;
        EXPECT_EQ(probe.families, std::vector<std::wstring>{c.family}) << c.label;
    }
}

TEST(FontFiles, CollectionsReportEachNameOnceInTheFirstFacesForm) {
    TempDir dir;
    const std::size_t header = 24;
    const std::string f1 = Face({{3, 1, 0x0409, 1, Utf16(L"Mono")}}, header);
    const std::string f2 = Face({{3, 1, 0x0409, 1, Utf16(L"MONO")}}, header + f1.size());
    const std::string f3 = Face({{3, 1, 0x0409, 1, Utf16(L"Serif")}}, header + f1.size() + f2.size());
    const std::string file = "ttcf" + Be32(0x00010000) + Be32(3) + Be32(header) +
                             Be32(static_cast<unsigned>(header + f1.size())) +
                             Be32(static_cast<unsigned>(header + f1.size() + f2.size())) + f1 + f2 + f3;
    WriteFileBytes(dir / "c.ttc", file);
    EXPECT_EQ(ProbeOpenTypeFont(dir / "c.ttc").families, (std::vector<std::wstring>{L"Mono", L"Serif"}));
}

TEST(FontFiles, UnreadableFilesGiveTheirSentences) {
    TempDir dir;
    struct Case {
        const char* label;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "The font file is empty."},
        {"11 bytes", std::string(11, '\0'), "The file is not a font KVR can read."},
        {"12 zero bytes", std::string(12, '\0'), "The file is not a TrueType or OpenType font KVR can read."},
        {"65 faces", "ttcf" + Be32(0x00010000) + Be32(65) + std::string(300, '\0'),
         "The font collection names more faces than KVR will read."},
        {"no faces", "ttcf" + Be32(0x00010000) + Be32(0),
         "The font collection names more faces than KVR will read."},
        {"truncated collection", "ttcf" + Be32(0x00010000) + Be32(2) + Be32(20),
         "The font collection header is truncated."},
        {"face outside the file", "ttcf" + Be32(0x00010000) + Be32(1) + Be32(0xFFFFFFF0u),
         "The file is not a TrueType or OpenType font KVR can read."},
        {"name table outside the file", Face({{3, 1, 0x0409, 1, Utf16(L"X")}}).substr(0, 40),
         "The file is not a TrueType or OpenType font KVR can read."},
        {"string outside the table", Face({{3, 1, 0x0409, 1, Utf16(L"Longer")}}).substr(0, 28 + 18),
         "The file is not a TrueType or OpenType font KVR can read."},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir / "x.otf", c.bytes);
        const auto probe = ProbeOpenTypeFont(dir / "x.otf");
        EXPECT_EQ(probe.error, c.error) << c.label;
        EXPECT_TRUE(probe.families.empty()) << c.label;
    }
    EXPECT_EQ(ProbeOpenTypeFont(dir / "missing.ttf").error, "The font file could not be opened.");
}

TEST(FontFiles, DejaVuReportsItsFamily) {
    const auto probe = ProbeOpenTypeFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(probe.error, "");
    EXPECT_EQ(probe.families, std::vector<std::wstring>{L"DejaVu Sans"});
}

TEST(FontFiles, TheMinimalFontLoadsInFreeTypeWithItsFamily) {
    TempDir dir;
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const std::wstring& family :
         {std::wstring(L"Kvr Test"), std::wstring(L"\u00C9t\u00E9"), std::wstring(10'920, L'a')}) {
        const auto path = dir / "minimal.ttf";
        ASSERT_TRUE(kvr::media::WriteMinimalTrueTypeFile(path, family));
        EXPECT_EQ(ProbeOpenTypeFont(path).families, std::vector<std::wstring>{family});
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        EXPECT_EQ(face->num_glyphs, 2);
        EXPECT_EQ(face->units_per_EM, 1000);
        EXPECT_EQ(FT_Get_Char_Index(face, ' '), 1u);
        if (family.size() < 100) {
            EXPECT_STREQ(face->style_name, "Regular");
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);

    EXPECT_FALSE(kvr::media::WriteMinimalTrueTypeFile(dir / "empty.ttf", L""));
    EXPECT_FALSE(kvr::media::WriteMinimalTrueTypeFile(dir / "long.ttf", std::wstring(10'921, L'a')));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.ttf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "long.ttf"));
    EXPECT_FALSE(kvr::media::WriteMinimalTrueTypeFile(dir / "no" / "folder.ttf", L"A"));
}

}  // namespace
