#include <algorithm>
#include <iterator>

#include "editor/project/Motion.h"
#include "editor/project/Saturating.h"

namespace kvr::project {

namespace {

SpatialPositionKey* FindSpatialKey(std::vector<SpatialPositionKey>& keys, std::int64_t time) {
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

}  // namespace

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
