#include "framework/core/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using vy::KineticEase;

constexpr KineticEase kAllEases[] = {KineticEase::Linear, KineticEase::Smooth,     KineticEase::EaseOut,
                                     KineticEase::EaseIn, KineticEase::Anticipate, KineticEase::Overshoot};

TEST(Easing, KineticEasesHitTheirEndsAndKnownMidpoints) {
    EXPECT_EQ(vy::ApplyKineticEase(0.5, KineticEase::Linear), 0.5);
    EXPECT_EQ(vy::ApplyKineticEase(0.5, KineticEase::Smooth), 0.5);
    EXPECT_EQ(vy::ApplyKineticEase(0.5, KineticEase::EaseOut), 0.875);
    EXPECT_EQ(vy::ApplyKineticEase(0.5, KineticEase::EaseIn), 0.125);
    for (KineticEase ease : kAllEases) {
        SCOPED_TRACE(vy::KineticEaseToken(ease));
        EXPECT_NEAR(vy::ApplyKineticEase(0.0, ease), 0.0, 1e-12);
        EXPECT_NEAR(vy::ApplyKineticEase(1.0, ease), 1.0, 1e-12);
        EXPECT_EQ(vy::ApplyKineticEase(-1.0, ease), vy::ApplyKineticEase(0.0, ease));
        EXPECT_EQ(vy::ApplyKineticEase(2.0, ease), vy::ApplyKineticEase(1.0, ease));
        EXPECT_EQ(vy::ApplyKineticEaseVelocity(0.0, ease), 0.0);
        EXPECT_EQ(vy::ApplyKineticEaseVelocity(1.0, ease), 0.0);
        // The velocity is the derivative of the position.
        for (double x : {0.1, 0.3, 0.5, 0.8}) {
            const double h = 1e-6;
            const double numeric =
                (vy::ApplyKineticEase(x + h, ease) - vy::ApplyKineticEase(x - h, ease)) / (2.0 * h);
            EXPECT_NEAR(vy::ApplyKineticEaseVelocity(x, ease), numeric, 1e-4) << x;
        }
    }
    EXPECT_LT(vy::ApplyKineticEase(0.2, KineticEase::Anticipate), 0.0);
    EXPECT_GT(vy::ApplyKineticEase(0.8, KineticEase::Overshoot), 1.0);
    const auto unknown = static_cast<KineticEase>(9);
    EXPECT_EQ(vy::ApplyKineticEase(0.3, unknown), vy::ApplyKineticEase(0.3, KineticEase::Smooth));
    EXPECT_EQ(vy::ApplyKineticEaseVelocity(0.3, unknown),
              vy::ApplyKineticEaseVelocity(0.3, KineticEase::Smooth));
}

