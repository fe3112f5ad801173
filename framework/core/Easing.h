#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vy {

// Stored by token ("linear", "smooth", "ease-out", "ease-in", "anticipate", "overshoot").
enum class KineticEase : int32_t {
    Linear = 0,
    Smooth = 1,
    EaseOut = 2,
    EaseIn = 3,
    Anticipate = 4,
    Overshoot = 5
};

// Progress is clamped to [0, 1]; values outside the enumeration behave as Smooth.
double ApplyKineticEase(double progress, KineticEase ease);
// d(ease)/d(progress); 0 at and beyond both ends, Linear included.
double ApplyKineticEaseVelocity(double progress, KineticEase ease);
std::wstring KineticEaseName(KineticEase ease);
std::string KineticEaseToken(KineticEase ease);
// '-' and '_' count as the same character; letters are case-sensitive. No match (or a null text) gives
// Smooth with *ok false.
KineticEase KineticEaseFromToken(std::string_view text, bool* ok = nullptr);
KineticEase KineticEaseFromToken(const char* text, bool* ok = nullptr);

// A CSS-style cubic-bezier from (0, 0) to (1, 1) through (x1, y1) and (x2, y2).
struct CubicEase {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 1.0f;
    float y2 = 1.0f;

    double Apply(double progress) const;
    double Velocity(double progress) const;

    bool operator==(const CubicEase&) const = default;
};

// A damped spring: response is the undamped period in seconds, damping the damping ratio (1 is critical).
struct Spring {
    float response = 0.0f;
    float damping = 0.0f;

    double At(double t, double from, double to, double velocity) const;
    double VelocityAt(double t, double from, double to, double velocity) const;
    // Seconds until the motion stays within tolerance of `to`, in [0, 10].
    double SettleTime(double from, double to, double velocity, double tolerance) const;

    bool operator==(const Spring&) const = default;
};

}  // namespace vy
