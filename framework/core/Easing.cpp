#include "framework/core/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vy {
namespace {

constexpr double kC1 = 1.70158;
constexpr double kC3 = 2.70158;

struct EaseEntry {
    const wchar_t* name;
    const char* token;
};

constexpr EaseEntry kEases[] = {
    {L"Linear", "linear"},   {L"Smooth", "smooth"},         {L"Ease Out", "ease-out"},
    {L"Ease In", "ease-in"}, {L"Anticipate", "anticipate"}, {L"Overshoot", "overshoot"},
};

const EaseEntry& Entry(KineticEase ease) {
    const auto index = static_cast<uint32_t>(ease);
    return index < std::size(kEases) ? kEases[index] : kEases[static_cast<int>(KineticEase::Smooth)];
}

// Cubic-bezier polynomial in Horner form: ((a·t + b)·t + c)·t.
struct Polynomial {
    double a, b, c;

    static Polynomial Through(double p1, double p2) {
        const double c = 3.0 * p1;
        const double b = 3.0 * (p2 - p1) - c;
        return {1.0 - c - b, b, c};
    }
    double At(double t) const { return ((a * t + b) * t + c) * t; }
    double Derivative(double t) const { return (3.0 * a * t + 2.0 * b) * t + c; }
};

struct BezierEase {
    Polynomial x;
    Polynomial y;

    explicit BezierEase(const CubicEase& e)
        : x(Polynomial::Through(std::clamp<double>(e.x1, 0.0, 1.0), std::clamp<double>(e.x2, 0.0, 1.0))),
          y(Polynomial::Through(e.y1, e.y2)) {}

    double SolveT(double progress) const {
        double t = progress;
        for (int i = 0; i < 8; ++i) {
            const double error = x.At(t) - progress;
            if (std::fabs(error) < 1e-7) return t;
            // Seven steps at most; the eighth pass only tests the seventh result.
            const double slope = x.Derivative(t);
            if (i == 7 || std::fabs(slope) < 1e-6) break;
            t = std::clamp(t - error / slope, 0.0, 1.0);
        }
        double lo = 0.0;
        double hi = 1.0;
        t = progress;
        for (int i = 0; i < 32; ++i) {
            const double value = x.At(t);
            if (std::fabs(value - progress) < 1e-7) return t;
            if (value < progress) {
                lo = t;
            } else {
                hi = t;
            }
            t = 0.5 * (lo + hi);
        }
        return t;
    }
};

enum class Regime { Under, Critical, Over };

// The closed-form damped oscillator toward `to`, in displacement x0 = from - to.
struct SpringMotion {
    double zeta = 0.0;
    double omega = 0.0;
    double x0 = 0.0;
    double v = 0.0;
    Regime regime = Regime::Critical;
    double omegaD = 0.0;  // under-damped
    double b = 0.0;       // under-damped
    double s = 0.0;       // over-damped
    double r1 = 0.0, r2 = 0.0, c = 0.0;

    SpringMotion(const Spring& spring, double from, double to, double velocity) : x0(from - to), v(velocity) {
        zeta = std::clamp(static_cast<double>(spring.damping), static_cast<double>(0.1f), 5.0);
        double response = spring.response;
        if (response < static_cast<double>(0.02f)) response = static_cast<double>(0.02f);
        if (response > 10.0) response = 10.0;
        omega = 2.0 * std::numbers::pi / response;
        if (zeta < 0.9999) {
            regime = Regime::Under;
            omegaD = omega * std::sqrt(1.0 - zeta * zeta);
            b = (zeta * omega * x0 + v) / omegaD;
        } else if (zeta <= 1.0001) {
            regime = Regime::Critical;
        } else {
            regime = Regime::Over;
            s = omega * std::sqrt(zeta * zeta - 1.0);
            r1 = -zeta * omega + s;
            r2 = -zeta * omega - s;
            c = (v - r2 * x0) / (r1 - r2);
        }
    }

    double Displacement(double t) const {
        switch (regime) {
            case Regime::Under:
                return std::exp(-zeta * omega * t) * (x0 * std::cos(omegaD * t) + b * std::sin(omegaD * t));
            case Regime::Critical:
                return (x0 + (omega * x0 + v) * t) * std::exp(-omega * t);
            case Regime::Over:
                return c * std::exp(r1 * t) + (x0 - c) * std::exp(r2 * t);
        }
        return 0.0;
    }

    double Velocity(double t) const {
        switch (regime) {
            case Regime::Under: {
                const double zw = zeta * omega;
                return std::exp(-zw * t) * ((b * omegaD - zw * x0) * std::cos(omegaD * t) -
                                            (x0 * omegaD + zw * b) * std::sin(omegaD * t));
            }
            case Regime::Critical: {
                const double k = omega * x0 + v;
                return std::exp(-omega * t) * (k - omega * (k * t + x0));
            }
            case Regime::Over:
                return c * r1 * std::exp(r1 * t) + (x0 - c) * r2 * std::exp(r2 * t);
        }
        return 0.0;
    }
};

}  // namespace

