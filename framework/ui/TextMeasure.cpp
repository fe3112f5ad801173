#include "framework/ui/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "framework/base/UiText.h"
#include "framework/core/Theme.h"
#include "framework/core/ThemeRegistry.h"

namespace vy::ui {
namespace {

constexpr size_t kMeasureCacheCapacity = 2048;
constexpr float kMinMeasureWidth = 1.0f;
constexpr float kMaxMeasureWidth = 1000000.0f;

struct MeasureTextKey {
    std::wstring text;
    int32_t sizeTenths = 0;
    bool bold = false;
    int32_t widthTenths = 0;
    FontFamily family = 0;
    uint64_t themeGeneration = 0;
    bool italic = false;

    bool operator==(const MeasureTextKey&) const = default;
};

struct MeasureTextKeyHash {
    size_t operator()(const MeasureTextKey& key) const {
        size_t h = std::hash<std::wstring>{}(key.text);
        auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(static_cast<uint32_t>(key.sizeTenths));
        mix(key.bold);
        mix(static_cast<uint32_t>(key.widthTenths));
        mix(key.family);
        mix(key.themeGeneration);
        mix(key.italic);
        return h;
    }
};

int32_t Tenths(float value) {
    return static_cast<int32_t>(value * 10.0f + 0.5f);
}

}  // namespace

vy::Size MeasureUiText(std::wstring_view text, float size, bool bold, float maxWidth, FontFamily family,
                       bool translate, bool italic) {
    // Oldest-first eviction keeps the cost of a full cache constant; keys carry the theme generation,
    // so entries of an earlier theme are never hit again and age out.
    static std::unordered_map<MeasureTextKey, vy::Size, MeasureTextKeyHash> cache;
    static std::deque<MeasureTextKey> order;

    if (text.empty()) return {};
    if (size <= 0) size = family == kMonoFontFamily ? GetTheme().codeFontSize : GetTheme().fontSize;
    const float width =
        std::isnan(maxWidth) ? kMaxMeasureWidth : std::clamp(maxWidth, kMinMeasureWidth, kMaxMeasureWidth);
    std::wstring measured = translate ? TranslateUiText(text) : std::wstring(text);

    MeasureTextKey key{std::move(measured), Tenths(size), bold, Tenths(width), family,
                       ThemeGeneration(),   italic};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    vy::Size result;
    if (!detail::MeasureWithTextEngine({key.text, size, bold, italic, family, width}, &result)) return {};
    if (cache.size() >= kMeasureCacheCapacity && !order.empty()) {
        cache.erase(order.front());
        order.pop_front();
    }
    order.push_back(key);
    cache.emplace(std::move(key), result);
    return result;
}

}  // namespace vy::ui
