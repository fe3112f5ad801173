#include "editor/project/TitleUnitFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "editor/project/TitleAnimation.h"

namespace kvr::project {
namespace {

// A NaN lands on the low end rather than poisoning the tick arithmetic.
double Clamp01(double v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

std::int64_t Nearest(double x) {
    return std::llround(x);
}

// The start lies within the window and the end between the start and the window end.
TitleUnitInterval ClampToWindow(std::int64_t start, std::int64_t end, TitleUnitInterval window) {
    start = std::clamp(start, window.begin, window.end);
    return {start, std::clamp(end, start, window.end)};
}

TitleUnitInterval Normalised(TitleUnitInterval window) {
    return {window.begin, std::max(window.end, window.begin)};
}

double Frac(double x) {
    return x - std::floor(x);
}

vy::Color HueWheel(double hue, double floor) {
    const double x = 6 * hue;
    const double whole = std::floor(x);
    const double f = x - whole;
    const double rising = 1 - (1 - floor) * (1 - f);
    const double falling = 1 - (1 - floor) * f;
    const int sector = static_cast<int>(std::fmod(whole, 6.0) + 6) % 6;
    double r = 1, g = rising, b = floor;
    switch (sector) {
        case 1:
            r = falling, g = 1, b = floor;
            break;
        case 2:
            r = floor, g = 1, b = rising;
            break;
        case 3:
            r = floor, g = falling, b = 1;
            break;
        case 4:
            r = rising, g = floor, b = 1;
            break;
        case 5:
            r = 1, g = floor, b = falling;
            break;
        default:
            break;
    }
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f};
}

vy::Color CandyColor(std::size_t number) {
    static constexpr std::array<std::uint32_t, 6> kCandy = {0xFF6FA5, 0xFFC24B, 0x6FE3C4,
                                                            0x8FB8FF, 0xC79BFF, 0xFF9A76};
    const std::uint32_t rgb = kCandy[number % kCandy.size()];
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// Stretches one axis while squashing the other around the base scale.
void Squash(TitleUnitFrame& f, double base, double wobble, double wide, double tall) {
    f.scaleX = base * (1 + wide * wobble);
    f.scaleY = base * (1 - tall * wobble);
}

wchar_t FoldWordChar(wchar_t ch) {
    const auto c = static_cast<std::uint32_t>(ch);
    std::uint32_t folded = c;
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        folded = c + 0x20;
    } else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        folded = c | 1;
    } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        folded = c + (c & 1);
    } else if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F)) {
        folded = c + 0x20;
    } else if (c == 0x3C2) {
        folded = 0x3C3;
    } else if (c >= 0x400 && c <= 0x40F) {
        folded = c + 0x50;
    }
    return static_cast<wchar_t>(folded);
}

}  // namespace

std::int64_t TitleUnitSchedule::FirstBegin() const {
    if (intervals.empty()) return 0;
    std::int64_t first = intervals.front().begin;
    for (const auto& i : intervals) first = std::min(first, i.begin);
    return first;
}

std::int64_t TitleUnitSchedule::LastEnd() const {
    std::int64_t last = 0;
    for (const auto& i : intervals) last = std::max(last, i.end);
    return last;
}

std::vector<std::size_t> TitleUnitOrderSlots(TitleUnitOrder order, std::size_t count, std::uint32_t seed) {
    std::vector<std::size_t> list;
    list.reserve(count);
    switch (order) {
        case TitleUnitOrder::Reverse:
            for (std::size_t i = count; i > 0; --i) list.push_back(i - 1);
            break;
        case TitleUnitOrder::CenterOut:
            if (count > 0) {
                const std::size_t m = (count - 1) / 2;
                list.push_back(m);
                for (std::size_t d = 1; list.size() < count; ++d) {
                    if (m + d < count) list.push_back(m + d);
                    if (d <= m) list.push_back(m - d);
                }
            }
            break;
        case TitleUnitOrder::EdgesIn:
            for (std::size_t lo = 0, hi = count; lo < hi;) {
                list.push_back(lo++);
                if (lo < hi) list.push_back(--hi);
            }
            break;
        case TitleUnitOrder::Shuffled: {
            for (std::size_t i = 0; i < count; ++i) list.push_back(i);
            // Saved titles must animate alike after upgrades: this generator and its seeding are fixed.
            std::uint32_t s = seed > 1 ? seed : 1;
            for (std::size_t k = count; k >= 2; --k) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                std::swap(list[k - 1], list[s % k]);
            }
            break;
        }
        default:
            for (std::size_t i = 0; i < count; ++i) list.push_back(i);
            break;
    }
    std::vector<std::size_t> slots(count);
    for (std::size_t j = 0; j < count; ++j) slots[list[j]] = j;
    return slots;
}

