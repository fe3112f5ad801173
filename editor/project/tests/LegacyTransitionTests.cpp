#include "editor/project/LegacyTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/Text.h"

namespace {

using kvr::project::EffectParam;
using kvr::project::FindRenderTransitionPackage;
using kvr::project::LegacySmartTransition;
using kvr::project::MakeTransition;
using kvr::project::SmartTransitionForLegacyType;
using kvr::project::Transition;
using kvr::project::TransitionPackage;
using kvr::project::TransitionType;

std::string PackageId(const LegacySmartTransition& legacy) {
    return legacy.package ? legacy.package->id : "(none)";
}

Transition WithValues(TransitionType type, std::vector<std::pair<const wchar_t*, double>> values) {
    Transition transition = MakeTransition(type, 5);
    for (const auto& [name, value] : values) transition.Find(name)->value.constant = value;
    return transition;
}

TEST(LegacyTransitions, OlderTypesMapOntoPackagesAndValues) {
    Transition zoomIn = MakeTransition(TransitionType::KineticZoomIn, 5);
    zoomIn.Find(L"Amount")->value.SetKey(0, 0, vy::Interpolation::Linear);
    zoomIn.Find(L"Amount")->value.SetKey(100, 200, vy::Interpolation::Linear);
    Transition bareWipe = MakeTransition(TransitionType::WipeRight, 5);
    bareWipe.params.clear();
    Transition barePush = MakeTransition(TransitionType::KineticPush, 5);
    barePush.params.clear();

    struct Case {
        const char* label;
        TransitionType type;
        std::optional<Transition> transition;
        const char* package;
        std::vector<float> values;
    } cases[] = {
        {"cross dissolve", TransitionType::CrossDissolve, std::nullopt, "dissolve", {100, 0, 0, 0, 30}},
        {"cross dissolve ignores the transition",
         TransitionType::CrossDissolve,
         WithValues(TransitionType::WipeLeft, {{L"Angle", 45}}),
         "dissolve",
         {100, 0, 0, 0, 30}},
        {"optical dissolve", TransitionType::FilmDissolve, std::nullopt, "dissolve", {100, 2, 0, 0, 30}},
        {"wipe left alone", TransitionType::WipeLeft, std::nullopt, "wipe", {100, 0, 180, 2, 0, 0}},
        {"wipe left reads its angle",
         TransitionType::WipeLeft,
         WithValues(TransitionType::WipeLeft, {{L"Angle", 270}}),
         "wipe",
         {100, 0, 270, 2, 0, 0}},
        {"wipe right alone", TransitionType::WipeRight, std::nullopt, "wipe", {100, 0, 0, 2, 0, 0}},
        {"wipe right reads its values",
         TransitionType::WipeRight,
         WithValues(TransitionType::WipeRight,
                    {{L"Angle", 45}, {L"Softness", 10}, {L"Border", 5}, {L"Border Color", 1}}),
         "wipe",
         {100, 0, 45, 10, 5, 1}},
        {"wipe right without parameters reads its defaults",
         TransitionType::WipeRight,
         bareWipe,
         "wipe",
         {100, 0, 0, 2, 0, 0}},
        {"box turn alone",
         TransitionType::BoxTurn,
         std::nullopt,
         "builtinSpatial",
         {100, 0, 100, 100, 100, 100, 50, 50}},
        {"sphere reveal's refraction",
         TransitionType::SphereReveal,
         WithValues(TransitionType::SphereReveal, {{L"Refraction", 150}, {L"Center Y", 20}}),
         "builtinSpatial",
         {100, 1, 150, 100, 100, 100, 50, 20}},
        {"card flip's perspective",
         TransitionType::CardFlip,
         WithValues(TransitionType::CardFlip, {{L"Perspective", 120}, {L"Travel", 70}}),
         "builtinSpatial",
         {100, 2, 120, 100, 70, 100, 50, 50}},
        {"glide alone", TransitionType::KineticGlide, std::nullopt, "builtinKinetic", {100, 5, 8, 90, 1, 0}},
        {"keyed dolly in", TransitionType::KineticZoomIn, zoomIn, "builtinKinetic", {100, 0, 100, 0, 2, 25}},
        {"push without parameters reads its defaults",
         TransitionType::KineticPush,
         barePush,
         "builtinKinetic",
         {100, 2, 100, 180, 1, 20}},
        {"comic panel flip", TransitionType::ComicPanelFlip, std::nullopt, "panelSpread", {100, 18, 50}},
        {"fade to black", TransitionType::DipToBlack, std::nullopt, "(none)", {}},
        {"cartoon punch", TransitionType::CartoonPunch, std::nullopt, "(none)", {}},
        {"equal power", TransitionType::ConstantPower, std::nullopt, "(none)", {}},
        {"smart transition", TransitionType::SmartTransition, std::nullopt, "(none)", {}},
        {"unknown type", static_cast<TransitionType>(99), std::nullopt, "(none)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LegacySmartTransition legacy =
            SmartTransitionForLegacyType(c.type, c.transition ? &*c.transition : nullptr, 50);
        EXPECT_EQ(PackageId(legacy), c.package);
        EXPECT_EQ(legacy.params, c.values);
        if (legacy.package) {
            EXPECT_EQ(legacy.params.size(), legacy.package->params.size());
        }
    }
}

TEST(LegacyTransitions, ACatalogueWithoutAPackageLeavesOnlyItsTypesUnmapped) {
    std::vector<TransitionPackage> catalog = kvr::project::SmartTransitionCatalog();
    std::erase_if(catalog, [](const TransitionPackage& p) { return p.id == "wipe"; });
    const auto map = [&](TransitionType type) {
        return kvr::project::detail::SmartTransitionForLegacyType(type, nullptr, 0, catalog);
    };
    EXPECT_EQ(map(TransitionType::WipeLeft).package, nullptr);
    EXPECT_TRUE(map(TransitionType::WipeLeft).params.empty());
    EXPECT_EQ(map(TransitionType::CrossDissolve).package, &catalog.front());
    EXPECT_EQ(PackageId(map(TransitionType::KineticWhipPan)), "builtinKinetic");
    EXPECT_EQ(PackageId(map(TransitionType::CardFlip)), "builtinSpatial");
}

TEST(LegacyTransitions, RenderLookupPrefersTheCatalogueThenTheRenderOnlyPackages) {
    EXPECT_EQ(FindRenderTransitionPackage("dissolve"), kvr::project::FindSmartTransition("dissolve"));
    const TransitionPackage* kinetic = FindRenderTransitionPackage("builtinKinetic");
    ASSERT_NE(kinetic, nullptr);
    EXPECT_EQ(kinetic->id, "builtinKinetic");
    EXPECT_EQ(FindRenderTransitionPackage("builtinKinetic"), kinetic);
    for (const char* id : {"BuiltinKinetic", "builtinKinetic ", "", "builtin"}) {
        EXPECT_EQ(FindRenderTransitionPackage(id), nullptr) << '"' << id << '"';
    }
    for (const TransitionPackage& package : kvr::project::SmartTransitionCatalog()) {
        EXPECT_NE(package.id.rfind("builtin", 0), 0u) << "render-only packages stay out of the catalogue";
    }
}

TEST(LegacyTransitions, RenderOnlyPackagesCarryTheirParameters) {
    enum Display { Plain, Percent, Angle };
    struct Row {
        const wchar_t* name;
        double maximum, defaultValue, step;
        Display display;
    };
    struct Case {
        const char* id;
        const wchar_t* name;
        const wchar_t* category;
        const wchar_t* description;
        std::vector<Row> rows;
    } cases[] = {
        {"builtinKinetic",
         L"Kinetic",
         L"Kinetic",
         L"Two-input renderer for existing kinetic transitions.",
         {{L"Intensity", 200, 100, 0.4, Percent},
          {L"Variant", 5, 0, 1, Plain},
          {L"Amount", 300, 100, 0.4, Percent},
          {L"Direction", 360, 0, 0.5, Angle},
          {L"Easing", 5, 1, 1, Plain},
          {L"Motion Blur", 100, 30, 0.4, Percent}}},
        {"builtinSpatial",
         L"Spatial",
         L"3D",
         L"Two-input renderer for existing spatial transitions.",
         {{L"Intensity", 200, 100, 0.4, Percent},
          {L"Variant", 2, 0, 1, Plain},
          {L"Perspective", 200, 100, 0.4, Percent},
          {L"Shading", 200, 100, 0.4, Percent},
          {L"Travel", 200, 100, 0.4, Percent},
          {L"Softness", 200, 100, 0.4, Percent},
          {L"Center X", 100, 50, 0.4, Percent},
          {L"Center Y", 100, 50, 0.4, Percent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TransitionPackage* package = FindRenderTransitionPackage(c.id);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->name, c.name);
        EXPECT_EQ(package->category, c.category);
        EXPECT_EQ(package->description, c.description);
        EXPECT_EQ(package->version, 1u);
        EXPECT_EQ(package->capabilities, 0u);
        EXPECT_EQ(package->weight, kvr::project::TransitionWeight::Light);
        EXPECT_EQ(package->preferredDuration, 0);
        EXPECT_EQ(package->handover, 0.5);
        EXPECT_EQ(package->pairedAudioTransition, TransitionType::ConstantPower);
        ASSERT_EQ(package->params.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const EffectParam& p = package->params[i];
            const Row& row = c.rows[i];
            SCOPED_TRACE(vy::ToUtf8(row.name));
            EXPECT_EQ(p.name, row.name);
            EXPECT_EQ(p.kind, kvr::project::EffectParamKind::Number);
            EXPECT_EQ(p.minimum, 0);
            EXPECT_EQ(p.maximum, row.maximum);
            EXPECT_EQ(p.defaultValue, row.defaultValue);
            EXPECT_EQ(p.value, (vy::Curve{row.defaultValue, {}}));
            EXPECT_EQ(p.step, row.step);
            EXPECT_EQ(p.percent, row.display == Percent);
            EXPECT_EQ(p.degrees, row.display == Angle);
            EXPECT_TRUE(p.options.empty());
        }
    }
}

}  // namespace
