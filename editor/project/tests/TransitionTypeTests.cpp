#include "editor/project/TransitionType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "editor/project/Clip.h"

namespace {

using kvr::project::TransitionType;

TransitionType Type(std::uint32_t value) {
    return static_cast<TransitionType>(value);
}

TEST(TransitionTypes, EveryTypeHasItsKeyNameAndCategory) {
    struct Case {
        std::uint32_t value;
        const char* key;
        const wchar_t* name;
        const wchar_t* category;
    } cases[] = {
        {0, "crossDissolve", L"Dissolve", L"Dissolve"},
        {1, "dipToBlack", L"Fade to Black", L"Dissolve"},
        {2, "dipToWhite", L"Fade to White", L"Dissolve"},
        {3, "filmDissolve", L"Optical Dissolve", L"Dissolve"},
        {4, "wipeLeft", L"Wipe Left", L"Wipe"},
        {5, "wipeRight", L"Wipe Right", L"Wipe"},
        {6, "boxTurn", L"Box Turn", L"3D"},
        {7, "sphereReveal", L"Sphere Reveal", L"3D"},
        {8, "cardFlip", L"Card Flip", L"3D"},
        {9, "kineticZoomIn", L"Dolly In", L"Kinetic"},
        {10, "kineticZoomOut", L"Dolly Out", L"Kinetic"},
        {11, "kineticPush", L"Push", L"Kinetic"},
        {12, "kineticSlide", L"Slide Over", L"Kinetic"},
        {13, "kineticWhipPan", L"Whip Pan", L"Kinetic"},
        {14, "kineticGlide", L"Glide", L"Kinetic"},
        {15, "cartoonPunch", L"Cartoon Punch", L"Stylize"},
        {16, "anvilDrop", L"Anvil Drop", L"Stylize"},
        {17, "paintBucketSpill", L"Paint Bucket Spill", L"Stylize"},
        {18, "comicPanelFlip", L"Comic Panel Flip", L"Stylize"},
        {19, "pageRipPortal", L"Page Rip Portal", L"Stylize"},
        {20, "slimeWipe", L"Slime Wipe", L"Stylize"},
        {21, "fireballPass", L"Fireball Pass", L"Stylize"},
        {22, "burningFilm", L"Burning Film", L"Stylize"},
        {23, "emberDisassembly", L"Ember Disassembly", L"Stylize"},
        {24, "phoenixBurst", L"Phoenix Burst", L"Stylize"},
        {25, "pixelBossDefeat", L"Pixel Boss Defeat", L"Stylize"},
        {26, "levelComplete", L"Level Complete", L"Stylize"},
        {27, "warpPipeDrop", L"Pipe Drop", L"Stylize"},
        {28, "inventorySwap", L"Inventory Swap", L"Stylize"},
        {29, "respawnFlash", L"Respawn Flash", L"Stylize"},
        {30, "loadingCorruption", L"Loading Corruption", L"Stylize"},
        {31, "glitchGuillotine", L"Glitch Guillotine", L"Stylize"},
        {32, "signalHijack", L"Signal Hijack", L"Stylize"},
        {33, "compressionCollapse", L"Compression Collapse", L"Stylize"},
        {34, "scanLineSwap", L"Scan-Line Swap", L"Stylize"},
        {35, "demosceneTunnel", L"Demoscene Tunnel", L"Stylize"},
        {36, "plasmaDissolve", L"Plasma Dissolve", L"Stylize"},
        {37, "checkerboardVortex", L"Checkerboard Vortex", L"Stylize"},
        {38, "fractalZoom", L"Fractal Zoom", L"Stylize"},
        {39, "metaballMerge", L"Metaball Merge", L"Stylize"},
        {40, "kaleidoscopeSnap", L"Kaleidoscope Snap", L"Stylize"},
        {41, "blackHoleCut", L"Black Hole Cut", L"Stylize"},
        {42, "gravityFlip", L"Gravity Flip", L"Stylize"},
        {43, "glassMonster", L"Glass Monster", L"Stylize"},
        {44, "confettiCannon", L"Confetti Cannon", L"Stylize"},
        {45, "rubberSheetSlingshot", L"Rubber Sheet Slingshot", L"Stylize"},
        {46, "tvChannelSlam", L"TV Channel Slam", L"Stylize"},
        {47, "stickerPeel", L"Sticker Peel", L"Stylize"},
        {48, "cardboardStageChange", L"Cardboard Stage Change", L"Stylize"},
        {49, "portalTeeth", L"Portal Teeth", L"Stylize"},
        {50, "eyeballIris", L"Eyeball Iris", L"Stylize"},
        {51, "discoBallWipe", L"Disco Ball Wipe", L"Stylize"},
        {52, "waveformWipeout", L"Waveform Wipeout", L"Stylize"},
        {53, "beatSmashedCut", L"Beat-Smashed Cut", L"Stylize"},
        {54, "wrongTransition", L"Wrong Transition", L"Stylize"},
        {55, "constantPower", L"Equal Power", L"Crossfade"},
        {56, "constantGain", L"Linear Fade", L"Crossfade"},
        {57, "smartTransition", L"Smart Transition", L"Smart"},
        {58, "crossDissolve", L"Transition", L"Dissolve"},
        {0xFFFFFFFF, "crossDissolve", L"Transition", L"Dissolve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_STREQ(kvr::project::TransitionTypeKey(Type(c.value)), c.key);
        EXPECT_STREQ(kvr::project::TransitionName(Type(c.value)), c.name);
        EXPECT_STREQ(kvr::project::TransitionCategory(Type(c.value)), c.category);
    }
}

TEST(TransitionTypes, FamiliesCoverTheirRangesAndNothingElse) {
    for (std::uint32_t value = 0; value <= 60; ++value) {
        SCOPED_TRACE(std::to_string(value));
        const bool kinetic = value >= 9 && value <= 14;
        const bool creative = value >= 15 && value <= 54;
        EXPECT_EQ(kvr::project::IsKineticTransition(Type(value)), kinetic);
        EXPECT_EQ(kvr::project::KineticTransitionIndex(Type(value)),
                  kinetic ? static_cast<int>(value) - 9 : -1);
        EXPECT_EQ(kvr::project::IsCreativeTransition(Type(value)), creative);
        EXPECT_EQ(kvr::project::CreativeTransitionIndex(Type(value)),
                  creative ? static_cast<int>(value) - 15 : -1);
        EXPECT_EQ(kvr::project::IsAudioCrossfade(Type(value)), value == 55 || value == 56);
    }
    EXPECT_EQ(kvr::project::CreativeTransitionIndex(TransitionType::WrongTransition), 39);
    EXPECT_EQ(kvr::project::KineticTransitionIndex(TransitionType::KineticGlide), 5);
}

TEST(TransitionTypes, TheCatalogueOffersEveryTypeButTheSmartTransitionInOrder) {
    const std::vector<TransitionType>& catalog = kvr::project::TransitionCatalog();
    ASSERT_EQ(catalog.size(), 57u);
    EXPECT_EQ(catalog.front(), TransitionType::CrossDissolve);
    EXPECT_EQ(catalog.back(), TransitionType::ConstantGain);
    EXPECT_TRUE(std::is_sorted(catalog.begin(), catalog.end()));
    EXPECT_EQ(std::count(catalog.begin(), catalog.end(), TransitionType::SmartTransition), 0);
    EXPECT_EQ(&catalog, &kvr::project::TransitionCatalog());
}

TEST(TransitionTypes, AlignmentsAreStoredByKey) {
    using kvr::project::TransitionAlignment;
    EXPECT_STREQ(kvr::project::TransitionAlignmentToken(TransitionAlignment::Centered), "centered");
    EXPECT_STREQ(kvr::project::TransitionAlignmentToken(TransitionAlignment::StartAtCut), "startAtCut");
    EXPECT_STREQ(kvr::project::TransitionAlignmentToken(TransitionAlignment::EndAtCut), "endAtCut");
    EXPECT_STREQ(kvr::project::TransitionAlignmentToken(static_cast<TransitionAlignment>(7)), "centered");
}

}  // namespace
