#include "editor/project/ApertureMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/TimeBase.h"

namespace kvr::project {
namespace {

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

const vy::Curve& CurveOf(const Effect& effect, const wchar_t* name) {
    const EffectParam* param = effect.Find(name);
    static const vy::Curve none;
    EXPECT_NE(param, nullptr);
    return param ? param->value : none;
}

TEST(ApertureMoves, CatalogKeysShapesEdgesAndDefaults) {
    ASSERT_EQ(ApertureMoveCatalog().size(), 8u);
    ApertureMove move = ApertureMove::CinemaBarsIn;
    EXPECT_FALSE(ApertureMoveFromKey("", &move));
    EXPECT_TRUE(ApertureMoveFromKey("slit_open_tall", &move));
    EXPECT_EQ(move, ApertureMove::SlitOpenTall);
    EXPECT_FALSE(ApertureMoveFromKey("Slit_Open_Tall", nullptr));
    EXPECT_EQ(ApertureMoveEdgeOf(ApertureMove::CinemaBarsIn), 0);
    EXPECT_EQ(ApertureMoveEdgeOf(ApertureMove::SlitCloseTall), 1);
    EXPECT_EQ(ApertureMoveShape(ApertureMove::SlitCloseTall), 3);
    const auto outside = static_cast<ApertureMove>(9);
    EXPECT_EQ(ApertureMoveEndAmount(outside), 100);
    EXPECT_EQ(std::wstring(ApertureMoveName(outside)), L"Aperture Move");
    EXPECT_EQ(std::string(ApertureMoveKey(outside)), "");
    EXPECT_EQ(DefaultApertureMoveParams(ApertureMove::AcademyFrameOut).aspect, 1.375);
    EXPECT_EQ(DefaultApertureMoveParams(ApertureMove::AcademyFrameOut).easing, vy::KineticEase::EaseIn);
    EXPECT_EQ(DefaultApertureMoveParams(ApertureMove::SlitCloseWide).duration, 101'606'400'000);
    EXPECT_EQ(DefaultApertureMoveParams(outside).duration, 0);
}

TEST(ApertureMoves, StampsKeyedFramingOntoTheClip) {
    struct Key {
        double seconds;
        double amount;
    };
    struct Case {
        const char* label;
        ApertureMove move;
        std::int64_t clip;
        std::vector<Key> keys;
        std::size_t count;
    };
    const Case cases[] = {
        {"bars in",
         ApertureMove::CinemaBarsIn,
         4 * kSecond,
         {{0, 0}, {0.125, 42.13}, {0.25, 70.37}, {0.375, 87.5}, {0.5, 96.30}, {0.625, 99.54}, {0.75, 100}},
         7},
        {"bars out", ApertureMove::CinemaBarsOut, 4 * kSecond, {{3.25, 100}, {4, 0}}, 7},
        {"slit open on a short clip",
         ApertureMove::SlitOpenWide,
         std::llround(0.3 * kSecond),
         {{0, 0}, {0.3, 100}},
         7},
    };
    for (const Case& c : cases) {
        const Effect effect = StampApertureMove(c.move, DefaultApertureMoveParams(c.move), c.clip, 42);
        EXPECT_EQ(effect.id, 42u);
        EXPECT_EQ(effect.type, EffectType::Aperture);
        const vy::Curve& amount = CurveOf(effect, L"Amount");
        ASSERT_EQ(amount.keys.size(), c.count) << c.label;
        EXPECT_EQ(amount.keys.front().time, std::llround(c.keys.front().seconds * kSecond)) << c.label;
        EXPECT_EQ(amount.keys.back().time, std::llround(c.keys.back().seconds * kSecond)) << c.label;
        for (const Key& key : c.keys) {
            EXPECT_NEAR(amount.Evaluate(std::llround(key.seconds * kSecond)), key.amount, 0.01) << c.label;
        }
    }
    const Effect bars = StampApertureMove(
        ApertureMove::CinemaBarsIn, DefaultApertureMoveParams(ApertureMove::CinemaBarsIn), 4 * kSecond, 1);
    EXPECT_EQ(CurveOf(bars, L"Shape").constant, 0);
    EXPECT_EQ(CurveOf(bars, L"Aspect").constant, 2.39);
    EXPECT_EQ(CurveOf(bars, L"Center").constant, 50);
}

TEST(ApertureMoves, ParametersAreLimitedAndShortClipsGetTheEndState) {
    ApertureMoveParams params = DefaultApertureMoveParams(ApertureMove::SlitOpenWide);
    params.softness = 150;
    params.center = 30;
    params.aspect = 3;
    params.cutBars = true;
    params.easing = vy::KineticEase::Linear;
    const Effect slit = StampApertureMove(ApertureMove::SlitOpenWide, params, 10 * kSecond, 7);
    EXPECT_EQ(CurveOf(slit, L"Softness").constant, 100);
    EXPECT_EQ(CurveOf(slit, L"Center").constant, 30);
    EXPECT_EQ(CurveOf(slit, L"Aspect").constant, 2.39);
    EXPECT_EQ(CurveOf(slit, L"Bars").constant, 1);
    EXPECT_EQ(CurveOf(slit, L"Amount").keys.size(), 2u);

    const Effect off = StampApertureMove(ApertureMove::SlitCloseTall,
                                         DefaultApertureMoveParams(ApertureMove::SlitCloseTall), 0, 8);
    EXPECT_TRUE(CurveOf(off, L"Amount").keys.empty());
    EXPECT_EQ(CurveOf(off, L"Amount").constant, 0);
}

}  // namespace
}  // namespace kvr::project