TEST(Easing, NamesAndTokensRoundTripWithUnknownValuesAsSmooth) {
    const char* tokens[] = {"linear", "smooth", "ease-out", "ease-in", "anticipate", "overshoot"};
    const wchar_t* names[] = {L"Linear", L"Smooth", L"Ease Out", L"Ease In", L"Anticipate", L"Overshoot"};
    for (int i = 0; i < 6; ++i) {
        const auto ease = static_cast<KineticEase>(i);
        EXPECT_EQ(vy::KineticEaseToken(ease), tokens[i]);
        EXPECT_EQ(vy::KineticEaseName(ease), names[i]);
        bool ok = false;
        EXPECT_EQ(vy::KineticEaseFromToken(tokens[i], &ok), ease);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(vy::KineticEaseToken(static_cast<KineticEase>(6)), "smooth");
    EXPECT_EQ(vy::KineticEaseName(static_cast<KineticEase>(-1)), L"Smooth");
}

TEST(Easing, TokenParsingTreatsUnderscoreAsHyphenButKeepsCase) {
    struct Case {
        const char* text;
        KineticEase ease;
        bool ok;
    };
    const Case cases[] = {
        {"ease_in", KineticEase::EaseIn, true},   {"ease_out", KineticEase::EaseOut, true},
        {"Ease-Out", KineticEase::Smooth, false}, {"bounce", KineticEase::Smooth, false},
        {nullptr, KineticEase::Smooth, false},    {"", KineticEase::Smooth, false},
        {"linear ", KineticEase::Smooth, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        bool ok = !c.ok;
        EXPECT_EQ(vy::KineticEaseFromToken(c.text, &ok), c.ease);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(vy::KineticEaseFromToken(c.text), c.ease);
    }
}

TEST(Easing, CubicEaseOfTheDiagonalIsTheIdentity) {
    const vy::CubicEase linear{0.0f, 0.0f, 1.0f, 1.0f};
    for (double x : {0.1, 0.25, 0.5, 0.9}) {
        EXPECT_NEAR(linear.Apply(x), x, 1e-7);
        EXPECT_NEAR(linear.Velocity(x), 1.0, 1e-5);
    }
    EXPECT_EQ(linear.Apply(-0.5), 0.0);
    EXPECT_EQ(linear.Apply(1.5), 1.0);
    EXPECT_EQ(linear.Velocity(0.0), 0.0);
    EXPECT_EQ(linear.Velocity(1.0), 0.0);
}

TEST(Easing, CubicEaseInOutIsSymmetric) {
    const vy::CubicEase easeInOut{0.42f, 0.0f, 0.58f, 1.0f};
    EXPECT_NEAR(easeInOut.Apply(0.5), 0.5, 1e-7);
    for (double x : {0.1, 0.2, 0.35}) {
        EXPECT_NEAR(easeInOut.Apply(x) + easeInOut.Apply(1.0 - x), 1.0, 1e-6);
    }
    const double h = 1e-6;
    EXPECT_NEAR(easeInOut.Velocity(0.3), (easeInOut.Apply(0.3 + h) - easeInOut.Apply(0.3 - h)) / (2 * h),
                1e-4);
}

TEST(Easing, CubicEaseClampsControlPointXToTheUnitRange) {
    const vy::CubicEase outside{1.5f, 0.2f, -0.5f, 0.9f};
    const vy::CubicEase clamped{1.0f, 0.2f, 0.0f, 0.9f};
    for (double x : {0.1, 0.5, 0.7}) EXPECT_EQ(outside.Apply(x), clamped.Apply(x));
}

TEST(Easing, CubicEaseVelocityIsLargeWhereTheCurveIsVertical) {
    // With x1 = x2 = 0 the x polynomial starts flat in t, so the slope there is capped.
    const vy::CubicEase steep{0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_GT(steep.Velocity(1e-9), 10.0);
}

TEST(Easing, CriticallyDampedSpringMatchesTheClosedForm) {
    const vy::Spring spring{1.0f, 1.0f};
    const double pi = std::numbers::pi;
    EXPECT_NEAR(spring.At(0.5, 1.0, 0.0, 0.0), (1.0 + pi) * std::exp(-pi), 1e-12);
    EXPECT_EQ(spring.At(0.0, 1.0, 0.0, 3.0), 1.0);
    EXPECT_EQ(spring.At(-1.0, 1.0, 0.0, 3.0), 1.0);
    EXPECT_EQ(spring.VelocityAt(0.0, 1.0, 0.0, 3.0), 3.0);
    EXPECT_EQ(spring.At(2.0, 5.0, 5.0, 0.0), 5.0);
    EXPECT_EQ(spring.VelocityAt(2.0, 5.0, 5.0, 0.0), 0.0);
}

TEST(Easing, SpringVelocityIsTheDerivativeOfPositionInEveryRegime) {
    for (float damping : {0.3f, 1.0f, 2.5f}) {
        const vy::Spring spring{0.6f, damping};
        for (double t : {0.05, 0.2, 0.7}) {
            const double h = 1e-6;
            const double numeric =
                (spring.At(t + h, 2.0, -1.0, 4.0) - spring.At(t - h, 2.0, -1.0, 4.0)) / (2.0 * h);
            EXPECT_NEAR(spring.VelocityAt(t, 2.0, -1.0, 4.0), numeric, 1e-3) << damping << " " << t;
        }
        EXPECT_NEAR(spring.At(30.0, 2.0, -1.0, 4.0), -1.0, 1e-6);
    }
}

TEST(Easing, SpringSettleTimeStaysInItsRangeAndHoldsTheTolerance) {
    EXPECT_EQ((vy::Spring{0.5f, 0.7f}.SettleTime(3.0, 3.0, 0.0, 0.01)), 0.0);
    const double slow = vy::Spring{10.0f, 5.0f}.SettleTime(0.0, 1000.0, 0.0, 1e-9);
    EXPECT_GE(slow, 0.0);
    EXPECT_LE(slow, 10.0);
    for (float damping : {0.3f, 1.0f, 2.0f}) {
        const vy::Spring spring{0.5f, damping};
        const double settle = spring.SettleTime(1.0, 0.0, 2.0, 0.001);
        SCOPED_TRACE(damping);
        EXPECT_GT(settle, 0.0);
        EXPECT_LT(settle, 10.0);
        for (double t = settle; t < settle + 2.0; t += 0.01) {
            EXPECT_LE(std::fabs(spring.At(t, 1.0, 0.0, 2.0)), 0.001);
        }
    }
    // A displacement already inside the tolerance needs no time.
    EXPECT_EQ((vy::Spring{0.5f, 0.3f}.SettleTime(0.0001, 0.0, 0.0, 0.01)), 0.0);
}

}  // namespace
