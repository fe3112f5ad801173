#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/Clip.h"
#include "framework/core/TimeBase.h"

namespace {

using kvr::project::ConformTransitionParams;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::MakeSmartTransition;
using kvr::project::MakeTransition;
using kvr::project::Transition;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Transition Placed(TransitionType type, std::int64_t cut, std::int64_t duration,
                  TransitionAlignment alignment = TransitionAlignment::Centered) {
    Transition transition = MakeTransition(type, 1);
    transition.cutPoint = cut;
    transition.duration = duration;
    transition.alignment = alignment;
    return transition;
}

TEST(TransitionTiming, TheSpanStartsWhereItsAlignmentPlacesIt) {
    struct Case {
        const char* label;
        std::int64_t cut, duration;
        TransitionAlignment alignment;
        std::int64_t start;
    } cases[] = {
        {"centred", 1000, 7, TransitionAlignment::Centered, 997},
        {"at the cut", 1000, 7, TransitionAlignment::StartAtCut, 1000},
        {"ending at the cut", 1000, 7, TransitionAlignment::EndAtCut, 993},
        {"unknown alignment centres", 1000, 7, static_cast<TransitionAlignment>(9), 997},
        {"negative half truncates toward zero", 1000, -7, TransitionAlignment::Centered, 1003},
        {"saturates above", kMax, -kMax, TransitionAlignment::EndAtCut, kMax},
        {"saturates below", kMin, kMax, TransitionAlignment::EndAtCut, kMin},
        {"extreme centred", kMin, kMax, TransitionAlignment::Centered, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Placed(TransitionType::CrossDissolve, c.cut, c.duration, c.alignment).Start(), c.start)
            << c.label;
    }
}

TEST(TransitionTiming, ProgressAndVisualProgressStayWithinTheSpan) {
    struct Case {
        const char* label;
        TransitionType type;
        std::int64_t cut, duration;
        bool freeze;
        double freezePhase;
        std::int64_t time;
        double progress, visual;
    } cases[] = {
        {"span start", TransitionType::CrossDissolve, 1000, 7, false, 0.5, 997, 0, 0},
        {"span end", TransitionType::CrossDissolve, 1000, 7, false, 0.5, 1004, 1, 1},
        {"at the cut", TransitionType::CrossDissolve, 1000, 7, false, 0.5, 1000, 3.0 / 7, 3.0 / 7},
        {"before the span", TransitionType::CrossDissolve, 1000, 7, false, 0.5, -50, 0, 0},
        {"after the span", TransitionType::CrossDissolve, 1000, 7, false, 0.5, 5000, 1, 1},
        {"no duration", TransitionType::CrossDissolve, 1000, 0, false, 0.5, -50, 1, 1},
        {"negative duration", TransitionType::CrossDissolve, 1000, -7, false, 0.5, 997, 1, 1},
        {"frozen", TransitionType::WipeLeft, 1000, 7, true, 0.25, 1004, 1, 0.25},
        {"frozen before the span", TransitionType::WipeLeft, 1000, 7, true, 0.25, 0, 0, 0.25},
        {"frozen past the end", TransitionType::WipeLeft, 1000, 7, true, 1.7, 997, 0, 1},
        {"frozen below the start", TransitionType::WipeLeft, 1000, 7, true, -0.3, 1004, 1, 0},
        {"frozen at NaN", TransitionType::WipeLeft, 1000, 7, true, kNaN, 997, 0, 0.5},
        {"frozen at infinity", TransitionType::WipeLeft, 1000, 7, true, INFINITY, 997, 0, 0.5},
        {"frozen without duration", TransitionType::SmartTransition, 1000, 0, true, 0.25, 997, 1, 0.25},
        {"equal power ignores the freeze", TransitionType::ConstantPower, 1000, 7, true, 0.25, 1004, 1, 1},
        {"linear fade ignores the freeze", TransitionType::ConstantGain, 1000, 7, true, 0.25, 997, 0, 0},
        {"extreme ticks before", TransitionType::CrossDissolve, kMax, kMax, false, 0.5, kMin, 0, 0},
        {"extreme ticks within", TransitionType::CrossDissolve, kMax, kMax, false, 0.5, kMax, 0.5, 0.5},
        {"extreme ticks after", TransitionType::CrossDissolve, kMin, kMax, false, 0.5, kMax, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Transition transition = Placed(c.type, c.cut, c.duration);
        transition.freeze = c.freeze;
        transition.freezePhase = c.freezePhase;
        EXPECT_DOUBLE_EQ(transition.Progress(c.time), c.progress);
        EXPECT_DOUBLE_EQ(transition.VisualProgress(c.time), c.visual);
    }
}

TEST(TransitionParameters, FindMatchesNamesExactly) {
    Transition push = MakeTransition(TransitionType::KineticPush, 3);
    const Transition& constant = push;
    ASSERT_NE(push.Find(L"Amount"), nullptr);
    EXPECT_EQ(push.Find(L"Amount"), &push.params[0]);
    EXPECT_EQ(constant.Find(L"Motion Blur"), &push.params[3]);
    EXPECT_EQ(push.Find(L"amount"), nullptr);
    EXPECT_EQ(push.Find(L"Amount "), nullptr);
    EXPECT_EQ(push.Find(L""), nullptr);
    push.params.push_back(EffectParam{});
    EXPECT_EQ(constant.Find(L""), &push.params[4]);
}

TEST(TransitionParameters, EvaluateReadsTheCurveThenTheDefinitionThenZero) {
    Transition push = MakeTransition(TransitionType::KineticPush, 3);
    push.Find(L"Direction")->value.SetKey(0, 0, vy::Interpolation::Linear);
    push.Find(L"Direction")->value.SetKey(100, 90, vy::Interpolation::Linear);
    Transition bare = push;
    bare.params.clear();

    Transition smart = MakeSmartTransition("wipe", 4, 0);
    smart.Find(L"Softness")->value.constant = 12;
    Transition smartBare = smart;
    smartBare.params.clear();
    Transition orphan = smartBare;
    orphan.package = "gone";

    struct Case {
        const char* label;
        const Transition& transition;
        const wchar_t* name;
        std::int64_t time;
        double value;
    } cases[] = {
        {"keyed value", push, L"Direction", 50, 45},
        {"static value", push, L"Amount", 50, 100},
        {"type default", bare, L"Amount", 50, 100},
        {"type default of a choice", bare, L"Easing", 0, 1},
        {"name the type lacks", push, L"Shading", 0, 0},
        {"smart value", smart, L"Softness", 0, 12},
        {"package default", smartBare, L"Softness", 0, 4},
        {"missing package", orphan, L"Softness", 0, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.transition.Evaluate(c.name, c.time), c.value) << c.label;
}

TEST(TransitionFactories, MakeTransitionGivesTheTypesDefaultsAndNothingElse) {
    const Transition glide = MakeTransition(TransitionType::KineticGlide, 77);
    EXPECT_EQ(glide.id, 77u);
    EXPECT_EQ(glide.type, TransitionType::KineticGlide);
    EXPECT_EQ(glide.params, kvr::project::TransitionParams(TransitionType::KineticGlide));
    EXPECT_EQ(glide.freezePhase, 0.5);
    EXPECT_FALSE(glide.freeze);
    EXPECT_EQ(glide.cutPoint, 0);
    EXPECT_EQ(glide.duration, 0);
    EXPECT_EQ(glide.alignment, TransitionAlignment::Centered);
    EXPECT_TRUE(glide.package.empty());
    EXPECT_EQ(glide.packageVersion, 0);
    EXPECT_EQ(glide.packageSeed, 0u);
    EXPECT_TRUE(MakeTransition(static_cast<TransitionType>(58), 1).params.empty());
}

TEST(TransitionFactories, MakeSmartTransitionCopiesThePackageAndSeedsIt) {
    struct Case {
        const char* package;
        std::int64_t duration;
    } cases[] = {
        {"shapeBand", 203'212'800'000},
        {"dissolve", 0},
        {"horrorFlash", vy::kTicksPerSecond * 4 / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        const Transition smart = MakeSmartTransition(c.package, 9, 5000);
        const kvr::project::TransitionPackage* package = kvr::project::FindSmartTransition(c.package);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(smart.id, 9u);
        EXPECT_EQ(smart.type, TransitionType::SmartTransition);
        EXPECT_EQ(smart.cutPoint, 5000);
        EXPECT_EQ(smart.duration, c.duration);
        EXPECT_EQ(smart.package, c.package);
        EXPECT_EQ(smart.packageVersion, 1);
        EXPECT_EQ(smart.packageSeed, kvr::project::MakeSmartTransitionSeed(c.package, 9, 5000));
        EXPECT_EQ(smart.params, package->params);
        EXPECT_EQ(smart.freezePhase, 0.5);
    }

    const Transition missing = MakeSmartTransition("notAPackage", 9, 5000);
    EXPECT_EQ(missing.id, 9u);
    EXPECT_EQ(missing.type, TransitionType::CrossDissolve);
    EXPECT_EQ(missing.cutPoint, 0);
    EXPECT_TRUE(missing.params.empty());
    EXPECT_TRUE(missing.package.empty());
    EXPECT_EQ(missing.packageSeed, 0u);
    EXPECT_EQ(missing.freezePhase, 0.5);
}

TEST(TransitionFactories, CopyingTheAuthoredLookKeepsTheReceiversPlaceAndType) {
    Transition source = MakeSmartTransition("melt", 2, 800);
    source.soundId = "whoosh";
    source.soundMediaId = 31;
    source.freeze = true;
    source.freezePhase = 0.3;
    Transition receiver = Placed(TransitionType::WipeLeft, 4000, 60, TransitionAlignment::EndAtCut);
    receiver.outgoingClipId = 5;
    receiver.incomingClipId = 6;

    receiver.CopyAuthoredLookFrom(source);
    EXPECT_EQ(receiver.type, TransitionType::WipeLeft);
    EXPECT_EQ(receiver.id, 1u);
    EXPECT_EQ(receiver.cutPoint, 4000);
    EXPECT_EQ(receiver.duration, 60);
    EXPECT_EQ(receiver.alignment, TransitionAlignment::EndAtCut);
    EXPECT_EQ(receiver.outgoingClipId, 5u);
    EXPECT_EQ(receiver.incomingClipId, 6u);
    EXPECT_EQ(receiver.params, source.params);
    EXPECT_EQ(receiver.package, "melt");
    EXPECT_EQ(receiver.packageVersion, source.packageVersion);
    EXPECT_EQ(receiver.packageSeed, source.packageSeed);
    EXPECT_EQ(receiver.soundId, "whoosh");
    EXPECT_EQ(receiver.soundMediaId, 31u);
    EXPECT_TRUE(receiver.freeze);
    EXPECT_EQ(receiver.freezePhase, 0.3);

    const std::vector<EffectParam> before = source.params;
    source.CopyAuthoredLookFrom(source);
    EXPECT_EQ(source.params, before);
    EXPECT_EQ(source.package, "melt");
}

TEST(TransitionFactories, DisplayNamesFollowThePackageWhileItExists) {
    Transition orphan = MakeSmartTransition("colorBridge", 1, 0);
    orphan.package = "gone";
    struct Case {
        const char* label;
        Transition transition;
        const wchar_t* name;
        const wchar_t* category;
    } cases[] = {
        {"smart", MakeSmartTransition("colorBridge", 1, 0), L"Sampled Color Fade", L"Dissolve"},
        {"smart without its package", orphan, L"Smart Transition", L"Smart"},
        {"fixed type", MakeTransition(TransitionType::WipeLeft, 1), L"Wipe Left", L"Wipe"},
        {"unknown type", MakeTransition(static_cast<TransitionType>(99), 1), L"Transition", L"Dissolve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kvr::project::TransitionDisplayName(c.transition), c.name);
        EXPECT_EQ(kvr::project::TransitionDisplayCategory(c.transition), c.category);
    }
}

TEST(TransitionConforming, StoredListsAreBroughtInLineByNameAndKind) {
    const auto wipe = [] { return MakeTransition(TransitionType::WipeLeft, 1); };
    struct Case {
        const char* label;
        std::function<void(Transition&)> store;  // how the stored list differs from today's
        bool replaced;
        std::function<void(Transition&)> expect;  // today's list, changed as the result should be
    } cases[] = {
        {"only values and keys differ",
         [](Transition& t) {
             t.Find(L"Softness")->value.constant = 250;
             t.Find(L"Angle")->value.SetKey(10, 30, vy::Interpolation::Linear);
         },
         false,
         [](Transition& t) {
             t.Find(L"Softness")->value.constant = 250;
             t.Find(L"Angle")->value.SetKey(10, 30, vy::Interpolation::Linear);
         }},
        {"changed range",
         [](Transition& t) {
             t.Find(L"Softness")->value.constant = 33;
             t.Find(L"Softness")->maximum = 50;
         },
         true, [](Transition& t) { t.Find(L"Softness")->value.constant = 33; }},
        {"extra parameter",
         [](Transition& t) {
             t.params.push_back(t.params[0]);
             t.params.back().name = L"Retired";
             t.Find(L"Border")->value.constant = 9;
         },
         true, [](Transition& t) { t.Find(L"Border")->value.constant = 9; }},
        {"changed kind",
         [](Transition& t) {
             t.Find(L"Border Color")->kind = EffectParamKind::Number;
             t.Find(L"Border Color")->value.constant = 1;
         },
         true, [](Transition&) {}},
        {"missing parameter", [](Transition& t) { t.params.erase(t.params.begin() + 1); }, true,
         [](Transition&) {}},
        // Parameters are read by name, so an order alone is no reason to replace the list.
        {"other order only", [](Transition& t) { std::swap(t.params[0], t.params[2]); }, false,
         [](Transition&) {}},
        {"other order and a changed range",
         [](Transition& t) {
             std::swap(t.params[0], t.params[2]);
             t.Find(L"Angle")->value.constant = 45;
             t.Find(L"Angle")->step = 3;
         },
         true, [](Transition& t) { t.Find(L"Angle")->value.constant = 45; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Transition stored = wipe();
        c.store(stored);
        const std::vector<EffectParam> before = stored.params;
        Transition expected = wipe();
        c.expect(expected);
        EXPECT_EQ(ConformTransitionParams(&stored), c.replaced);
        EXPECT_EQ(stored.params, c.replaced ? expected.params : before);
    }
}

TEST(TransitionConforming, SmartTransitionsConformToTheirPackageOnlyWhileItExists) {
    EXPECT_FALSE(ConformTransitionParams(nullptr));

    Transition smart = MakeSmartTransition("heatPass", 1, 0);
    smart.Find(L"Scale")->defaultValue = 70;
    smart.Find(L"Scale")->value.constant = 12;
    EXPECT_TRUE(ConformTransitionParams(&smart));
    EXPECT_EQ(smart.Find(L"Scale")->defaultValue, 40);
    EXPECT_EQ(smart.Find(L"Scale")->value.constant, 12);
    EXPECT_FALSE(ConformTransitionParams(&smart));

    Transition orphan = smart;
    orphan.package = "gone";
    orphan.params.pop_back();
    const std::vector<EffectParam> before = orphan.params;
    EXPECT_FALSE(ConformTransitionParams(&orphan));
    EXPECT_EQ(orphan.params, before);
}

}  // namespace
