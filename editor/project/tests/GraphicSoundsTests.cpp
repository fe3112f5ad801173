#include "editor/project/GraphicSounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testing/ShippedSounds.h"

namespace {

using kvr::project::BundledGraphicSounds;
using kvr::project::FindBundledGraphicSound;

TEST(BundledGraphicSounds, HoldsThirtyDistinctStereoSoundsAt48kHzWithTheAccentInside) {
    const auto& sounds = BundledGraphicSounds();
    ASSERT_EQ(sounds.size(), 30u);
    std::set<std::string> ids;
    for (const auto& sound : sounds) {
        SCOPED_TRACE(sound.id);
        EXPECT_TRUE(ids.insert(sound.id).second);
        EXPECT_EQ(sound.sampleRate, 48000);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_GT(sound.anchorFrame, 0);
        EXPECT_LT(sound.anchorFrame, sound.frameCount);
        EXPECT_EQ(sound.assetPath.rfind("bundled://sounds/", 0), 0u);
    }
    EXPECT_EQ(sounds.front().id, "whoosh-air");
    EXPECT_EQ(sounds.back().id, "muted-knock");
}

TEST(FindBundledGraphicSound, FindsARowByItsExactId) {
    const auto* sound = FindBundledGraphicSound("riser-short");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->name, L"Short Riser");
    EXPECT_EQ(sound->frameCount, 43487);
    EXPECT_EQ(sound->anchorFrame, 38833);
    EXPECT_EQ(sound->assetPath, "bundled://sounds/RiserShort/RiserShort.wav");
    EXPECT_EQ(FindBundledGraphicSound("Riser-Short"), nullptr);
    EXPECT_EQ(FindBundledGraphicSound(""), nullptr);
}

TEST(GraphicSoundFiles, SoundPathsMapIntoTheShippedGraphicSoundsFolder) {
    using kvr::project::GraphicSoundFilePath;
    EXPECT_TRUE(GraphicSoundFilePath("bundled://sounds/WhooshAir/WhooshAir.wav").empty());  // no folder yet
    kvr::testing::ShippedSoundFolder folder;
    EXPECT_EQ(GraphicSoundFilePath("bundled://sounds/WhooshAir/WhooshAir.wav"),
              folder.path() / "graphic-sounds/WhooshAir/WhooshAir.wav");
    EXPECT_TRUE(GraphicSoundFilePath("bundled://sounds/").empty());
    EXPECT_TRUE(GraphicSoundFilePath("bundled://sounds/../../etc/passwd").empty());
    EXPECT_TRUE(GraphicSoundFilePath("bundled://fonts/Inter/Inter.ttf").empty());
}

TEST(GraphicSoundFiles, ResolvingFindsAnInstalledFileAndNamesWhatIsMissing) {
    using kvr::project::ResolveGraphicSound;
    kvr::testing::ShippedSoundFolder folder;
    const auto& whoosh = *FindBundledGraphicSound("whoosh-air");
    const auto missing = ResolveGraphicSound(L"Lower Third", whoosh);
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.path.empty());
    EXPECT_EQ(missing.message,
              "Air Whoosh, the sound Lower Third plays, is not installed with this application, so the "
              "package will "
              "animate without it.");

    const std::filesystem::path file = folder.Install(whoosh);
    const auto found = ResolveGraphicSound(L"Lower Third", whoosh);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.path, file);
    EXPECT_TRUE(found.message.empty());

    auto media = whoosh;
    media.assetPath = "/home/user/whoosh.wav";
    const auto unknown = ResolveGraphicSound(L"Lower Third", media);
    EXPECT_FALSE(unknown.found);
    EXPECT_EQ(unknown.message,
              "The sound whoosh-air of Lower Third names an unknown source: /home/user/whoosh.wav");
}

}  // namespace
