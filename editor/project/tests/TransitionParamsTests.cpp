#include "editor/project/TransitionParams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/TransitionPackage.h"
#include "framework/base/Text.h"

namespace {

using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::TransitionParams;
using kvr::project::TransitionType;

std::vector<std::wstring> Names(const std::vector<EffectParam>& params) {
    std::vector<std::wstring> names;
    for (const EffectParam& param : params) names.push_back(param.name);
    return names;
}

TEST(TransitionParams, TypesWithoutParametersGetEmptyLists) {
    std::vector<std::uint32_t> empty = {0, 1, 2, 3, 55, 56, 57, 58, 1000};
    for (std::uint32_t creative = 15; creative <= 54; ++creative) empty.push_back(creative);
    for (std::uint32_t value : empty) {
        EXPECT_TRUE(TransitionParams(static_cast<TransitionType>(value)).empty()) << value;
    }
}

TEST(TransitionParams, FixedTypesGetTheirParametersInOrder) {
    struct Row {
        const wchar_t* name;
        double defaultValue, maximum;
        bool percent;
    };
    struct Case {
        TransitionType type;
        std::vector<Row> rows;
    } cases[] = {
        {TransitionType::WipeLeft,
         {{L"Angle", 180, 360, false},
          {L"Softness", 2, 100, true},
          {L"Border", 0, 100, true},
          {L"Border Color", 0, 1, false}}},
        {TransitionType::WipeRight,
         {{L"Angle", 0, 360, false},
          {L"Softness", 2, 100, true},
          {L"Border", 0, 100, true},
          {L"Border Color", 0, 1, false}}},
        {TransitionType::BoxTurn, {{L"Perspective", 100, 200, true}, {L"Shading", 100, 200, true}}},
        {TransitionType::SphereReveal,
         {{L"Refraction", 100, 200, true},
          {L"Edge Softness", 100, 200, true},
          {L"Center X", 50, 100, true},
          {L"Center Y", 50, 100, true}}},
        {TransitionType::CardFlip,
         {{L"Travel", 100, 200, true}, {L"Perspective", 100, 150, true}, {L"Shading", 100, 200, true}}},
    };
    for (const Case& c : cases) {
        const std::vector<EffectParam> params = TransitionParams(c.type);
        ASSERT_EQ(params.size(), c.rows.size()) << kvr::project::TransitionTypeKey(c.type);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const EffectParam& p = params[i];
            SCOPED_TRACE(std::string(kvr::project::TransitionTypeKey(c.type)) + " " + vy::ToUtf8(p.name));
            EXPECT_EQ(p.name, c.rows[i].name);
            EXPECT_EQ(p.defaultValue, c.rows[i].defaultValue);
            EXPECT_EQ(p.value.constant, c.rows[i].defaultValue);
            EXPECT_TRUE(p.value.keys.empty());
            EXPECT_EQ(p.minimum, 0);
            EXPECT_EQ(p.maximum, c.rows[i].maximum);
            EXPECT_EQ(p.percent, c.rows[i].percent);
            const bool choice = p.name == L"Border Color";
            EXPECT_EQ(p.kind, choice ? EffectParamKind::Choice : EffectParamKind::Number);
            EXPECT_EQ(p.degrees, p.name == L"Angle");
            EXPECT_EQ(p.step, choice ? 1 : p.degrees ? 0.5 : 0.4);
            const std::vector<std::wstring> options = {L"White", L"Black"};
            EXPECT_EQ(p.options, choice ? options : std::vector<std::wstring>());
        }
    }
}

TEST(TransitionParams, KineticTypesShareOneShapeWithTheirOwnDefaults) {
    struct Case {
        TransitionType type;
        double amount, amountMaximum, direction, easing, motionBlur;
    } cases[] = {
        {TransitionType::KineticZoomIn, 40, 300, 0, 2, 25},
        {TransitionType::KineticZoomOut, 40, 300, 0, 2, 25},
        {TransitionType::KineticPush, 100, 200, 180, 1, 20},
        {TransitionType::KineticSlide, 100, 200, 180, 5, 15},
        {TransitionType::KineticWhipPan, 100, 300, 180, 1, 85},
        {TransitionType::KineticGlide, 8, 100, 90, 1, 0},
    };
    const std::vector<std::wstring> eases = {L"Linear",  L"Smooth",     L"Ease Out",
                                             L"Ease In", L"Anticipate", L"Overshoot"};
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::project::TransitionTypeKey(c.type));
        const std::vector<EffectParam> params = TransitionParams(c.type);
        EXPECT_EQ(params, kvr::project::MakeKineticParams(c.type));
        ASSERT_EQ(Names(params),
                  (std::vector<std::wstring>{L"Amount", L"Direction", L"Easing", L"Motion Blur"}));
        EXPECT_EQ(params[0].defaultValue, c.amount);
        EXPECT_EQ(params[0].maximum, c.amountMaximum);
        EXPECT_TRUE(params[0].percent);
        EXPECT_EQ(params[1].defaultValue, c.direction);
        EXPECT_EQ(params[1].maximum, 360);
        EXPECT_TRUE(params[1].degrees);
        EXPECT_EQ(params[2].kind, EffectParamKind::Choice);
        EXPECT_EQ(params[2].defaultValue, c.easing);
        EXPECT_EQ(params[2].value.constant, c.easing);
        EXPECT_EQ(params[2].options, eases);
        EXPECT_EQ(params[2].maximum, 5);
        EXPECT_EQ(params[2].step, 1);
        EXPECT_EQ(params[3].defaultValue, c.motionBlur);
        EXPECT_EQ(params[3].maximum, 100);
    }
    EXPECT_TRUE(kvr::project::MakeKineticParams(TransitionType::WipeLeft).empty());
}

TEST(TransitionParams, SmartTransitionsTakeTheirPackagesListAndOtherTypesIgnoreThePackage) {
    EXPECT_TRUE(TransitionParams(TransitionType::SmartTransition, "noSuchPackage").empty());
    EXPECT_EQ(TransitionParams(TransitionType::SmartTransition, "melt"),
              kvr::project::SmartTransitionParams("melt"));
    EXPECT_EQ(TransitionParams(TransitionType::KineticPush, "melt"),
              TransitionParams(TransitionType::KineticPush));
}

TEST(TransitionParams, EveryCallReturnsAnIndependentList) {
    std::vector<EffectParam> first = TransitionParams(TransitionType::SphereReveal);
    first[0].value.constant = 7;
    first[0].options.push_back(L"changed");
    const std::vector<EffectParam> second = TransitionParams(TransitionType::SphereReveal);
    EXPECT_EQ(second[0].value.constant, 100);
    EXPECT_TRUE(second[0].options.empty());
}

}  // namespace
