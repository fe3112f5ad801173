#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/TimeBase.h"

namespace vy {

// How the value travels from a key to the next; stored as "hold", "linear" and "bezier".
enum class Interpolation : int32_t { Hold = 0, Linear = 1, Bezier = 2 };

// Handles live in the segment's unit square: the start key at (0, 0), the end key at (1, 1). The defaults
// leave and arrive flat.
struct Keyframe {
    int64_t time = 0;
    double value = 0.0;
    Interpolation interpolation = Interpolation::Linear;
    double outHandleX = 0.33;
    double outHandleY = 0.0;
    double inHandleX = 0.33;
    double inHandleY = 0.0;

    bool operator==(const Keyframe&) const = default;
};

// The one animatable scalar: a constant, or keys sorted by time with no two at the same time. With keys the
// constant is kept but ignored by evaluation and comparison.
struct Curve {
    double constant = 0.0;
    std::vector<Keyframe> keys;

    double Evaluate(int64_t time) const;
    // Value units per second.
    double EvaluateVelocity(int64_t time) const;

    // Replaces the whole key at that time (handles reset to the defaults) or inserts one; returns its index.
    size_t SetKey(int64_t time, double value, Interpolation interpolation);
    size_t SetKey(const Keyframe& key);
    // Changes only the value of the key at the time, or inserts a Linear key.
    size_t SetKeyValue(int64_t time, double value);
    Keyframe* KeyAt(int64_t time);
    const Keyframe* KeyAt(int64_t time) const;
    bool RemoveKeyAt(int64_t time);
    bool RemoveKeyIndex(size_t index);
    // Removing the last key keeps showing the value it had at that time.
    bool RemoveKeyHolding(int64_t time);
    void EnableAnimation(int64_t time);
    void DisableAnimation(int64_t time);
    void ShiftKeys(int64_t delta);
    void ScaleValues(double factor);
    // Key times times num/den; a negative ratio runs the curve backwards and keeps its shape.
    void ScaleKeys(const Rational& ratio);
    bool CanMoveKeys(std::span<const int64_t> times, int64_t delta, bool copy) const;

    friend bool operator==(const Curve& a, const Curve& b);
};

}  // namespace vy
