#include <string>

#include <gtest/gtest.h>

#include "editor/project/LottieImport.h"
#include "testing/TempDir.h"

namespace kvr::project {
namespace {

TEST(LottieImportTest, FilesAreRecognisedByExtensionAndContent) {
    kvr::testing::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool expected;
    };
    const Case cases[] = {
        {"scene.json", R"({"v":"5.7","fr":30,"ip":0,"op":60,"w":512,"h":512,"layers":[]})", true},
        {"bom.JSON", "\xEF\xBB\xBF \n{\"fr\":30,\"op\":60,\"layers\":[]}", true},
        {"settings.json", R"({"theme":"dark","layers":"none"})", false},
        {"array.json", R"([{"fr":30,"op":60,"layers":[]}])", false},
        {"empty.json", "", false},
        {"archive.lottie", "not even read", true},
        {"scene.txt", R"({"fr":30,"op":60,"layers":[]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvr::testing::WriteFileBytes(dir / c.name, c.bytes);
        EXPECT_EQ(LooksLikeLottieFile(dir / c.name), c.expected);
    }
    EXPECT_FALSE(LooksLikeLottieFile(dir / "missing.json"));
    EXPECT_TRUE(LooksLikeLottieJson(std::string("PK\x03\x04", 4)));
}

TEST(LottieImportTest, FilesAboveSixteenMebibytesAreNotRead) {
    kvr::testing::TempDir dir;
    std::string big = R"({"fr":30,"op":60,"layers":[]})";
    big.resize(16u * 1024 * 1024 + 1, ' ');
    kvr::testing::WriteFileBytes(dir / "big.json", big);
    EXPECT_FALSE(LooksLikeLottieFile(dir / "big.json"));
    EXPECT_EQ(ImportLottieFile(dir / "big.json").error,
              "This Lottie is larger than 16 MB. Export a simpler file and import that.");
}

TEST(LottieImportTest, ImportAnswersAnErrorAndNoDefinition) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "scene.json", R"({"fr":30,"op":60,"layers":[]})");
    const LottieImport imported = ImportLottieFile(dir / "scene.json");
    EXPECT_FALSE(imported.error.empty());
    EXPECT_TRUE(imported.definition.presetId.empty());
    EXPECT_EQ(ImportLottieFile(dir / "none.json").error,
              "The Lottie file was not found or is not a regular file.");
}

}  // namespace
}  // namespace kvr::project
