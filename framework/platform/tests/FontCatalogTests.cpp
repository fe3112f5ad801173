#include "framework/platform/FontCatalog.h"

#include "framework/base/Text.h"
#include "framework/platform/EmbeddedResources.h"
#include "framework/platform/FontCatalogNative.h"
#include "testing/TestFonts.h"
#include "testing/Wait.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace vy::platform;

class FontCatalog : public ::testing::Test {
protected:
    void SetUp() override { fonts_ = &kvr::testing::TestFonts::Install(); }
    const kvr::testing::TestFonts* fonts_ = nullptr;
};

bool Contains(const std::vector<std::wstring>& list, const std::wstring& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST_F(FontCatalog, InstalledFamiliesComeFromTheSystemSetSortedAndCached) {
    const uint64_t generation = FontCatalogGeneration();
    const auto families = InstalledFontFamilies();
    EXPECT_TRUE(Contains(families, L"DejaVu Sans"));
    EXPECT_TRUE(Contains(families, L"DejaVu Serif"));
    // Carried faces are usable but do not count as installed.
    EXPECT_FALSE(Contains(families, L"Urbanist"));
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(InstalledFontFamilies(), families);
    EXPECT_EQ(FontCatalogGeneration(), generation);
}

TEST_F(FontCatalog, TestOverrideReplacesInstalledFamiliesAndEmptiesThePickerExtras) {
    const auto system = InstalledFontFamilies();
    EXPECT_FALSE(FontPickerIncludedFamilies().empty());
    SetInstalledFontFamiliesForTest(
        std::vector<std::wstring>{L"beta", L"Alpha", L"alpha", L"beta", L"Gamma"});
    EXPECT_EQ(InstalledFontFamilies(), (std::vector<std::wstring>{L"Alpha", L"alpha", L"beta", L"Gamma"}));
    EXPECT_TRUE(FontPickerIncludedFamilies().empty());
    SetInstalledFontFamiliesForTest(std::nullopt);
    EXPECT_EQ(InstalledFontFamilies(), system);
}

TEST_F(FontCatalog, EmbeddedFamiliesAreTheFourCarriedOnesWithTheirAliases) {
    EXPECT_EQ(EmbeddedFontFamilies(),
              (std::vector<std::wstring>{L"JetBrains Mono", L"Silkscreen", L"unscii", L"Urbanist"}));
    struct Case {
        const wchar_t* name;
        bool embedded;
    };
    const Case cases[] = {
        {L"Urbanist", true},
        {L"SATOSHI", true},
        {L"satoshi", true},
        {L"PxPlus IBM VGA 8x16", true},
        {L"perfect dos vga 437 win", true},
        {L"UNSCII", true},
        {L"jetbrains mono", true},
        {L"Helvetica", false},
        {L"", false},
        {L"DejaVu Sans", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsEmbeddedFontFamily(c.name), c.embedded) << vy::ToUtf8(c.name);
}

TEST_F(FontCatalog, UniqueEmbeddedFamiliesDropInstalledOnesAndCaseRepeats) {
    EXPECT_EQ(UniqueEmbeddedFontFamilies({L"urbanist"}, {L"Urbanist", L"Silkscreen", L"", L"silkscreen"}),
              (std::vector<std::wstring>{L"Silkscreen"}));
    EXPECT_EQ(UniqueEmbeddedFontFamilies({}, {L"b", L"A"}), (std::vector<std::wstring>{L"A", L"b"}));
}

TEST_F(FontCatalog, AvailabilityCountsInstalledAndCarriedFamiliesButNotMappedOnes) {
    EXPECT_TRUE(FontFamilyAvailable(L"dejavu sans"));
    EXPECT_TRUE(FontFamilyAvailable(L"Satoshi"));
    EXPECT_FALSE(FontFamilyAvailable(L"No Such Family"));
    EXPECT_FALSE(FontFamilyAvailable(L""));
    SetInstalledFontFamiliesForTest(std::vector<std::wstring>{});
    SetMappedFontFiles({fs::path(kvr::testing::TestFonts::kDejaVuFolder) / "DejaVuSerif.ttf"});
    EXPECT_TRUE(MappedFontFamilyAvailable(L"dejavu serif"));
    EXPECT_FALSE(FontFamilyAvailable(L"DejaVu Serif"));
}

TEST_F(FontCatalog, SettingTheSameMappedFilesAgainRebuildsNothing) {
    const fs::path folder = kvr::testing::TestFonts::kDejaVuFolder;
    const fs::path sans = folder / "DejaVuSans.ttf";
    const fs::path serif = folder / "DejaVuSerif.ttf";
    EXPECT_EQ(MappedFontCollectionNative(), nullptr);
    SetMappedFontFiles({sans, serif});
    const uint64_t generation = MappedFontCollectionGeneration();
    EXPECT_NE(MappedFontCollectionNative(), nullptr);
    EXPECT_EQ(MappedFontFamilies(), (std::vector<std::wstring>{L"DejaVu Sans", L"DejaVu Serif"}));

    SetMappedFontFiles({sans, serif});
    SetMappedFontFiles(
        {folder / "." / "DejaVuSans.ttf", folder / "sub" / ".." / "DejaVuSerif.ttf", sans, ""});
    EXPECT_EQ(MappedFontCollectionGeneration(), generation);
    SetMappedFontFiles({serif, sans});
    EXPECT_EQ(MappedFontCollectionGeneration(), generation + 1);
    ClearMappedFontFiles();
    EXPECT_EQ(MappedFontCollectionNative(), nullptr);
    EXPECT_TRUE(MappedFontFamilies().empty());
}

TEST_F(FontCatalog, OnlyTheFirstSixtyFourFilesAreMappedAndSharedPathsAreReadOnce) {
    std::vector<fs::path> files;
    for (int i = 0; i < 70; ++i) {
        const fs::path copy = fonts_->cacheHome() / ("copy" + std::to_string(i) + ".ttf");
        fs::copy_file(fs::path(kvr::testing::TestFonts::kDejaVuFolder) / "DejaVuSans.ttf", copy,
                      fs::copy_options::overwrite_existing);
        files.push_back(copy);
    }
    SetMappedFontFiles(files);
    {
        std::vector<std::wstring> raw;
        WithMappedFontCollectionNative([&](void* collection) {
            EXPECT_NE(collection, nullptr);
            raw = fontnative::EnumerateMappedFontFamilies();
        });
        EXPECT_EQ(raw.size(), 64u);
    }
    SetMappedFontFiles({files[0]});
    SetApplicationFontFiles({files[0], files[1]});
    EXPECT_EQ(ApplicationFontFiles(), (std::vector<fs::path>{files[0], files[1]}));
    std::vector<std::wstring> raw;
    WithMappedFontCollectionNative([&](void*) { raw = fontnative::EnumerateMappedFontFamilies(); });
    EXPECT_EQ(raw.size(), 2u);
}

TEST_F(FontCatalog, MappedFacesAreCreatedCaseInsensitivelyWithAtLeastOnePoint) {
    SetMappedFontFiles({fs::path(kvr::testing::TestFonts::kDejaVuFolder) / "DejaVuSans-Bold.ttf"});
    auto face = CreateMappedFontFaceNative(L"DEJAVU SANS", 0.25f);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->fontMap, nullptr);
    auto* description = static_cast<PangoFontDescription*>(face->description);
    EXPECT_EQ(pango_font_description_get_size(description), PANGO_SCALE);
    EXPECT_EQ(pango_font_description_get_weight(description), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(CreateMappedFontFaceNative(L"Urbanist", 12), nullptr);
    // A face made on another thread works through that thread's own font map.
    std::thread([] { EXPECT_NE(CreateMappedFontFaceNative(L"DejaVu Sans", 12), nullptr); }).join();
}

TEST_F(FontCatalog, CarriedFacesAreFoundAndDescribed) {
    EXPECT_TRUE(ShippedFaceAvailable("Urbanist-Regular"));
    EXPECT_TRUE(ShippedFaceAvailable("unscii-16"));
    EXPECT_FALSE(ShippedFaceAvailable(""));
    EXPECT_FALSE(ShippedFaceAvailable("Urbanist-Regular.ttf"));
    EXPECT_FALSE(ShippedFaceAvailable("Missing-Face"));
    EXPECT_EQ(EmbeddedFontCollectionNative(), nullptr);
    EXPECT_EQ(FontFamilyFaces(L"Urbanist"), 0u);

    const auto data = CopyShippedFaceData("Silkscreen-Regular");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->bytes.data(), FindEmbeddedFont("Silkscreen-Regular.ttf")->data);

    const auto descriptor = CopyShippedFaceDescriptor("JetBrainsMono-Regular");
    ASSERT_TRUE(descriptor.has_value());
    EXPECT_EQ(descriptor->family, L"JetBrains Mono");
    ASSERT_FALSE(descriptor->file.empty());
    EXPECT_EQ(fs::file_size(descriptor->file), descriptor->data.bytes.size());
    // Written once: asking again names the same file.
    EXPECT_EQ(CopyShippedFaceDescriptor("JetBrainsMono-Regular")->file, descriptor->file);
}

TEST_F(FontCatalog, ANewSystemFontMovesTheCatalogueGeneration) {
    InstalledFontFamilies();
    const uint64_t generation = FontCatalogGeneration();
    fs::copy_file(fs::path(kvr::testing::TestFonts::kDejaVuFolder) / "DejaVuSansMono.ttf",
                  fonts_->extraFolder() / "Added.ttf");
    // Folder times have one-second resolution to fontconfig; date the change clearly after its scan.
    fs::last_write_time(fonts_->extraFolder(), fs::file_time_type::clock::now() + std::chrono::seconds(1));
    EXPECT_TRUE(kvr::testing::WaitUntil([&] { return FontCatalogGeneration() > generation; }));
    EXPECT_TRUE(Contains(InstalledFontFamilies(), L"DejaVu Sans Mono"));
}

}  // namespace
