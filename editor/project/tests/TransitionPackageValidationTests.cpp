#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/TransitionPackage.h"

namespace kvr::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

EffectParam Param(const wchar_t* name, double minimum, double maximum, double defaultValue) {
    EffectParam param;
    param.name = name;
    param.minimum = minimum;
    param.maximum = maximum;
    param.defaultValue = defaultValue;
    return param;
}

TransitionPackage GoodPackage(const char* id) {
    TransitionPackage package;
    package.id = id;
    package.name = L"Name";
    package.category = L"Category";
    package.description = L"Description.";
    package.params = {Param(L"Intensity", 0, 200, 100), Param(L"Amount", 0, 100, 50)};
    return package;
}

TEST(SmartTransitionValidation, TheShippedCatalogPassesAndLeavesTheMessageAlone) {
    std::string error = "earlier";
    EXPECT_TRUE(ValidateSmartTransitionCatalog(&error));
    EXPECT_EQ(error, "earlier");
    EXPECT_TRUE(ValidateSmartTransitionCatalog(nullptr));
}

TEST(SmartTransitionValidation, EachRuleReportsTheFirstViolationInItsOwnSentence) {
    using Change = std::function<void(TransitionPackage&)>;
    struct Case {
        const char* label;
        Change change;
        const char* message;  // empty when the package passes
    };
    const auto caps = [](std::uint32_t bits, TransitionWeight weight) {
        return [=](TransitionPackage& p) {
            p.capabilities = bits;
            p.weight = weight;
        };
    };
    const Case cases[] = {
        {"no id", [](TransitionPackage& p) { p.id.clear(); }, "A Smart Transition package has no id."},
        {"no description", [](TransitionPackage& p) { p.description.clear(); },
         "Package b is missing a name, category, or description."},
        {"version 0", [](TransitionPackage& p) { p.version = 0; }, "Package b has version 0."},
        {"no parameters at all", [](TransitionPackage& p) { p.params.clear(); },
         "Package b does not carry Intensity as its first parameter."},
        {"Intensity second", [](TransitionPackage& p) { std::swap(p.params[0], p.params[1]); },
         "Package b does not carry Intensity as its first parameter."},
        {"handover 0", [](TransitionPackage& p) { p.handover = 0; },
         "Package b has a handover outside its own span."},
        {"handover 1", [](TransitionPackage& p) { p.handover = 1; },
         "Package b has a handover outside its own span."},
        {"handover NaN", [](TransitionPackage& p) { p.handover = kNaN; },
         "Package b has a handover outside its own span."},
        {"handover 0.38", [](TransitionPackage& p) { p.handover = 0.38; }, ""},
        {"negative duration", [](TransitionPackage& p) { p.preferredDuration = -1; },
         "Package b has a negative preferred duration."},
        {"duration 0", [](TransitionPackage& p) { p.preferredDuration = 0; }, ""},
        {"video pairing",
         [](TransitionPackage& p) { p.pairedAudioTransition = TransitionType::SmartTransition; },
         "Package b pairs with something that is not an audio transition."},
        {"constant gain pairing",
         [](TransitionPackage& p) { p.pairedAudioTransition = TransitionType::ConstantGain; }, ""},
        {"extra input times, light", caps(TransitionCapability::ExtraInputTimes, TransitionWeight::Light),
         ""},
        {"depth, middle", caps(TransitionCapability::Depth, TransitionWeight::Middle),
         "Package b declares geometry, depth, or a shadow but is not classed Heavy."},
        {"generator, light", caps(0x10, TransitionWeight::Light),
         "Package b declares a generator but is classed Light."},
        {"generator, middle", caps(0x20, TransitionWeight::Middle), ""},
        {"heavy shadow without depth", caps(TransitionCapability::Shadow, TransitionWeight::Heavy),
         "Package b declares a shadow without depth."},
        {"heavy shadow with depth",
         caps(TransitionCapability::Shadow | TransitionCapability::Depth, TransitionWeight::Heavy), ""},
        {"unnamed parameter", [](TransitionPackage& p) { p.params.push_back(Param(L"", 0, 1, 0)); },
         "Package b has a parameter with no name."},
        {"names differing in case",
         [](TransitionPackage& p) { p.params.push_back(Param(L"amount", 0, 1, 0)); }, ""},
        {"repeated name", [](TransitionPackage& p) { p.params.push_back(Param(L"Amount", 0, 1, 0)); },
         "Package b repeats a parameter name."},
        {"default at both bounds",
         [](TransitionPackage& p) {
             p.params = {Param(L"Intensity", 0, 1, 0), Param(L"X", 0, 1, 1)};
         },
         ""},
        {"default above", [](TransitionPackage& p) { p.params[1].defaultValue = 101; },
         "Package b has a parameter default outside its range."},
        {"NaN default", [](TransitionPackage& p) { p.params[1].defaultValue = kNaN; },
         "Package b has a parameter default outside its range."},
    };
    for (const Case& c : cases) {
        std::vector<TransitionPackage> packages = {GoodPackage("a"), GoodPackage("b"), GoodPackage("c")};
        c.change(packages[1]);
        packages[2].version = 0;  // a later fault never hides behind an earlier one
        std::string error = "earlier";
        EXPECT_FALSE(detail::ValidatePackages(packages, &error)) << c.label;
        EXPECT_EQ(error, std::string(*c.message ? c.message : "Package c has version 0.")) << c.label;
    }
}

TEST(SmartTransitionValidation, ARepeatedIdFailsAtItsSecondOccurrence) {
    const std::vector<TransitionPackage> packages = {GoodPackage("a"), GoodPackage("b"), GoodPackage("a")};
    std::string error;
    EXPECT_FALSE(detail::ValidatePackages(packages, &error));
    EXPECT_EQ(error, "Two Smart Transition packages share the id a.");
    EXPECT_FALSE(detail::ValidatePackages(packages, nullptr));
}

}  // namespace
}  // namespace kvr::project
