#include "editor/project/Mask.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "editor/project/Fail.h"
#include "editor/project/TokenTable.h"

namespace kvr::project {

namespace {

constexpr std::array<const char*, 5> kShapeTokens = {"rectangle", "ellipse", "path", "brush", "object"};
constexpr std::array<const char*, 5> kCombineTokens = {"add", "subtract", "intersect", "replace", "exclude"};

constexpr std::size_t kMaxContours = 64;
constexpr std::size_t kMaxNameLength = 256;
constexpr std::size_t kMaxModelBytes = 256;
constexpr std::int64_t kKeyBudget = 65'536;
constexpr double kLargestValue = 1'000'000;
constexpr std::int64_t kScoreBudget = 1'048'576;
constexpr std::int32_t kMaxScoreSide = 1024;
constexpr std::int64_t kFrameBudget = 8'192;
constexpr std::int64_t kFrameScoreBudget = 134'217'728;
constexpr std::int64_t kPointBudget = 4'096;

// Every curve in the visiting order, for a mutable or a read-only mask.
template <typename MaskT, typename Visit>
void ForEachMaskCurve(MaskT& mask, const Visit& visit) {
    for (auto* curve : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) visit(*curve);
    for (auto& entry : mask.optionCurves) visit(entry.second);
    for (auto& contour : mask.contours) {
        for (auto* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                            &contour.brushSize, &contour.opacity, &contour.blur}) {
            visit(*curve);
        }
        for (auto& entry : contour.optionCurves) visit(entry.second);
        for (auto& point : contour.points) {
            for (auto* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY})
                visit(*curve);
        }
    }
}

using detail::Fail;

bool Bounded(double v) {
    return std::isfinite(v) && std::abs(v) <= kLargestValue;
}

bool WholeIn(double v, double largest) {
    return v == std::floor(v) && v >= 0 && v <= largest;
}

struct OptionRule {
    const wchar_t* name;
    double largest;
};

constexpr OptionRule kMaskOptions[] = {
    {L"Enabled", 1}, {L"Invert", 1}, {L"Antialias", 1}, {L"Falloff", 3}, {L"Direction", 2}};
constexpr OptionRule kContourOptions[] = {{L"Enabled", 1}, {L"Combine", 4}};

// Hold keys of whole values within each option's range; their keys count towards the budget.
bool ValidOptionCurves(const std::map<std::wstring, vy::Curve>& curves, std::span<const OptionRule> rules,
                       std::int64_t& keys) {
    if (curves.size() > rules.size()) return false;
    for (const auto& [name, curve] : curves) {
        const auto rule =
            std::find_if(rules.begin(), rules.end(), [&name](const OptionRule& r) { return name == r.name; });
        if (rule == rules.end() || !FiniteCurve(curve, 0) || !WholeIn(curve.constant, rule->largest))
            return false;
        for (const vy::Keyframe& key : curve.keys) {
            if (!WholeIn(key.value, rule->largest) || key.interpolation != vy::Interpolation::Hold)
                return false;
        }
        keys += static_cast<std::int64_t>(curve.keys.size());
        if (keys > kKeyBudget) return false;
    }
    return true;
}

// Adds the curves' keys to the budget; false when a curve fails or the budget is crossed.
bool CountCurves(std::initializer_list<const vy::Curve*> curves, std::int64_t& keys) {
    for (const vy::Curve* curve : curves) {
        if (!FiniteCurve(*curve, 0)) return false;
        keys += static_cast<std::int64_t>(curve->keys.size());
    }
    return keys <= kKeyBudget;
}

bool ValidTracking(const MaskContour& contour, std::int64_t& frames, std::int64_t& frameScores) {
    std::int64_t previous = 0;
    bool first = true;
    for (const MaskTrackFrame& frame : *contour.trackingFrames) {
        frames += 1;
        frameScores += static_cast<std::int64_t>(frame.scores.size());
        if (frames > kFrameBudget || frameScores > kFrameScoreBudget) return false;
        if (frame.time < contour.trackingStart || frame.time >= contour.trackingEnd) return false;
        if (!first && frame.time <= previous) return false;
        if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.confidence))
            return false;
        if (frame.confidence < 0 || frame.confidence > 1) return false;
        if (!frame.scores.empty() && frame.scores.size() != contour.scores.size()) return false;
        previous = frame.time;
        first = false;
    }
    return true;
}

void StaticCurve(vy::Curve& curve, double value) {
    curve.keys.clear();
    curve.constant = value;
}

template <typename T>
void Feed(std::uint64_t& hash, T value) {
    std::array<unsigned char, sizeof(T)> bytes{};
    std::memcpy(bytes.data(), &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes.begin(), bytes.end());
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ULL;
}

