#include <algorithm>
#include <cmath>
#include <iterator>

#include "editor/project/Motion.h"
#include "editor/project/Saturating.h"

namespace kvr::project {

namespace {

// Mutable or read-only, as the list is.
template <typename Keys>
auto FindSpatialKey(Keys& keys, std::int64_t time) -> decltype(keys.data()) {
    const auto it = std::lower_bound(keys.begin(), keys.end(), time,
                                     [](const SpatialPositionKey& k, std::int64_t t) { return k.time < t; });
    return it != keys.end() && it->time == time ? &*it : nullptr;
}

// Replaces the key at its time or inserts it in time order.
void PutSpatialKey(std::vector<SpatialPositionKey>& keys, const SpatialPositionKey& key) {
    const auto it = std::lower_bound(keys.begin(), keys.end(), key.time,
                                     [](const SpatialPositionKey& k, std::int64_t t) { return k.time < t; });
    if (it != keys.end() && it->time == key.time) {
        *it = key;
    } else {
        keys.insert(it, key);
    }
}

constexpr double kTiny = 1e-12;

struct Vec {
    double x = 0;
    double y = 0;
};

double Length(Vec v) {
    return std::hypot(v.x, v.y);
}

Vec Unit(Vec v) {
    const double l = Length(v);
    return l <= kTiny ? Vec{} : Vec{v.x / l, v.y / l};
}

// A point of the path space, where x is divided by the aspect.
Vec PathPoint(const Motion& m, std::int64_t time) {
    return {m.positionX.Evaluate(time) / m.positionSpatialAspect, m.positionY.Evaluate(time)};
}

Vec FramePoint(const Motion& m, std::int64_t time) {
    return {m.positionX.Evaluate(time), m.positionY.Evaluate(time)};
}

bool AllZero(const SpatialPositionKey& k) {
    return k.outTangentX == 0 && k.outTangentY == 0 && k.inTangentX == 0 && k.inTangentY == 0;
}

SpatialPositionKey& EnsureSpatialKey(std::vector<SpatialPositionKey>& keys, std::int64_t time) {
    if (SpatialPositionKey* key = FindSpatialKey(keys, time)) return *key;
    SpatialPositionKey key;
    key.time = time;
    PutSpatialKey(keys, key);
    return *FindSpatialKey(keys, time);
}

}  // namespace

PositionKeyNeighbors FindPositionKeyNeighbors(const Motion& motion, std::int64_t time) {
    PositionKeyNeighbors n;
    for (const vy::Curve* curve : {&motion.positionX, &motion.positionY}) {
        const auto& keys = curve->keys;
        auto it = std::lower_bound(keys.begin(), keys.end(), time,
                                   [](const vy::Keyframe& k, std::int64_t t) { return k.time < t; });
        const auto before = it;
        if (it != keys.end() && it->time == time) {
            n.atKey = true;
            ++it;
        }
        if (before != keys.begin()) {
            const std::int64_t p = std::prev(before)->time;
            if (!n.previous || p > *n.previous) n.previous = p;
        }
        if (it != keys.end() && (!n.next || it->time < *n.next)) n.next = it->time;
    }
    return n;
}

SpatialTangents AutoTangentsAt(const Motion& motion, std::int64_t time) {
    SpatialTangents out;
    const PositionKeyNeighbors n = FindPositionKeyNeighbors(motion, time);
    if (!n.atKey || (!n.previous && !n.next)) return out;
    const Vec here = PathPoint(motion, time);
    const Vec before = n.previous ? PathPoint(motion, *n.previous) : Vec{};
    const Vec after = n.next ? PathPoint(motion, *n.next) : Vec{};
    Vec d;
    if (n.previous && n.next) {
        d = Unit({after.x - before.x, after.y - before.y});
    } else if (n.previous) {
        d = Unit({here.x - before.x, here.y - before.y});
    } else {
        d = Unit({after.x - here.x, after.y - here.y});
    }
    const double a = motion.positionSpatialAspect;
    if (n.previous) {
        const double l = Length({here.x - before.x, here.y - before.y}) / 3;
        out.hasIn = true;
        out.inX = -d.x * l * a;
        out.inY = -d.y * l;
    }
    if (n.next) {
        const double l = Length({after.x - here.x, after.y - here.y}) / 3;
        out.hasOut = true;
        out.outX = d.x * l * a;
        out.outY = d.y * l;
    }
    return out;
}

const SpatialPositionKey* Motion::SpatialKeyAt(std::int64_t time) const {
    return FindSpatialKey(positionSpatial, time);
}

SpatialTangents Motion::SpatialTangentsAt(std::int64_t time) const {
    SpatialTangents out;
    const PositionKeyNeighbors n = FindPositionKeyNeighbors(*this, time);
    const SpatialPositionKey* key = SpatialKeyAt(time);
    if (!n.atKey || !key) return out;
    if (key->interpolation == SpatialInterpolation::AutoBezier) return AutoTangentsAt(*this, time);
    const bool linear = key->interpolation == SpatialInterpolation::Linear;
    if (n.previous && (!linear || key->inTangentX != 0 || key->inTangentY != 0)) {
        out.hasIn = true;
        out.inX = key->inTangentX;
        out.inY = key->inTangentY;
    }
    if (n.next && (!linear || key->outTangentX != 0 || key->outTangentY != 0)) {
        out.hasOut = true;
        out.outX = key->outTangentX;
        out.outY = key->outTangentY;
    }
    return out;
}

std::pair<double, double> Motion::EvaluatePosition(std::int64_t time) const {
    const double x = positionX.Evaluate(time);
    const double y = positionY.Evaluate(time);
    if (positionSpatial.empty()) return {x, y};
    const PositionKeyNeighbors n = FindPositionKeyNeighbors(*this, time);
    const std::optional<std::int64_t> d = n.atKey ? std::optional<std::int64_t>(time) : n.previous;
    const std::optional<std::int64_t> e = n.next;
    if (!d || !e || *d >= *e) return {x, y};
    const SpatialTangents td = SpatialTangentsAt(*d);
    const SpatialTangents te = SpatialTangentsAt(*e);
    if (!td.hasOut && !te.hasIn) return {x, y};
    const Vec p0 = FramePoint(*this, *d);
    const Vec p3 = FramePoint(*this, *e);
    const Vec p1 = td.hasOut ? Vec{p0.x + td.outX, p0.y + td.outY} : p0;
    const Vec p2 = te.hasIn ? Vec{p3.x + te.inX, p3.y + te.inY} : p3;
    const double dx = p3.x - p0.x;
    const double dy = p3.y - p0.y;
    double s = 0;
    if (std::abs(dx) > kTiny && std::abs(dy) <= std::abs(dx) / positionSpatialAspect) {
        s = (x - p0.x) / dx;
    } else if (std::abs(dy) > kTiny) {
        s = (y - p0.y) / dy;
    } else {
        s = static_cast<double>(time - *d) / static_cast<double>(*e - *d);
    }
    s = std::clamp(s, 0.0, 1.0);
    const double r = 1 - s;
    const double b0 = r * r * r;
    const double b1 = 3 * s * r * r;
    const double b2 = 3 * s * s * r;
    const double b3 = s * s * s;
    return {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
}

bool Motion::SetPositionSpatialInterpolation(std::int64_t time, SpatialInterpolation mode) {
    const PositionKeyNeighbors n = FindPositionKeyNeighbors(*this, time);
    if (!n.atKey) return false;
    const SpatialPositionKey* existing = SpatialKeyAt(time);
    const SpatialInterpolation current = existing ? existing->interpolation : SpatialInterpolation::Linear;
    if (mode == current) return false;
    const SpatialTangents t = SpatialTangentsAt(time);

    if (mode == SpatialInterpolation::Linear) {
        SpatialPositionKey& key = EnsureSpatialKey(positionSpatial, time);
        key = SpatialPositionKey{time, SpatialInterpolation::Linear, 0, 0, 0, 0};
        if (n.previous) {
            SpatialPositionKey* p = FindSpatialKey(positionSpatial, *n.previous);
            if (p && p->interpolation == SpatialInterpolation::Linear) p->outTangentX = p->outTangentY = 0;
        }
        if (n.next) {
            SpatialPositionKey* q = FindSpatialKey(positionSpatial, *n.next);
            if (q && q->interpolation == SpatialInterpolation::Linear) q->inTangentX = q->inTangentY = 0;
        }
        std::erase_if(positionSpatial, [](const SpatialPositionKey& k) {
            return k.interpolation == SpatialInterpolation::Linear && AllZero(k);
        });
        return true;
    }

    SpatialTangents h = t;
    if (!t.hasIn && !t.hasOut) h = AutoTangentsAt(*this, time);
    const bool fromLinearToBezier =
        mode == SpatialInterpolation::Bezier && current == SpatialInterpolation::Linear;
    if (fromLinearToBezier) {
        const Vec here = FramePoint(*this, time);
        if (n.previous) {
            EnsureSpatialKey(positionSpatial, *n.previous);
            const Vec p = FramePoint(*this, *n.previous);
            h.hasIn = true;
            h.inX = (p.x - here.x) / 3;
            h.inY = (p.y - here.y) / 3;
        }
        if (n.next) {
            EnsureSpatialKey(positionSpatial, *n.next);
            const Vec q = FramePoint(*this, *n.next);
            h.hasOut = true;
            h.outX = (q.x - here.x) / 3;
            h.outY = (q.y - here.y) / 3;
        }
    }
    SpatialPositionKey& key = EnsureSpatialKey(positionSpatial, time);
    key.interpolation = mode;
    key.outTangentX = h.hasOut ? h.outX : 0;
    key.outTangentY = h.hasOut ? h.outY : 0;
    key.inTangentX = h.hasIn ? h.inX : 0;
    key.inTangentY = h.hasIn ? h.inY : 0;
    const SpatialPositionKey set = key;
    if (fromLinearToBezier) {
        if (h.hasIn && n.previous) {
            SpatialPositionKey* p = FindSpatialKey(positionSpatial, *n.previous);
            if (p && p->interpolation == SpatialInterpolation::Linear && p->outTangentX == 0 &&
                p->outTangentY == 0) {
                p->outTangentX = -set.inTangentX;
                p->outTangentY = -set.inTangentY;
            }
        }
        if (h.hasOut && n.next) {
            SpatialPositionKey* q = FindSpatialKey(positionSpatial, *n.next);
            if (q && q->interpolation == SpatialInterpolation::Linear && q->inTangentX == 0 &&
                q->inTangentY == 0) {
                q->inTangentX = -set.outTangentX;
                q->inTangentY = -set.outTangentY;
            }
        }
    }
    SpatialPositionKey& k = *FindSpatialKey(positionSpatial, time);
    if (mode == SpatialInterpolation::ContinuousBezier) {
        if (h.hasOut) {
            const Vec d = Unit({k.outTangentX, k.outTangentY});
            const double inLength = h.hasIn ? Length({k.inTangentX, k.inTangentY}) : 0;
            k.inTangentX = -d.x * inLength;
            k.inTangentY = -d.y * inLength;
        } else if (h.hasIn) {
            k.outTangentX = k.outTangentY = 0;
        } else {
            k = SpatialPositionKey{time, mode, 0, 0, 0, 0};
        }
    } else if (mode == SpatialInterpolation::AutoBezier) {
        k.outTangentX = k.outTangentY = k.inTangentX = k.inTangentY = 0;
    }
    return true;
}

bool Motion::SetPositionSpatialTangent(std::int64_t time, bool inSide, double x, double y, bool split) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const SpatialTangents t = SpatialTangentsAt(time);
    if (inSide ? !t.hasIn : !t.hasOut) return false;
    SpatialPositionKey* key = FindSpatialKey(positionSpatial, time);
    if (!key) return false;
    bool changed = false;
    if (key->interpolation == SpatialInterpolation::AutoBezier) {
        key->inTangentX = t.hasIn ? t.inX : 0;
        key->inTangentY = t.hasIn ? t.inY : 0;
        key->outTangentX = t.hasOut ? t.outX : 0;
        key->outTangentY = t.hasOut ? t.outY : 0;
        key->interpolation = split ? SpatialInterpolation::Bezier : SpatialInterpolation::ContinuousBezier;
        changed = true;
    } else if (key->interpolation == SpatialInterpolation::Linear ||
               (key->interpolation == SpatialInterpolation::ContinuousBezier && split)) {
        key->interpolation = SpatialInterpolation::Bezier;
        changed = true;
    }
    double& hx = inSide ? key->inTangentX : key->outTangentX;
    double& hy = inSide ? key->inTangentY : key->outTangentY;
    if (hx != x || hy != y) {
        hx = x;
        hy = y;
        changed = true;
    }
    if (key->interpolation == SpatialInterpolation::ContinuousBezier) {
        double& ox = inSide ? key->outTangentX : key->inTangentX;
        double& oy = inSide ? key->outTangentY : key->inTangentY;
        const double length = Length({x, y});
        if (length <= kTiny) {
            ox = oy = 0;
        } else {
            double own = Length({ox, oy});
            if (own <= kTiny) own = length;
            ox = -x / length * own;
            oy = -y / length * own;
        }
    }
    return changed;
}

std::vector<std::int64_t> Motion::PositionKeyTimes() const {
    std::vector<std::int64_t> times;
    times.reserve(positionX.keys.size() + positionY.keys.size());
    for (const vy::Keyframe& key : positionX.keys) times.push_back(key.time);
    for (const vy::Keyframe& key : positionY.keys) times.push_back(key.time);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

void Motion::ShiftPositionSpatialKeys(std::int64_t delta) {
    for (SpatialPositionKey& key : positionSpatial) key.time = detail::SaturatingAdd(key.time, delta);
}

void Motion::ScalePositionSpatialKeys(const vy::Rational& ratio) {
    if (ratio.num == 0 || ratio.den == 0) return;
    for (SpatialPositionKey& key : positionSpatial)
        key.time = vy::detail::MulDivRound(key.time, ratio.num, ratio.den);
    std::stable_sort(
        positionSpatial.begin(), positionSpatial.end(),
        [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time < b.time; });
    positionSpatial.erase(std::unique(positionSpatial.begin(), positionSpatial.end(),
                                      [](const SpatialPositionKey& a, const SpatialPositionKey& b) {
                                          return a.time == b.time;
                                      }),
                          positionSpatial.end());
}

void Motion::ReconcilePositionSpatialKeys(std::span<const std::int64_t> previousKeyTimes) {
    const std::vector<std::int64_t> current = PositionKeyTimes();
    std::vector<std::int64_t> previous(previousKeyTimes.begin(), previousKeyTimes.end());
    std::sort(previous.begin(), previous.end());
    std::vector<std::int64_t> removed;
    std::vector<std::int64_t> added;
    std::set_difference(previous.begin(), previous.end(), current.begin(), current.end(),
                        std::back_inserter(removed));
    std::set_difference(current.begin(), current.end(), previous.begin(), previous.end(),
                        std::back_inserter(added));
    if (removed.size() == added.size()) {
        // Read every moving key before writing any: a key may move onto a time another one leaves.
        std::vector<SpatialPositionKey> moving;
        for (std::size_t i = 0; i < removed.size(); ++i) {
            if (const SpatialPositionKey* key = FindSpatialKey(positionSpatial, removed[i])) {
                SpatialPositionKey moved = *key;
                moved.time = added[i];
                moving.push_back(moved);
            }
        }
        for (const SpatialPositionKey& key : moving) PutSpatialKey(positionSpatial, key);
    }
    std::erase_if(positionSpatial, [&](const SpatialPositionKey& key) {
        return std::binary_search(removed.begin(), removed.end(), key.time);
    });
}

}  // namespace kvr::project