TitleUnitSchedule MakeStaggerSchedule(std::size_t count, const UnitMotion& motion, TitleUnitInterval window) {
    TitleUnitSchedule schedule;
    if (count == 0) return schedule;
    window = Normalised(window);
    const double o = Clamp01(motion.overlap);
    const double length = window.end > window.begin ? static_cast<double>(window.end - window.begin) : 1;
    const std::int64_t origin = window.begin + motion.syncOffset;
    schedule.intervals.reserve(count);
    if (count == 1) {
        schedule.intervals.push_back(ClampToWindow(origin, origin + Nearest((1 - o) * length), window));
        return schedule;
    }
    const auto slots = TitleUnitOrderSlots(static_cast<TitleUnitOrder>(motion.order), count, motion.seed);
    for (std::size_t i = 0; i < count; ++i) {
        const double e = o * static_cast<double>(slots[i]) / static_cast<double>(count - 1);
        schedule.intervals.push_back(
            ClampToWindow(origin + Nearest(e * length), origin + Nearest((e + 1 - o) * length), window));
    }
    return schedule;
}

TitleUnitSchedule MakeMarksSchedule(std::size_t count, const UnitMotion& motion,
                                    const std::vector<std::int64_t>& marks, TitleUnitInterval window) {
    TitleUnitSchedule schedule;
    if (count == 0 || marks.empty()) return schedule;
    window = Normalised(window);
    std::vector<std::int64_t> sorted = marks;
    std::sort(sorted.begin(), sorted.end());
    const auto slots = TitleUnitOrderSlots(static_cast<TitleUnitOrder>(motion.order), count, motion.seed);
    schedule.intervals.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = std::min(slots[i], sorted.size() - 1);
        const std::int64_t start = sorted[j] + motion.syncOffset;
        std::int64_t end = window.end;
        if (motion.unitDuration >= 1) {
            end = start + motion.unitDuration;
        } else if (j + 1 < sorted.size()) {
            end = sorted[j + 1] + motion.syncOffset;
        }
        schedule.intervals.push_back(ClampToWindow(start, end, window));
    }
    return schedule;
}

TitleUnitSchedule BuildTitleUnitSchedule(const TitleAnimation& animation, std::size_t count,
                                         std::int64_t clipDuration) {
    const TitleUnitInterval window = ResolveTitleAnimationWindow(animation, clipDuration);
    UnitMotion motion = animation.motion;
    motion.preset = animation.preset;
    if (static_cast<TitleUnitTiming>(animation.timing) == TitleUnitTiming::Marks &&
        !animation.marks.empty()) {
        return MakeMarksSchedule(count, motion, animation.marks, window);
    }
    return MakeStaggerSchedule(count, motion, window);
}

bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) {
    if (!animation.enabled) return false;
    if (TitleAnimationUsesUnitMotion(animation.preset)) return true;
    return animation.preset == TitleAnimationPreset::None && animation.motion.Animates();
}

double detail::EaseUnitProgress(std::uint32_t ease, double p) {
    switch (static_cast<TitleUnitEase>(ease)) {
        case TitleUnitEase::OutCubic: {
            const double c = 1 - p;
            return 1 - c * c * c;
        }
        case TitleUnitEase::OutBack: {
            const double m = p - 1;
            return 1 + 2.70158 * m * m * m + 1.70158 * m * m;
        }
        case TitleUnitEase::InOutCubic: {
            if (p < 0.5) return 4 * p * p * p;
            const double m = 2 - 2 * p;
            return 1 - m * m * m / 2;
        }
        default:
            return p;
    }
}

