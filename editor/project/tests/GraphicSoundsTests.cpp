#include "editor/project/GraphicSounds.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace
