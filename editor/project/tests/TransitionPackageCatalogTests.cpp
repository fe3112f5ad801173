#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/project/TransitionPackage.h"
#include "editor/project/tests/TransitionPackageTesting.h"
#include "framework/base/Text.h"
#include "framework/core/TimeBase.h"

namespace {

using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::FindSmartTransition;
using kvr::project::SmartTransitionCatalog;
using kvr::project::TransitionCapability;
using kvr::project::TransitionPackage;
using kvr::project::TransitionType;
using kvr::project::TransitionWeight;
using kvr::project::testing::AppliesAt;
using kvr::project::testing::PackageProblems;

struct ShippedRow {
    const char* id;
    const wchar_t* name;
    const wchar_t* category;
    std::int64_t centiseconds;  // preferred duration
    std::size_t paramCount;
};

// In catalogue order: panels and drag items hold positions into it.
constexpr ShippedRow kShipped[] = {
    {"dissolve", L"Dissolve", L"Blend", 0, 5},
    {"wipe", L"Wipe", L"Wipe", 0, 6},
    {"shapeBand", L"Shape Band", L"Wipe", 80, 8},
    {"chromaBloom", L"Chroma Bloom", L"Warp", 0, 4},
    {"melt", L"Melt", L"Warp", 0, 4},
    {"kaleidoscopeFold", L"Kaleidoscope Fold", L"Warp", 0, 4},
    {"heatPass", L"Heat Pass", L"Warp", 0, 4},
    {"colorBridge", L"Sampled Color Fade", L"Dissolve", 0, 3},
    {"lumaDissolve", L"Luma Dissolve", L"Dissolve", 0, 3},
    {"channelChange", L"Channel Change", L"Analog", 75, 8},
    {"crtCollapse", L"CRT Power Cycle", L"Analog", 80, 5},
    {"uhfDialSpin", L"UHF Dial Spin", L"Analog", 100, 5},
    {"verticalRoll", L"Vertical Roll", L"Analog", 90, 5},
    {"signalDropout", L"Signal Dropout", L"Analog", 80, 5},
    {"degaussSwap", L"Degauss", L"Analog", 70, 5},
    {"slideCarousel", L"Slide Change", L"Projection", 110, 6},
    {"lensRevolver", L"Lens Revolver", L"Optical", 80, 4},
    {"gateFlare", L"Gate Flare", L"Optical", 90, 6},
    {"imageCircle", L"Image Circle", L"Optical", 120, 6},
    {"filterSlide", L"Filter Slide", L"Optical", 100, 6},
    {"anamorphicPull", L"Anamorphic Pull", L"Optical", 110, 5},
    {"catchCut", L"Catch Cut", L"Camera", 70, 3},
    {"dualCanvas", L"Dual Canvas", L"Camera", 90, 2},
    {"exposureSlam", L"Exposure Slam", L"Optical", 60, 3},
    {"panelSpread", L"Panel Spread", L"Graphic", 120, 3},
    {"freezeBeat", L"Freeze Beat", L"Camera", 50, 2},
    {"corridorFold", L"Corridor Fold", L"Space", 100, 2},
    {"thresholdShift", L"Threshold Shift", L"Space", 70, 2},
    {"bureauStamp", L"Bureau Stamp", L"Graphic", 80, 2},
    {"stutterCut", L"Stutter Cut", L"Time", 80, 3},
    {"rewindBridge", L"Rewind Bridge", L"Time", 100, 2},
    {"facetFracture", L"Facet Fracture", L"Optical", 90, 3},
    {"lightBurn", L"Light Reveal", L"Optical", 80, 3},
    {"doublePlate", L"Double Plate", L"Optical", 110, 2},
    {"spiralGate", L"Spiral Gate", L"Optical", 100, 2},
    {"strandDraw", L"Strand Draw", L"Graphic", 100, 2},
    {"chapterSmash", L"Chapter Smash", L"Graphic", 70, 2},
    {"safeCircle", L"Safe Circle", L"Optical", 90, 2},
    {"fogFront", L"Fog Front", L"Optical", 120, 2},
    {"horrorFlash", L"Horror Flash", L"Time", 40, 2},
    {"timefall", L"Rain Dissolve", L"Optical", 120, 2},
    {"snapshotHold", L"Snapshot Hold", L"Graphic", 100, 2},
    {"concreteIris", L"Concrete Iris", L"Space", 100, 2},
    {"timeSkip", L"Time Skip", L"Time", 120, 2},
    {"springPush", L"Spring Push", L"Kinetic", 70, 5},
    {"glideSweep", L"Glide Sweep", L"Kinetic", 85, 5},
    {"scaleRelay", L"Scale Relay", L"Kinetic", 70, 5},
    {"scaleRetreat", L"Scale Retreat", L"Kinetic", 85, 5},
    {"elasticArc", L"Elastic Arc", L"Kinetic", 85, 5},
    {"tiltDissolve", L"Tilt Dissolve", L"Kinetic", 80, 5},
    {"stretchFlow", L"Stretch Flow", L"Kinetic", 70, 5},
    {"squeezeRelease", L"Squeeze Release", L"Kinetic", 75, 5},
    {"rippleDrift", L"Ripple Drift", L"Kinetic", 90, 5},
    {"lensDrift", L"Lens Drift", L"Kinetic", 90, 5},
    {"cornerLift", L"Corner Lift", L"Kinetic", 80, 5},
    {"ribbonFlow", L"Ribbon Flow", L"Kinetic", 85, 5},
    {"focusPull", L"Focus Pull", L"Modern", 80, 5},
    {"veilSweep", L"Veil Sweep", L"Modern", 85, 5},
    {"contourFlow", L"Contour Flow", L"Modern", 95, 5},
    {"frameBloom", L"Frame Bloom", L"Modern", 95, 5},
    {"prismSweep", L"Prism Sweep", L"Modern", 80, 5},
    {"sliceCascade", L"Slice Cascade", L"Modern", 90, 5},
    {"glassSlide", L"Glass Slide", L"Photographic", 120, 7},
    {"glassDissolve", L"Glass Overlap", L"Photographic", 120, 7},
    {"silverBurn", L"Silver Burn", L"Photographic", 120, 7},
    {"raySweep", L"Ray Sweep", L"Photographic", 120, 7},
    {"dvSplice", L"DV Splice", L"Archive", 65, 7},
    {"tapeHandoff", L"Tape Handoff", L"Archive", 110, 7},
    {"phosphorVeil", L"Phosphor Veil", L"Archive", 110, 7},
    {"archiveGate", L"Archive Gate", L"Archive", 110, 7},
    {"projectorAdvance", L"Projector Advance", L"Archive", 100, 7},
    {"paperBurn", L"Paper Burn", L"Material Burns", 140, 8},
    {"filmBurn", L"Film Burn", L"Material Burns", 140, 8},
    {"plasticBurn", L"Plastic Burn", L"Material Burns", 140, 8},
};

const TransitionPackage& Package(const char* id) {
    const TransitionPackage* package = FindSmartTransition(id);
    EXPECT_NE(package, nullptr) << id;
    static const TransitionPackage kMissing;
    return package ? *package : kMissing;
}

TEST(SmartTransitionCatalog, RowsKeepTheirOrderNamesCategoriesDurationsAndParameterCounts) {
    const std::vector<TransitionPackage>& catalog = SmartTransitionCatalog();
    ASSERT_EQ(catalog.size(), std::size(kShipped));
    std::size_t totalParams = 0;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const TransitionPackage& package = catalog[i];
        const ShippedRow& row = kShipped[i];
        SCOPED_TRACE("row " + std::to_string(i + 1) + " " + row.id);
        EXPECT_EQ(package.id, row.id);
        EXPECT_EQ(package.name, row.name);
        EXPECT_EQ(package.category, row.category);
        EXPECT_EQ(package.preferredDuration, row.centiseconds * vy::kTicksPerSecond / 100);
        EXPECT_EQ(package.params.size(), row.paramCount);
        EXPECT_EQ(package.version, 1u);
        EXPECT_EQ(package.weight, TransitionWeight::Light);
        totalParams += package.params.size();
    }
    EXPECT_EQ(totalParams, 336u);
    EXPECT_EQ(Package("paperBurn").preferredDuration, 355'622'400'000);
    EXPECT_EQ(Package("shapeBand").preferredDuration, 203'212'800'000);
}

TEST(SmartTransitionCatalog, SixteenCategoriesHoldTheirRows) {
    const std::map<std::wstring, int> expected = {
        {L"Optical", 13},     {L"Kinetic", 12}, {L"Analog", 6}, {L"Modern", 6},
        {L"Graphic", 5},      {L"Archive", 5},  {L"Warp", 4},   {L"Time", 4},
        {L"Photographic", 4}, {L"Camera", 3},   {L"Space", 3},  {L"Material Burns", 3},
        {L"Wipe", 2},         {L"Dissolve", 2}, {L"Blend", 1},  {L"Projection", 1},
    };
    std::map<std::wstring, int> sizes;
    for (const TransitionPackage& package : SmartTransitionCatalog()) ++sizes[package.category];
    EXPECT_EQ(sizes, expected);
}

TEST(SmartTransitionCatalog, HandoversPairedAudioAndExtraInputTimesDifferOnlyWhereShipped) {
    const std::map<std::string, double> handovers = {
        {"channelChange", 0.45}, {"verticalRoll", 0.38}, {"signalDropout", 0.72}, {"gateFlare", 0.44},
        {"catchCut", 0.4},       {"dualCanvas", 0.55},   {"panelSpread", 0.65},   {"freezeBeat", 0.7},
        {"bureauStamp", 0.45},   {"doublePlate", 0.55},  {"snapshotHold", 0.6},
    };
    const std::set<std::string> extraInputTimes = {
        "colorBridge", "catchCut", "freezeBeat", "rewindBridge", "horrorFlash", "snapshotHold", "timeSkip"};
    const std::set<std::string> constantGain = {
        "channelChange", "crtCollapse", "uhfDialSpin",  "signalDropout", "slideCarousel",
        "panelSpread",   "bureauStamp", "stutterCut",   "rewindBridge",  "strandDraw",
        "chapterSmash",  "horrorFlash", "snapshotHold", "timeSkip"};
    for (const TransitionPackage& package : SmartTransitionCatalog()) {
        SCOPED_TRACE(package.id);
        const auto handover = handovers.find(package.id);
        EXPECT_EQ(package.handover, handover == handovers.end() ? 0.5 : handover->second);
        EXPECT_EQ(package.capabilities,
                  extraInputTimes.count(package.id) ? TransitionCapability::ExtraInputTimes : 0u);
        EXPECT_EQ(package.pairedAudioTransition, constantGain.count(package.id)
                                                     ? TransitionType::ConstantGain
                                                     : TransitionType::ConstantPower);
    }
}

TEST(SmartTransitionCatalog, EveryRowKeepsThePackageRules) {
    EXPECT_EQ(PackageProblems(SmartTransitionCatalog()), std::vector<std::string>{});
}

TEST(SmartTransitionCatalog, EveryRowStartsWithTheSameIntensity) {
    for (const TransitionPackage& package : SmartTransitionCatalog()) {
        SCOPED_TRACE(package.id);
        ASSERT_FALSE(package.params.empty());
        const EffectParam& intensity = package.params.front();
        EXPECT_EQ(intensity.name, L"Intensity");
        EXPECT_EQ(intensity.kind, EffectParamKind::Number);
        EXPECT_EQ(intensity.minimum, 0);
        EXPECT_EQ(intensity.maximum, 200);
        EXPECT_EQ(intensity.defaultValue, 100);
        EXPECT_TRUE(intensity.percent);
    }
}

TEST(SmartTransitionCatalog, ParameterKindsAndInspectorStepsFollowTheirDisplay) {
    const std::set<std::wstring> counts = {L"Count", L"Segments", L"Static Size"};
    const std::set<std::wstring> dials = {L"Stations", L"Clicks"};
    int choices = 0, angles = 0, percentages = 0, plain = 0;
    const std::vector<TransitionPackage>& catalog = SmartTransitionCatalog();
    for (std::size_t row = 0; row < catalog.size(); ++row) {
        const bool plainRow = row + 1 >= 22 && row + 1 <= 44;
        for (const EffectParam& param : catalog[row].params) {
            SCOPED_TRACE(catalog[row].id + " " + vy::ToUtf8(param.name));
            double step = 0;
            if (param.kind == EffectParamKind::Choice) {
                ++choices;
                step = 0.05;
            } else if (param.degrees) {
                ++angles;
                step = catalog[row].id == "kaleidoscopeFold" && param.name == L"Twist" ? 0.6 : 0.5;
            } else if (param.percent) {
                ++percentages;
                step = 0.4;
            } else {
                ++plain;
                step = plainRow ? 0.4 : counts.count(param.name) ? 0.05 : dials.count(param.name) ? 0.06 : -1;
            }
            EXPECT_EQ(param.step, step);
        }
    }
    EXPECT_EQ(choices, 7);
    EXPECT_EQ(angles, 30);
    EXPECT_EQ(percentages, 265);
    EXPECT_EQ(plain, 34);
}

TEST(SmartTransitionCatalog, ShapeBandMasksFollowItsShape) {
    const TransitionPackage& shapeBand = Package("shapeBand");
    ASSERT_EQ(shapeBand.params.size(), 8u);
    const EffectParam& shape = shapeBand.params[1];
    EXPECT_EQ(shape.name, L"Shape");
    EXPECT_TRUE(shape.extraFlag);
    EXPECT_EQ(shape.options.size(), 20u);
    struct Case {
        const wchar_t* shapeName;
        double shapeIndex;
        bool angle, count, stagger;
    } cases[] = {
        {L"Iris", 3, false, false, false},
        {L"Steps", 1, true, true, true},
        {L"Slide", 0, true, false, false},
        {L"Grid", 18, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vy::ToUtf8(c.shapeName));
        EXPECT_EQ(shape.options[static_cast<std::size_t>(c.shapeIndex)], c.shapeName);
        EXPECT_EQ(AppliesAt(shapeBand.params[2], c.shapeIndex), c.angle);
        EXPECT_EQ(AppliesAt(shapeBand.params[3], c.shapeIndex), c.count);
        EXPECT_EQ(AppliesAt(shapeBand.params[4], c.shapeIndex), c.stagger);
        for (std::size_t always = 5; always < shapeBand.params.size(); ++always) {
            EXPECT_TRUE(AppliesAt(shapeBand.params[always], c.shapeIndex))
                << vy::ToUtf8(shapeBand.params[always].name);
        }
    }
    for (const TransitionPackage& package : SmartTransitionCatalog()) {
        if (package.id == "shapeBand") continue;
        for (const EffectParam& param : package.params) {
            EXPECT_EQ(param.extraValue, 0u) << package.id;
            EXPECT_FALSE(param.extraFlag) << package.id;
        }
    }
}

TEST(SmartTransitionCatalog, FamiliesShareTheirPrefixesAndDifferInTheirOwnParameters) {
    const auto names = [](const char* id) {
        std::vector<std::wstring> result;
        for (const EffectParam& param : Package(id).params) result.push_back(param.name);
        return result;
    };
    EXPECT_EQ(names("glassSlide"), names("glassDissolve"));
    EXPECT_EQ(names("paperBurn").back(), L"Charring");
    EXPECT_EQ(names("filmBurn").back(), L"Desaturation");
    EXPECT_EQ(names("plasticBurn").back(), L"Refraction");
    EXPECT_EQ(Package("projectorAdvance").params[1].defaultValue, 65);
    EXPECT_EQ(Package("dvSplice").params[2].defaultValue, 30);
    EXPECT_EQ(names("springPush"),
              (std::vector<std::wstring>{L"Intensity", L"Direction", L"Amount", L"Elasticity", L"Softness"}));
    EXPECT_EQ(Package("elasticArc").params[1].defaultValue, 315);
}

TEST(SmartTransitionCatalog, PackageRulesReportABrokenRowByItsId) {
    struct Case {
        const char* label;
        void (*breakRow)(TransitionPackage&);
        const char* problem;
    } cases[] = {
        {"repeated id", [](TransitionPackage& p) { p.id = "dissolve"; }, "Package dissolve repeats an id."},
        {"no parameters", [](TransitionPackage& p) { p.params.clear(); },
         "Package wipe does not carry Intensity as its first parameter."},
        {"handover at the end", [](TransitionPackage& p) { p.handover = 1; },
         "Package wipe has a handover outside its own span."},
        {"default past its range", [](TransitionPackage& p) { p.params[2].defaultValue = 400; },
         "Package wipe has a parameter default outside its range."},
        {"shadow without depth",
         [](TransitionPackage& p) {
             p.capabilities = TransitionCapability::Shadow;
             p.weight = TransitionWeight::Heavy;
         },
         "Package wipe declares a shadow without depth."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<TransitionPackage> packages = SmartTransitionCatalog();
        c.breakRow(packages[1]);
        const std::vector<std::string> problems = PackageProblems(packages);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.front(), c.problem);
    }
}

}  // namespace