TitleUnitFrame PresetUnitFrame(TitleAnimationPreset preset, double p, std::size_t index) {
    using std::numbers::pi;
    TitleUnitFrame f;
    f.opacity = std::min(3.5 * p, 1.0);
    const double c = 1 - p;
    const double d = 1 - c * c * c;
    const double m = p - 1;
    const double B = 1 + 2.70158 * m * m * m + 1.70158 * m * m;
    const double s = index % 2 == 0 ? 1 : -1;
    const double i = static_cast<double>(index);
    switch (preset) {
        case TitleAnimationPreset::FadeUnits:
            f.opacity = p;
            break;
        case TitleAnimationPreset::WordPop:
            f.scaleX = f.scaleY = 0.3 + 0.7 * B;
            break;
        case TitleAnimationPreset::WordWave:
            f.offsetY = c * (0.085 + 0.022 * std::sin(3 * pi * p));
            f.scaleX = f.scaleY = 0.86 + 0.14 * d;
            break;
        case TitleAnimationPreset::WordTumble:
            f.offsetY = -0.09 * c;
            f.scaleX = f.scaleY = 0.45 + 0.55 * d;
            f.rotation = 150 * s * c;
            break;
        case TitleAnimationPreset::SkewSlide:
            f.offsetX = -0.14 * s * c;
            f.skewX = 34 * s * c;
            f.scaleX = f.scaleY = 0.92 + 0.08 * d;
            break;
        case TitleAnimationPreset::ShearSnap: {
            const double q = 1 - std::floor(4 * p) / 4;
            f.skewX = 30 * s * q;
            f.skewY = -8 * s * q;
            f.scaleX = 1 + 0.1 * q;
            f.scaleY = 1 - 0.06 * q;
            break;
        }
        case TitleAnimationPreset::JellyMorph: {
            Squash(f, 0.62 + 0.38 * d, c * std::sin(3.5 * pi * p), 0.34, 0.28);
            break;
        }
        case TitleAnimationPreset::CuteHop:
            f.offsetY = -0.075 * c * std::abs(std::sin(2 * pi * p));
            f.scaleX = 1 + 0.16 * c * std::cos(2 * pi * p);
            f.scaleY = 1 - 0.16 * c * std::cos(2 * pi * p);
            break;
        case TitleAnimationPreset::HeartbeatWords:
            f.scaleX = f.scaleY = 0.8 + 0.2 * d + 0.16 * c * std::sin(4 * pi * p);
            break;
        case TitleAnimationPreset::RainbowMorph: {
            f.colorMix = c;
            f.color = HueWheel(Frac(0.11 * i + 0.55 * p), 0.38);
            Squash(f, 0.7 + 0.3 * d, c * std::sin(2 * pi * p), 0.18, 0.12);
            break;
        }
        case TitleAnimationPreset::CandyPop:
            f.colorMix = c;
            f.color = CandyColor(index % 6);
            f.scaleX = f.scaleY = 0.24 + 0.76 * B;
            f.rotation = 9 * s * c;
            break;
        case TitleAnimationPreset::ConfettiToss: {
            const auto h = [i](double k) { return Frac(43758.5453 * std::sin(12.9898 * i + k)); };
            const double a = 2 * pi * h(78.233);
            const double r = 0.16 + 0.14 * h(156.466);
            f.offsetX = r * c * std::cos(a);
            f.offsetY = r * c * std::sin(a);
            f.rotation = (h(234.699) - 0.5) * 480 * c;
            f.scaleX = f.scaleY = 0.35 + 0.65 * d;
            f.colorMix = c;
            f.color = CandyColor((5 * (index % 6) + 2) % 6);
            break;
        }
        case TitleAnimationPreset::NeonPulse: {
            const double g = std::sin(9 * pi * p) > 0 ? 0 : 0.66;
            f.opacity = std::min(3.5 * p, 1.0) * (1 - c * g);
            f.colorMix = c;
            f.color = HueWheel(Frac(0.52 + 0.1 * std::sin(2 * pi * p)), 0.45);
            f.scaleX = f.scaleY = 0.94 + 0.06 * d;
            break;
        }
        default:
            break;
    }
    return f;
}

