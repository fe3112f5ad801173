#include "framework/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vy {
namespace {

struct BezierSample {
    double y = 0.0;
    double slope = 0.0;
};

double CubicAt(double s, double p1, double p2) {
    const double r = 1.0 - s;
    return 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s;
}

double CubicDerivativeAt(double s, double p1, double p2) {
    const double r = 1.0 - s;
    return 3.0 * r * r * p1 + 6.0 * r * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
}

// The segment from a to b as a bezier in its unit square, sampled at x by bisection.
BezierSample SampleBezier(const Keyframe& a, const Keyframe& b, double x) {
    const double x1 = std::clamp(a.outHandleX, 0.0, 1.0);
    const double x2 = std::clamp(1.0 - b.inHandleX, 0.0, 1.0);
    const double y1 = a.outHandleY;
    const double y2 = 1.0 - b.inHandleY;
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 24; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (CubicAt(mid, x1, x2) < x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const double s = 0.5 * (lo + hi);
    const double dx = CubicDerivativeAt(s, x1, x2);
    const double dy = CubicDerivativeAt(s, y1, y2);
    return {CubicAt(s, y1, y2), std::fabs(dx) > 1e-12 ? dy / dx : 0.0};
}

Keyframe DefaultKey(int64_t time, double value, Interpolation interpolation) {
    Keyframe key;
    key.time = time;
    key.value = value;
    key.interpolation = interpolation;
    return key;
}

std::vector<Keyframe>::const_iterator FirstAfter(const std::vector<Keyframe>& keys, int64_t time) {
    return std::upper_bound(keys.begin(), keys.end(), time,
                            [](int64_t t, const Keyframe& key) { return t < key.time; });
}

std::vector<Keyframe>::const_iterator FirstAtOrAfter(const std::vector<Keyframe>& keys, int64_t time) {
    return std::lower_bound(keys.begin(), keys.end(), time,
                            [](const Keyframe& key, int64_t t) { return key.time < t; });
}

}  // namespace

double Curve::Evaluate(int64_t time) const {
    if (keys.empty()) return constant;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const auto next = FirstAfter(keys, time);
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    double u = (static_cast<double>(time) - static_cast<double>(a.time)) /
               (static_cast<double>(b.time) - static_cast<double>(a.time));
    switch (a.interpolation) {
        case Interpolation::Linear:
            break;
        case Interpolation::Bezier:
            u = SampleBezier(a, b, u).y;
            break;
        default:
            return a.value;
    }
    return std::fma(b.value - a.value, u, a.value);
}

double Curve::EvaluateVelocity(int64_t time) const {
    if (keys.size() < 2 || time < keys.front().time || time > keys.back().time) return 0.0;
    auto next = FirstAfter(keys, time);
    if (next == keys.end()) --next;
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const double span = static_cast<double>(b.time) - static_cast<double>(a.time);
    // Only Linear and Bezier move; any other interpolation holds, as Evaluate treats it.
    if (span < 1.0 || (a.interpolation != Interpolation::Linear && a.interpolation != Interpolation::Bezier))
        return 0.0;
    const double slope = (b.value - a.value) / (span / static_cast<double>(kTicksPerSecond));
    if (a.interpolation == Interpolation::Linear) return slope;
    const double x = std::clamp((static_cast<double>(time) - static_cast<double>(a.time)) / span, 0.0, 1.0);
    return slope * SampleBezier(a, b, x).slope;
}

size_t Curve::SetKey(int64_t time, double value, Interpolation interpolation) {
    return SetKey(DefaultKey(time, value, interpolation));
}

size_t Curve::SetKey(const Keyframe& key) {
    const auto it = FirstAtOrAfter(keys, key.time);
    const auto index = static_cast<size_t>(it - keys.begin());
    if (it != keys.end() && it->time == key.time) {
        keys[index] = key;
    } else {
        keys.insert(it, key);
    }
    return index;
}

size_t Curve::SetKeyValue(int64_t time, double value) {
    if (Keyframe* existing = KeyAt(time)) {
        existing->value = value;
        return static_cast<size_t>(existing - keys.data());
    }
    return SetKey(DefaultKey(time, value, Interpolation::Linear));
}

Keyframe* Curve::KeyAt(int64_t time) {
    return const_cast<Keyframe*>(static_cast<const Curve*>(this)->KeyAt(time));
}

const Keyframe* Curve::KeyAt(int64_t time) const {
    const auto it = FirstAtOrAfter(keys, time);
    return it != keys.end() && it->time == time ? &*it : nullptr;
}

bool Curve::RemoveKeyAt(int64_t time) {
    const Keyframe* key = KeyAt(time);
    if (key == nullptr) return false;
    keys.erase(keys.begin() + (key - keys.data()));
    return true;
}

bool Curve::RemoveKeyIndex(size_t index) {
    if (index >= keys.size()) return false;
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool Curve::RemoveKeyHolding(int64_t time) {
    const double value = Evaluate(time);
    if (!RemoveKeyAt(time)) return false;
    if (keys.empty()) constant = value;
    return true;
}

void Curve::EnableAnimation(int64_t time) {
    if (keys.empty()) keys.push_back(DefaultKey(time, constant, Interpolation::Linear));
}

void Curve::DisableAnimation(int64_t time) {
    if (keys.empty()) return;
    constant = Evaluate(time);
    keys.clear();
}

void Curve::ShiftKeys(int64_t delta) {
    for (Keyframe& key : keys) key.time += delta;
}

void Curve::ScaleValues(double factor) {
    constant *= factor;
    for (Keyframe& key : keys) key.value *= factor;
}

void Curve::ScaleKeys(const Rational& ratio) {
    if (ratio.num == 0 || ratio.den == 0) return;
    const bool reversed = (ratio.num < 0) != (ratio.den < 0);
    std::vector<Keyframe> scaled;
    scaled.reserve(keys.size() * (reversed ? 2 : 1));
    for (size_t i = 0; i < keys.size(); ++i) {
        Keyframe key = keys[i];
        key.time = detail::MulDivRound(key.time, ratio.num, ratio.den);
        if (reversed) {
            std::swap(key.outHandleX, key.inHandleX);
            std::swap(key.outHandleY, key.inHandleY);
            // Running backwards, the segment that ended at this key now starts at it.
            key.interpolation = i == 0 ? Interpolation::Linear : keys[i - 1].interpolation;
        }
        scaled.push_back(key);
        if (reversed && i > 0 && keys[i - 1].interpolation == Interpolation::Hold) {
            const int64_t previousTime = detail::MulDivRound(keys[i - 1].time, ratio.num, ratio.den);
            if (static_cast<__int128>(previousTime) - key.time > 1) {
                // Hold jumps at the end of its segment; mirrored, the jump must stay where it was.
                Keyframe jump = key;
                jump.time = key.time + 1;
                jump.value = keys[i - 1].value;
                jump.interpolation = Interpolation::Hold;
                scaled.push_back(jump);
            }
        }
    }
    std::stable_sort(scaled.begin(), scaled.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    scaled.erase(std::unique(scaled.begin(), scaled.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
                 scaled.end());
    keys = std::move(scaled);
}

bool Curve::CanMoveKeys(std::span<const int64_t> times, int64_t delta, bool copy) const {
    if (times.empty() || keys.empty()) return false;
    for (int64_t time : times) {
        int64_t destination = 0;
        if (KeyAt(time) == nullptr || __builtin_add_overflow(time, delta, &destination)) return false;
        if (KeyAt(destination) == nullptr) continue;
        if (copy || std::find(times.begin(), times.end(), destination) == times.end()) return false;
    }
    return true;
}

bool operator==(const Curve& a, const Curve& b) {
    if (a.keys.empty() != b.keys.empty()) return false;
    if (a.keys.empty()) return a.constant == b.constant;
    return a.keys == b.keys;
}

}  // namespace vy
