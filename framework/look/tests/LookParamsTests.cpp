#include "framework/look/LookParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using vy::look::FindLookParam;
using vy::look::kLookParams;
using vy::look::kLookSections;
using vy::look::LookDocument;
using vy::look::LookParamDef;
using vy::look::LookPayload;

std::string Narrow(const wchar_t* text) {
    return std::string(text, text + std::wcslen(text));
}

TEST(LookParams, TheTableHoldsItsRowsSectionsAndSlotsConsistently) {
    ASSERT_EQ(kLookParams.size(), 121u);
    std::set<std::wstring> keys;
    std::set<int> slots;
    for (std::size_t i = 0; i < kLookParams.size(); ++i) {
        const LookParamDef& row = kLookParams[i];
        const std::string label = std::to_string(i) + " " + Narrow(row.key);
        EXPECT_TRUE(keys.insert(row.key).second) << label;
        EXPECT_TRUE(slots.insert(row.slot).second) << label;
        EXPECT_TRUE(row.slot >= 0 && row.slot <= 127) << label;
        EXPECT_TRUE(row.section >= 0 && row.section < 16) << label;
        EXPECT_TRUE(row.minimum <= row.defaultValue && row.defaultValue <= row.maximum) << label;
        EXPECT_GT(row.dragStep, 0) << label;
        if (i < 88) {
            EXPECT_EQ(row.slot, static_cast<int>(i)) << label;
        }
        EXPECT_FALSE(row.isHue && !row.isAngle) << label;
        // Switches are on by default and run 0 to 1; each is its section's named switch.
        if (row.isToggle) {
            EXPECT_EQ(row.defaultValue, 1) << label;
            EXPECT_EQ(row.minimum, 0) << label;
            EXPECT_EQ(row.maximum, 1) << label;
            EXPECT_EQ(row.dragStep, 0.01) << label;
            EXPECT_EQ(kLookSections[row.section].toggleRow, static_cast<int>(i)) << label;
        }
    }
    for (int unused : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(slots.count(unused), 0u) << unused;
    EXPECT_EQ(FindLookParam(L"Print Grain")->slot, 91);
    EXPECT_EQ(FindLookParam(L"Soften")->slot, 96);
    int switches = 0;
    for (std::size_t s = 0; s < 16; ++s) {
        const int toggle = kLookSections[s].toggleRow;
        if (toggle < 0) continue;
        ++switches;
        EXPECT_TRUE(kLookParams[toggle].isToggle) << Narrow(kLookSections[s].title);
        EXPECT_EQ(kLookParams[toggle].section, static_cast<int>(s)) << Narrow(kLookSections[s].title);
    }
    EXPECT_EQ(switches, 15);
    EXPECT_EQ(Narrow(kLookSections[15].title), "Output");
    EXPECT_EQ(kLookSections[15].toggleRow, -1);
}

TEST(LookParams, DefaultsFillEachRowsSlotAndLeaveTheOthersZero) {
    const LookPayload payload = LookPayload::Defaults();
    struct Case {
        std::vector<int> slots;
        float value;
    };
    const Case cases[] = {
        {{0, 6, 14, 24, 32, 39, 44, 48, 55, 59, 65, 72, 76, 110, 116, 117}, 1},
        {{4, 69, 75}, 100},
        {{8}, 43.5f},
        {{15, 18, 27, 33}, 210},
        {{88, 89, 90, 91, 92, 93, 94, 95}, 0},
    };
    for (const Case& c : cases) {
        for (int slot : c.slots) EXPECT_EQ(payload[slot], c.value) << "slot " << slot;
    }
}

TEST(LookParams, KeysAreFoundExactly) {
    EXPECT_EQ(FindLookParam(L"Exposure"), &kLookParams[1]);
    EXPECT_EQ(FindLookParam(L"exposure"), nullptr);
    EXPECT_EQ(FindLookParam(L""), nullptr);
    EXPECT_EQ(FindLookParam(L"Soften Falloff"), &kLookParams[120]);
}

TEST(LookParams, DocumentsResolveByClampedSettingsAndTestIdentityUnclamped) {
    struct Case {
        const char* label;
        LookDocument document;
        std::vector<std::pair<int, float>> slots;  // expected payload slots; the rest stay defaults
        bool identity;
    };
    const Case cases[] = {
        {"above the range", {L"a", 1, {{L"Exposure", 9}}}, {{1, 5.0f}}, false},
        {"below the range", {L"a", 1, {{L"Saturation", -20}}}, {{4, 0.0f}}, false},
        {"a late row's slot", {L"a", 1, {{L"Soften", 40}}}, {{96, 40.0f}, {88, 0.0f}}, false},
        {"print grain", {L"a", 1, {{L"Print Grain", 100}}}, {{91, 100.0f}}, false},
        {"unknown key", {L"a", 1, {{L"Sparkle", 3}}}, {}, true},
        {"later setting wins", {L"a", 1, {{L"Contrast", 10}, {L"Contrast", 20}}}, {{7, 20.0f}}, false},
        {"disabled", {L"a", 0, {{L"Exposure", 2}, {L"Basic", 0}}}, {}, true},
        {"a default value", {L"a", 1, {{L"Saturation", 100}}}, {}, true},
        {"a section off", {L"a", 1, {{L"Basic", 0}}}, {{0, 0.0f}}, false},
        {"clamped to its default", {L"a", 1, {{L"Fade", -5}}}, {{9, 0.0f}}, false},
        {"no settings", {L"a", 1, {}}, {}, true},
    };
    for (const Case& c : cases) {
        LookPayload expected = LookPayload::Defaults();
        for (const auto& [slot, value] : c.slots) expected[slot] = value;
        EXPECT_EQ(vy::look::ResolveLookDocument(c.document), expected) << c.label;
        EXPECT_EQ(vy::look::LookDocumentIsIdentity(c.document), c.identity) << c.label;
    }
}

TEST(LookParams, APresetResolvesLikeTheDocumentMadeFromIt) {
    const vy::look::LookPreset preset = {L"Warm",
                                         L"Film",
                                         L"A warm print.",
                                         {{L"Temperature", 30}, {L"Film Curve", 40}, {L"Grain Amount", 12}}};
    const LookDocument document = vy::look::LookDocumentFromPreset(preset);
    EXPECT_EQ(document.name, L"Warm");
    EXPECT_EQ(document.enabled, 1);
    ASSERT_EQ(document.settings.size(), 3u);
    EXPECT_EQ(document.settings[1].key, L"Film Curve");
    const LookPayload payload = vy::look::ResolveLookPreset(preset);
    EXPECT_EQ(payload, vy::look::ResolveLookDocument(document));
    EXPECT_EQ(payload[2], 30.0f);
    EXPECT_EQ(payload[66], 12.0f);
}

}  // namespace