TitleUnitFrame detail::UnitMotionFrame(const UnitMotion& motion, double p, std::size_t index) {
    if (motion.preset != TitleAnimationPreset::None) return PresetUnitFrame(motion.preset, p, index);
    const double u = 1 - p;
    TitleUnitFrame f;
    f.offsetX = motion.offsetX * u;
    f.offsetY = motion.offsetY * u;
    f.scaleX = 1 + (motion.scaleX - 1) * u;
    f.scaleY = 1 + (motion.scaleY - 1) * u;
    f.rotation = motion.rotation * u;
    f.skewX = motion.skewX * u;
    f.skewY = motion.skewY * u;
    f.opacity = 1 + (motion.opacity - 1) * u;
    f.colorMix = motion.colorMix * u;
    if (f.colorMix > 0) f.color = motion.color;
    return f;
}

std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(const std::wstring& text, TitleAnimationUnit unit,
                                                    const TitleUnitSchedule& schedule,
                                                    const UnitMotion& motion, std::int64_t time) {
    if (text.empty() || schedule.intervals.empty()) return {};
    if (motion.preset == TitleAnimationPreset::None && !motion.Animates()) return {};
    const auto units = TitleAnimationUnitSpans(text, unit);
    if (units.empty() || units.size() != schedule.intervals.size()) return {};

    const bool neutralBefore = static_cast<TitleUnitPreState>(motion.preState) == TitleUnitPreState::Neutral;
    const auto& intervals = schedule.intervals;
    if (neutralBefore) {
        if (std::none_of(intervals.begin(), intervals.end(),
                         [time](const TitleUnitInterval& i) { return i.begin <= time && time < i.end; })) {
            return {};
        }
    } else if (std::all_of(intervals.begin(), intervals.end(),
                           [time](const TitleUnitInterval& i) { return time >= i.end; })) {
        return {};
    }

    std::vector<TitleUnitFrame> frames(units.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const auto [b, e] = intervals[i];
        if (time < b && neutralBefore) continue;
        double p = 0;
        if (time > b) p = time >= e ? 1 : static_cast<double>(time - b) / static_cast<double>(e - b);
        frames[i] = detail::UnitMotionFrame(motion, detail::EaseUnitProgress(motion.ease, p), i);
    }
    return frames;
}

std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(const std::wstring& text, const TitleAnimation& animation,
                                                    std::int64_t time, std::int64_t clipDuration) {
    if (text.empty() || !TitleAnimationHasUnitMotion(animation)) return {};
    const auto units = TitleAnimationUnitSpans(text, animation.unit);
    if (units.empty()) return {};
    UnitMotion motion = animation.motion;
    motion.preset = animation.preset;
    return EvaluateTitleUnitFrames(
        text, animation.unit, BuildTitleUnitSchedule(animation, units.size(), clipDuration), motion, time);
}

void ComposeUnitFrame(TitleUnitFrame* into, const TitleUnitFrame& over) {
    if (!into) return;
    into->offsetX += over.offsetX;
    into->offsetY += over.offsetY;
    into->rotation += over.rotation;
    into->skewX += over.skewX;
    into->skewY += over.skewY;
    into->scaleX *= over.scaleX;
    into->scaleY *= over.scaleY;
    into->opacity *= over.opacity;
    const double d = Clamp01(over.colorMix);
    if (d == 0) return;
    const double e = Clamp01(into->colorMix);
    const double m = 1 - (1 - e) * (1 - d);
    if (!(m > 0)) return;
    const auto mix = [&](float target, float upper) {
        return static_cast<float>(target * e * (1 - d) / m + upper * d / m);
    };
    into->color = {mix(into->color.r, over.color.r), mix(into->color.g, over.color.g),
                   mix(into->color.b, over.color.b), mix(into->color.a, over.color.a)};
    into->colorMix = m;
}

bool TitleWordsEqual(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldWordChar(a[i]) != FoldWordChar(b[i])) return false;
    }
    return true;
}

}  // namespace kvr::project
