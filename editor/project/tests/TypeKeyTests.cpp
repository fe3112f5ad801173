#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "editor/project/EffectType.h"
#include "editor/project/TransitionType.h"

namespace {

using kvr::project::EffectType;
using kvr::project::TransitionType;

// The keys of folded creative effects, in the order their reading rule numbers them.
constexpr const char* kRetired[40] = {
    "toonImpact",          "inkPanic",         "rubberReality",
    "boilingOutline",      "comicDetonation",  "meltedCrayon",
    "fireTrail",           "emberSwarm",       "infernoPortal",
    "pixelCombustion",     "arcadeDamage",     "comboFrenzy",
    "bossWarning",         "powerUpAura",      "lowHealthVision",
    "pixelMagnet",         "voxelExplosion",   "crtPossession",
    "dataCorruptionBloom", "glitchTentacles",  "infiniteFeedbackTunnel",
    "plasmaStorm",         "copperBarCrusher", "rasterWarp",
    "tunnelFlight",        "metaballMutation", "fractalInfection",
    "kaleidoscopeReactor", "impossibleMosaic", "gravityFailure",
    "paperMonster",        "stickerStampede",  "googlyEverything",
    "slimeLens",           "bubbleTrouble",    "xRayFreakout",
    "dreamEater",          "timeSmear",        "reverseDebris",
    "beatBeast",
};

TEST(TypeKeys, EveryTypeRoundTripsRetiredKeysFoldAndUnknownKeysAreRefused) {
    std::set<std::string_view> keys;
    for (std::uint32_t n = 0; n < kvr::project::kEffectTypeCount; ++n) {
        const char* key = kvr::project::EffectTypeKey(static_cast<EffectType>(n));
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(keys.insert(key).second) << key;
        EffectType read = EffectType::SwirlBokeh;
        EXPECT_TRUE(kvr::project::EffectTypeFromKey(key, &read)) << key;
        EXPECT_EQ(static_cast<std::uint32_t>(read), n) << key;
    }
    for (std::uint32_t n = 0; n < kvr::project::kTransitionTypeCount; ++n) {
        const char* key = kvr::project::TransitionTypeKey(static_cast<TransitionType>(n));
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(keys.insert(key).second) << key;
        TransitionType read = TransitionType::SmartTransition;
        EXPECT_TRUE(kvr::project::TransitionTypeFromKey(key, &read)) << key;
        EXPECT_EQ(static_cast<std::uint32_t>(read), n) << key;
    }
    EXPECT_EQ(keys.size(), 235u);

    for (std::uint32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(keys.count(kRetired[i]), 0u) << kRetired[i];
        EffectType read = EffectType::Transform;
        EXPECT_TRUE(kvr::project::EffectTypeFromKey(kRetired[i], &read)) << kRetired[i];
        EXPECT_EQ(static_cast<std::uint32_t>(read), 19 + 3 * (i / 10) + (i % 10) % 3) << kRetired[i];
    }

    struct Case {
        const char* label;
        std::string_view key;
        bool effect;  // else a transition key
        bool known;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"the former film look", "filmEmulation", true, true, 172},
        {"its current key", "analogFinish", true, true, 172},
        {"a retired key", "toonImpact", true, true, 19},
        {"the first key", "transform", true, true, 0},
        {"an empty key", "", true, false, 0},
        {"a key in another case", "Transform", true, false, 0},
        {"a key with a trailing blank", "transform ", true, false, 0},
        {"a transition key as an effect", "crossDissolve", true, false, 0},
        {"the last creative transition", "wrongTransition", false, true, 54},
        {"an empty transition key", "", false, false, 0},
        {"an effect key as a transition", "transform", false, false, 0},
        {"a retired key as a transition", "toonImpact", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        constexpr std::uint32_t kUntouched = 7;
        std::uint32_t read = kUntouched;
        if (c.effect) {
            EffectType type = static_cast<EffectType>(kUntouched);
            EXPECT_EQ(kvr::project::EffectTypeFromKey(c.key, &type), c.known);
            read = static_cast<std::uint32_t>(type);
        } else {
            TransitionType type = static_cast<TransitionType>(kUntouched);
            EXPECT_EQ(kvr::project::TransitionTypeFromKey(c.key, &type), c.known);
            read = static_cast<std::uint32_t>(type);
        }
        EXPECT_EQ(read, c.known ? c.value : kUntouched);
    }
    EXPECT_FALSE(kvr::project::EffectTypeFromKey("transform", nullptr));
    EXPECT_FALSE(kvr::project::TransitionTypeFromKey("crossDissolve", nullptr));

    for (std::uint32_t outside : {177u, 200u, 0xFFFFFFFFu})
        EXPECT_STREQ(kvr::project::EffectTypeKey(static_cast<EffectType>(outside)), "transform") << outside;
    for (std::uint32_t outside : {58u, 99u, 0xFFFFFFFFu}) {
        EXPECT_STREQ(kvr::project::TransitionTypeKey(static_cast<TransitionType>(outside)), "crossDissolve")
            << outside;
    }
    EXPECT_STREQ(kvr::project::EffectTypeKey(EffectType::AnalogFinish), "analogFinish");
}

}  // namespace