template <typename Char>
std::int64_t TextBytes(const std::basic_string<Char>& text) {
    return static_cast<std::int64_t>(text.capacity() * sizeof(Char));
}

}  // namespace

void ClearMaskTracking(MaskContour& contour) {
    contour.trackingStart = 0;
    contour.trackingEnd = 0;
    contour.trackFingerprint = 0;
    contour.identityHigh = 0;
    contour.identityLow = 0;
    contour.trackingFrames.reset();
}

const char* MaskShapeKey(MaskShape shape) {
    return detail::TokenAt(kShapeTokens, shape, "");
}

const char* MaskCombineKey(MaskCombine mode) {
    return detail::TokenAt(kCombineTokens, mode, "");
}

bool ReadMaskShape(std::string_view text, MaskShape* out) {
    return detail::ReadToken(kShapeTokens, text, out);
}

bool ReadMaskCombine(std::string_view text, MaskCombine* out) {
    return detail::ReadToken(kCombineTokens, text, out);
}

void VisitMaskCurves(Mask& mask, const std::function<void(vy::Curve&)>& visitor) {
    ForEachMaskCurve(mask, [&visitor](vy::Curve& curve) { visitor(curve); });
}

Mask MakeMask(MaskShape shape, std::uint64_t maskId, std::uint64_t contourId) {
    static constexpr std::array<const wchar_t*, 4> kNames = {L"Rectangle", L"Ellipse", L"Path", L"Brush"};
    Mask mask;
    mask.id = maskId;
    const auto index = static_cast<std::uint32_t>(shape);
    mask.name = index < kNames.size() ? kNames[index] : L"Object (Held)";
    mask.enabled = true;
    mask.antialias = true;
    mask.invert = false;
    mask.falloff = MaskFalloff::Smooth;
    mask.direction = MaskFeatherDirection::BothSides;
    mask.feather = vy::Curve{0, {}};
    mask.expand = vy::Curve{0, {}};
    mask.opacity = vy::Curve{100, {}};
    mask.threshold = vy::Curve{0.5, {}};
    MaskContour contour;
    contour.id = contourId;
    contour.shape = shape;
    contour.combine = MaskCombine::Add;
    contour.enabled = true;
    const double size = shape == MaskShape::Rectangle || shape == MaskShape::Ellipse ? 0.5 : 1.0;
    contour.x = vy::Curve{0.5, {}};
    contour.y = vy::Curve{0.5, {}};
    contour.width = vy::Curve{size, {}};
    contour.height = vy::Curve{size, {}};
    contour.rotation = vy::Curve{0, {}};
    contour.brushSize = vy::Curve{24, {}};
    contour.opacity = vy::Curve{100, {}};
    contour.blur = vy::Curve{0, {}};
    mask.contours.push_back(std::move(contour));
    return mask;
}

std::optional<MaskContour> MakeSelectionContour(MaskShape shape, std::span<const vy::Point> points) {
    if (shape != MaskShape::Rectangle && shape != MaskShape::Ellipse && shape != MaskShape::Path)
        return std::nullopt;
    if (points.size() < 2 || points.size() > 1024) return std::nullopt;
    for (const vy::Point& p : points) {
        const bool inside =
            std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
        if (!inside) return std::nullopt;
    }
    MaskContour contour = MakeMask(shape, 1, 2).contours.front();
    if (shape != MaskShape::Path) {
        const vy::Point a = points.front();
        const vy::Point b = points.back();
        if (a.x == b.x || a.y == b.y) return std::nullopt;
        StaticCurve(contour.x, static_cast<float>(a.x + b.x) / 2);
        StaticCurve(contour.y, static_cast<float>(a.y + b.y) / 2);
        StaticCurve(contour.width, std::abs(a.x - b.x));
        StaticCurve(contour.height, std::abs(a.y - b.y));
        return contour;
    }
    if (points.size() == 2) return std::nullopt;
    for (const vy::Point& p : points) {
        MaskPoint point;
        point.id = 3 + contour.points.size();
        point.x = vy::Curve{p.x, {}};
        point.y = vy::Curve{p.y, {}};
        contour.points.push_back(std::move(point));
    }
    return contour;
}

bool AppendMaskContour(Mask& mask, MaskContour contour, MaskCombine combine, std::string* error) {
    Mask copy = mask;
    std::uint64_t largest = copy.id;
    for (const MaskContour& c : copy.contours) {
        largest = std::max(largest, c.id);
        for (const MaskPoint& p : c.points) largest = std::max(largest, p.id);
    }
    std::uint64_t next = largest + 1;
    if (combine == MaskCombine::Replace) copy.contours.clear();
    if ((combine == MaskCombine::Subtract || combine == MaskCombine::Intersect) && copy.contours.empty()) {
        return Fail(error, "Start with Add or Replace before subtracting or intersecting.");
    }
    contour.id = next;
    for (MaskPoint& p : contour.points) p.id = ++next;
    contour.combine = combine;
    copy.contours.push_back(std::move(contour));
    if (!ValidateMask(copy, error)) return false;
    mask = std::move(copy);
    return true;
}

