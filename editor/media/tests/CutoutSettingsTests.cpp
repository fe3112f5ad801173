#include "editor/media/CutoutSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor/project/MakeEffect.h"

namespace {

using kvr::media::CutoutSettings;
using kvr::media::CutoutSettingsFromEffect;
using kvr::project::Effect;

TEST(CutoutSettingsFromEffect, ClampsPercentagesAndReadsChoicesAndTheFillColour) {
    const auto set = [](Effect& e, const wchar_t* name, double value) {
        e.Find(name)->value = vy::Curve{value, {}};
    };
    struct Case {
        const char* label;
        std::function<void(Effect&)> change;
        bool wantView;
        CutoutSettings expected;
    };
    const Case cases[] = {
        {"the defaults", [](Effect&) {}, true, {0.42f, 0.08f, 0, false, 1, 0, 0, {0, 0, 0}}},
        {"out-of-range values clamp",
         [&](Effect& e) {
             set(e, L"Threshold", 150);
             set(e, L"Feather", -3);
             set(e, L"Choke", -150);
             set(e, L"Mix", 250);
         },
         false,
         {1, 0, -1, false, 1, 0, 0, {0, 0, 0}}},
        {"invert from one half",
         [&](Effect& e) { set(e, L"Invert", 0.5); },
         false,
         {0.42f, 0.08f, 0, true, 1, 0, 0, {0, 0, 0}}},
        {"the view only when asked",
         [&](Effect& e) { set(e, L"View", 2); },
         false,
         {0.42f, 0.08f, 0, false, 1, 0, 0, {0, 0, 0}}},
        {"the view when asked",
         [&](Effect& e) { set(e, L"View", 2); },
         true,
         {0.42f, 0.08f, 0, false, 1, 2, 0, {0, 0, 0}}},
        {"a fill colour at the middle of its gradient",
         [&](Effect& e) {
             set(e, L"Fill", 0.6);
             e.Find(L"Fill Color")->gradient = kvr::project::MakeFlatGradient(1, 0.5, 0);
         },
         false,
         {0.42f, 0.08f, 0, false, 1, 0, 1, {1, 0.5f, 0}}},
        {"no fill colour parameter is black",
         [](Effect& e) {
             e.Find(L"Fill Color")->name = L"Other";
             e.Find(L"Mix")->value = vy::Curve{0, {}};
         },
         false,
         {0.42f, 0.08f, 0, false, 0, 0, 0, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        Effect cutout = kvr::project::MakeEffect(kvr::project::EffectType::Cutout, 3);
        c.change(cutout);
        const CutoutSettings s = CutoutSettingsFromEffect(cutout, 0, c.wantView);
        EXPECT_NEAR(s.threshold, c.expected.threshold, 1e-6) << c.label;
        EXPECT_NEAR(s.feather, c.expected.feather, 1e-6) << c.label;
        EXPECT_NEAR(s.choke, c.expected.choke, 1e-6) << c.label;
        EXPECT_EQ(s.invert, c.expected.invert) << c.label;
        EXPECT_NEAR(s.mix, c.expected.mix, 1e-6) << c.label;
        EXPECT_EQ(s.view, c.expected.view) << c.label;
        EXPECT_EQ(s.fill, c.expected.fill) << c.label;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.fillColor[i], c.expected.fillColor[i], 1e-5) << c.label;
    }
}

}  // namespace