double ApplyKineticEase(double progress, KineticEase ease) {
    const double x = std::clamp(progress, 0.0, 1.0);
    const double y = x - 1.0;
    switch (ease) {
        case KineticEase::Linear:
            return x;
        case KineticEase::EaseOut:
            return 1.0 - (1.0 - x) * (1.0 - x) * (1.0 - x);
        case KineticEase::EaseIn:
            return x * x * x;
        case KineticEase::Anticipate:
            return x * x * (kC3 * x - kC1);
        case KineticEase::Overshoot:
            return 1.0 + y * y * (kC3 * y + kC1);
        case KineticEase::Smooth:
        default:
            return x * x * (3.0 - 2.0 * x);
    }
}

double ApplyKineticEaseVelocity(double progress, KineticEase ease) {
    if (!(progress > 0.0 && progress < 1.0)) return 0.0;
    const double x = progress;
    const double y = x - 1.0;
    switch (ease) {
        case KineticEase::Linear:
            return 1.0;
        case KineticEase::EaseOut:
            return 3.0 * (1.0 - x) * (1.0 - x);
        case KineticEase::EaseIn:
            return 3.0 * x * x;
        case KineticEase::Anticipate:
            return 8.10474 * x * x - 3.40316 * x;
        case KineticEase::Overshoot:
            return 8.10474 * y * y + 3.40316 * y;
        case KineticEase::Smooth:
        default:
            return 6.0 * x * (1.0 - x);
    }
}

std::wstring KineticEaseName(KineticEase ease) {
    return Entry(ease).name;
}

std::string KineticEaseToken(KineticEase ease) {
    return Entry(ease).token;
}

KineticEase KineticEaseFromToken(std::string_view text, bool* ok) {
    const auto same = [](char a, char b) { return a == b || (a == '_' && b == '-'); };
    for (size_t i = 0; i < std::size(kEases); ++i) {
        const std::string_view token = kEases[i].token;
        if (text.size() == token.size() && std::equal(text.begin(), text.end(), token.begin(), same)) {
            if (ok) *ok = true;
            return static_cast<KineticEase>(i);
        }
    }
    if (ok) *ok = false;
    return KineticEase::Smooth;
}

KineticEase KineticEaseFromToken(const char* text, bool* ok) {
    if (text == nullptr) {
        if (ok) *ok = false;
        return KineticEase::Smooth;
    }
    return KineticEaseFromToken(std::string_view(text), ok);
}

double CubicEase::Apply(double progress) const {
    if (progress <= 0.0) return 0.0;
    if (progress >= 1.0) return 1.0;
    const BezierEase bezier(*this);
    return bezier.y.At(bezier.SolveT(progress));
}

double CubicEase::Velocity(double progress) const {
    if (!(progress > 0.0 && progress < 1.0)) return 0.0;
    const BezierEase bezier(*this);
    const double t = bezier.SolveT(progress);
    const double dx = bezier.x.Derivative(t);
    const double dy = bezier.y.Derivative(t);
    if (std::fabs(dx) < 1e-6) return dy < 0.0 ? -1e6 : 1e6;
    return dy / dx;
}

double Spring::At(double t, double from, double to, double velocity) const {
    if (t <= 0.0) return from;
    if (from - to == 0.0 && velocity == 0.0) return to;
    return to + SpringMotion(*this, from, to, velocity).Displacement(t);
}

double Spring::VelocityAt(double t, double from, double to, double velocity) const {
    if (t <= 0.0) return velocity;
    if (from - to == 0.0 && velocity == 0.0) return 0.0;
    return SpringMotion(*this, from, to, velocity).Velocity(t);
}

double Spring::SettleTime(double from, double to, double velocity, double tolerance) const {
    const SpringMotion m(*this, from, to, velocity);
    if (m.x0 == 0.0 && m.v == 0.0) return 0.0;
    const double epsilon = 0.95 * (tolerance > 0.0 ? tolerance : 1e-6);
    double amplitude = 0.0;
    double decay = 0.0;
    double k = 0.0;
    switch (m.regime) {
        case Regime::Under:
            amplitude = std::sqrt(m.x0 * m.x0 + m.b * m.b);
            decay = m.zeta * m.omega;
            break;
        case Regime::Critical:
            amplitude = std::fabs(m.x0);
            decay = m.omega;
            k = std::fabs(m.omega * m.x0 + m.v);
            break;
        case Regime::Over:
            amplitude = std::fabs(m.c) + std::fabs(m.x0 - m.c);
            decay = m.zeta * m.omega - m.s;
            break;
    }
    if (amplitude <= epsilon && k == 0.0) return 0.0;
    if (decay <= 0.0) return 10.0;
    double settle = std::log(std::max(amplitude, epsilon) / epsilon) / decay;
    if (k > 0.0) {
        // t·e^(−λt) decays slower than the envelope alone: solve T = ln((k·T + A)/ε)/λ by iteration.
        for (int i = 0; i < 24; ++i) {
            const double next = std::log((k * settle + amplitude) / epsilon) / decay;
            if (next <= 0.0) return 0.0;
            const bool converged = std::fabs(next - settle) < 1e-6;
            settle = next;
            if (converged) break;
        }
    }
    return std::clamp(settle, 0.0, 10.0);
}

}  // namespace vy