bool FiniteCurve(const vy::Curve& curve, double /*unused*/) {
    if (!Bounded(curve.constant) || curve.keys.size() > static_cast<std::size_t>(kKeyBudget)) return false;
    return std::all_of(curve.keys.begin(), curve.keys.end(), [](const vy::Keyframe& k) {
        return Bounded(k.value) && std::isfinite(k.outHandleX) && std::isfinite(k.inHandleX) &&
               Bounded(k.outHandleY) && Bounded(k.inHandleY);
    });
}

bool ValidateMask(const Mask& mask, std::string* error) {
    if (mask.id == 0 || mask.name.empty() || mask.name.size() > kMaxNameLength || mask.contours.empty() ||
        mask.contours.size() > kMaxContours) {
        return Fail(error, "A mask needs an id, a name, and 1-64 contours.");
    }
    if (static_cast<std::uint32_t>(mask.falloff) > 3 || static_cast<std::uint32_t>(mask.direction) > 2) {
        return Fail(error, "The mask edge mode is invalid.");
    }
    std::int64_t keys = 0;
    for (const vy::Curve* curve : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) {
        if (!FiniteCurve(*curve, 0)) return Fail(error, "The mask edge curve is invalid.");
        keys += static_cast<std::int64_t>(curve->keys.size());
    }
    if (!ValidOptionCurves(mask.optionCurves, kMaskOptions, keys)) {
        return Fail(error, "Mask option animation requires valid Hold keys.");
    }
    std::set<std::uint64_t> ids{mask.id};
    std::int64_t scores = 0;
    std::int64_t frames = 0;
    std::int64_t frameScores = 0;
    std::int64_t points = 0;
    for (const MaskContour& c : mask.contours) {
        if (!ValidOptionCurves(c.optionCurves, kContourOptions, keys)) {
            return Fail(error, "Shape option animation requires valid Hold keys.");
        }
        if (c.id == 0 || !ids.insert(c.id).second || static_cast<std::uint32_t>(c.shape) > 4 ||
            static_cast<std::uint32_t>(c.combine) > 4) {
            return Fail(error, "A mask contour has an invalid or duplicate id or type.");
        }
        if (!CountCurves({&c.x, &c.y, &c.width, &c.height, &c.rotation, &c.brushSize, &c.opacity, &c.blur},
                         keys)) {
            return Fail(error, "A mask contour curve is invalid or exceeds 65536 keys.");
        }
        scores += static_cast<std::int64_t>(c.scores.size());
        if (scores > kScoreBudget) return Fail(error, "A mask exceeds the one-megapixel score limit.");
        if (c.shape == MaskShape::Object &&
            (c.scoreWidth < 1 || c.scoreWidth > kMaxScoreSide || c.scoreHeight < 1 ||
             c.scoreHeight > kMaxScoreSide || c.model.size() > kMaxModelBytes ||
             c.scores.size() !=
                 static_cast<std::size_t>(c.scoreWidth) * static_cast<std::size_t>(c.scoreHeight))) {
            return Fail(error, "An object mask needs a bounded score image and model identity.");
        }
        if (c.trackingFrames) {
            if (c.trackingFrames->empty() || c.trackingStart >= c.trackingEnd) {
                return Fail(error, "The tracked mask range is invalid.");
            }
            if (!ValidTracking(c, frames, frameScores)) {
                return Fail(error, "Tracked mask frames exceed their bounds or are invalid.");
            }
        }
        points += static_cast<std::int64_t>(c.points.size());
        if (points > kPointBudget || (c.shape == MaskShape::Path && c.points.size() < 3) ||
            (c.shape == MaskShape::Brush && c.points.empty())) {
            return Fail(error,
                        "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points.");
        }
        for (const MaskPoint& p : c.points) {
            if (p.id == 0 || !ids.insert(p.id).second)
                return Fail(error, "Mask point ids must be nonzero and unique.");
            if (!CountCurves({&p.x, &p.y, &p.inX, &p.inY, &p.outX, &p.outY}, keys)) {
                return Fail(error, "A mask point curve is invalid or exceeds 65536 keys.");
            }
        }
    }
    return true;
}

bool ResolveMaskTracking(Mask& mask, std::int64_t sourceTime, std::string* error) {
    return ResolveMaskTracking(mask, sourceTime, 0, 0, error);
}

bool ResolveMaskTracking(Mask& mask, std::int64_t sourceTime, std::uint64_t identityHigh,
                         std::uint64_t identityLow, std::string* error) {
    const bool callerKnown = identityHigh != 0 || identityLow != 0;
    for (MaskContour& c : mask.contours) {
        if (!c.enabled || !c.trackingFrames) continue;
        const bool contourKnown = c.identityHigh != 0 || c.identityLow != 0;
        if (callerKnown && contourKnown && (c.identityHigh != identityHigh || c.identityLow != identityLow)) {
            ClearMaskTracking(c);
            continue;
        }
        const std::vector<MaskTrackFrame>& frames = *c.trackingFrames;
        if (sourceTime < c.trackingStart || sourceTime >= c.trackingEnd || frames.empty()) {
            return Fail(
                error, "This source frame is outside the tracked mask range. Track the extended clip range.");
        }
        const auto after =
            std::upper_bound(frames.begin(), frames.end(), sourceTime,
                             [](std::int64_t t, const MaskTrackFrame& f) { return t < f.time; });
        const MaskTrackFrame& frame = after == frames.begin() ? frames.front() : *std::prev(after);
        if (frame.confidence <= 0) {
            c.shape = MaskShape::Object;
            c.scoreWidth = 1;
            c.scoreHeight = 1;
            c.scores = {0};
            c.model = "kvr-track-gap";
            StaticCurve(c.width, 1.0);
            StaticCurve(c.height, 1.0);
        } else {
            if (!frame.scores.empty()) c.scores = frame.scores;
            StaticCurve(c.x, c.x.constant + frame.x);
            StaticCurve(c.y, c.y.constant + frame.y);
        }
        ClearMaskTracking(c);
    }
    return true;
}

std::uint64_t MaskTrackFingerprint(const std::vector<MaskTrackFrame>& frames) {
    std::uint64_t hash = 0x14650fb0739d0383ULL;
    for (const MaskTrackFrame& frame : frames) {
        Feed(hash, frame.time);
        Feed(hash, std::bit_cast<std::uint32_t>(frame.x));
        Feed(hash, std::bit_cast<std::uint32_t>(frame.y));
        Feed(hash, std::bit_cast<std::uint32_t>(frame.confidence));
        for (std::uint8_t b : frame.scores) hash = (hash ^ b) * 0x100000001b3ULL;
    }
    return hash;
}

std::int64_t MaskMemoryCost(const Mask& mask) {
    std::int64_t bytes = sizeof(Mask) + TextBytes(mask.name);
    bytes += static_cast<std::int64_t>(mask.contours.capacity() * sizeof(MaskContour));
    ForEachMaskCurve(mask, [&bytes](const vy::Curve& curve) {
        bytes += static_cast<std::int64_t>(curve.keys.capacity() * sizeof(vy::Keyframe));
    });
    const auto entries = [&bytes](const std::map<std::wstring, vy::Curve>& curves) {
        for (const auto& entry : curves) {
            bytes += static_cast<std::int64_t>(sizeof(entry)) + TextBytes(entry.first);
        }
    };
    entries(mask.optionCurves);
    for (const MaskContour& c : mask.contours) {
        entries(c.optionCurves);
        bytes += static_cast<std::int64_t>(c.points.capacity() * sizeof(MaskPoint));
        bytes += static_cast<std::int64_t>(c.scores.capacity()) + TextBytes(c.model);
        if (c.trackingFrames) {
            bytes += static_cast<std::int64_t>(c.trackingFrames->capacity() * sizeof(MaskTrackFrame));
            for (const MaskTrackFrame& f : *c.trackingFrames)
                bytes += static_cast<std::int64_t>(f.scores.capacity());
        }
    }
    return bytes;
}

void PreserveMaskAnimation(Mask& target, const Mask& source) {
    target.feather = source.feather;
    target.expand = source.expand;
    target.opacity = source.opacity;
    target.threshold = source.threshold;
    target.optionCurves = source.optionCurves;
    for (MaskContour& t : target.contours) {
        const auto s = std::find_if(source.contours.begin(), source.contours.end(),
                                    [&t](const MaskContour& c) { return c.id == t.id; });
        if (s == source.contours.end()) continue;
        t.x = s->x;
        t.y = s->y;
        t.width = s->width;
        t.height = s->height;
        t.rotation = s->rotation;
        t.brushSize = s->brushSize;
        t.opacity = s->opacity;
        t.blur = s->blur;
        t.optionCurves = s->optionCurves;
        t.points = s->points;
    }
}

}  // namespace kvr::project
