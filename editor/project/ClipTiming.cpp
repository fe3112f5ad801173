#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "editor/project/Clip.h"
#include "editor/project/GraphicDefinition.h"
#include "editor/project/Saturating.h"

namespace kvr::project {

namespace {

using detail::SaturatingAdd;
using detail::SaturatingMul;
using detail::SaturatingSub;

constexpr std::int64_t kUnknownHandle = std::numeric_limits<std::int64_t>::min();

// den x ticks per second, the numerator of every frame-start time; false when the rate has none.
bool FrameTickScale(const vy::Rational& frameRate, std::int64_t* ticksPerSecondTimesDen) {
    if (frameRate.num == 0 || frameRate.den == 0) return false;
    return !__builtin_mul_overflow(frameRate.den, vy::kTicksPerSecond, ticksPerSecondTimesDen);
}

std::int64_t TicksPerFrame(const vy::Rational& frameRate) {
    std::int64_t scale = 0;
    if (!FrameTickScale(frameRate, &scale)) return 0;
    return vy::detail::MulDivRound(1, scale, frameRate.num);
}

void VisitParamCurves(EffectParam& param, const std::function<void(vy::Curve&)>& visit) {
    if (param.kind != EffectParamKind::Number && param.kind != EffectParamKind::Choice &&
        param.kind != EffectParamKind::Gradient) {
        return;
    }
    visit(param.value);
    if (param.kind != EffectParamKind::Gradient) return;
    Gradient& g = param.gradient;
    for (vy::Curve* c : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect}) visit(*c);
    for (GradientColorStop& stop : g.colorStops) {
        for (vy::Curve* c : {&stop.offset, &stop.red, &stop.green, &stop.blue, &stop.midpoint}) visit(*c);
    }
    for (GradientOpacityStop& stop : g.opacityStops) {
        for (vy::Curve* c : {&stop.offset, &stop.alpha, &stop.midpoint}) visit(*c);
    }
}

// The keyframed curves of a clip except the spatial position keys, which are not curves.
void VisitAnimationCurves(Clip& clip, const std::function<void(vy::Curve&)>& visit) {
    Motion& m = clip.motion;
    for (vy::Curve* c :
         {&m.positionX,    &m.positionY,   &m.scale,         &m.scaleWidth,     &m.rotation,
          &m.anchorX,      &m.anchorY,     &m.uv.offsetU,    &m.uv.offsetV,     &m.uv.velocityU,
          &m.uv.velocityV, &m.uv.tileU,    &m.uv.tileV,      &m.uv.rotation,    &clip.opacity,
          &clip.crop.left, &clip.crop.top, &clip.crop.right, &clip.crop.bottom, &clip.audio.gainDb,
          &clip.audio.pan}) {
        visit(*c);
    }
    for (Mask& mask : clip.masks) VisitMaskCurves(mask, visit);
    for (Effect& effect : clip.effects) {
        for (EffectParam& param : effect.params) VisitParamCurves(param, visit);
    }
    for (EffectParam& param : clip.backdrop.params) VisitParamCurves(param, visit);
    for (EffectParam& param : clip.particle.params) VisitParamCurves(param, visit);
}

bool HasAnimatedTitle(const Clip& clip) {
    return clip.kind == ClipKind::Title && clip.title.animation.enabled;
}

// The largest span in [lo, hi] whose duration fits, or lo.
template <typename Duration>
std::int64_t LargestFittingSpan(std::int64_t lo, std::int64_t hi, std::int64_t duration, const Duration& d) {
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (d(mid) <= duration) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

Effect* Clip::FindEffect(std::uint64_t effectId) {
    return const_cast<Effect*>(std::as_const(*this).FindEffect(effectId));
}

const Effect* Clip::FindEffect(std::uint64_t effectId) const {
    const auto it =
        std::find_if(effects.begin(), effects.end(), [&](const Effect& e) { return e.id == effectId; });
    return it == effects.end() ? nullptr : &*it;
}

Mask* Clip::FindMask(std::uint64_t maskId) {
    return const_cast<Mask*>(std::as_const(*this).FindMask(maskId));
}

const Mask* Clip::FindMask(std::uint64_t maskId) const {
    const auto it = std::find_if(masks.begin(), masks.end(), [&](const Mask& m) { return m.id == maskId; });
    return it == masks.end() ? nullptr : &*it;
}

std::int64_t Clip::SourceOffsetFor(std::int64_t offset) const {
    if (rate.num == 0 || rate.den == 0) return offset;
    return vy::detail::MulDivRound(offset, rate.num, rate.den);
}

std::int64_t Clip::TimelineOffsetForSource(std::int64_t offset) const {
    if (rate.num == 0 || rate.den == 0) return offset;
    return vy::detail::MulDivRound(offset, rate.den, rate.num);
}

std::int64_t Clip::SourceTicksIgnoringFreeze(std::int64_t time) const {
    if (timelineDuration <= 0) return sourceIn;
    const std::int64_t end = SaturatingAdd(timelineStart, timelineDuration);
    const std::int64_t o = SourceOffsetFor(std::clamp(time, timelineStart, end - 1) - timelineStart);
    const std::int64_t length = SaturatingSub(sourceOut, sourceIn);
    if (length <= 0) return sourceIn;
    const std::int64_t h = std::clamp<std::int64_t>(o, 0, length - 1);
    std::int64_t p = sourceIn + h;
    if (cycleDuration <= 0) return reverse ? sourceOut - 1 - h : p;
    if (playCount > 0) {
        const std::int64_t played = SaturatingMul(cycleDuration, playCount);
        p = std::min(p, SaturatingSub(SaturatingAdd(cycleStart, played), 1));
    }
    const std::int64_t k = std::max<std::int64_t>(SaturatingSub(p, cycleStart), 0);
    const std::int64_t i = k / cycleDuration;
    const std::int64_t r = k % cycleDuration;
    if (reverse == (i % 2 == 1 && pingPong)) return SaturatingAdd(cycleStart, r);
    return SaturatingAdd(cycleStart, cycleDuration - 1 - r);
}

std::int64_t Clip::SourceTicksAt(std::int64_t time) const {
    if (freezeFrame) return std::max<std::int64_t>(freezeSourceTick, 0);
    return SourceTicksIgnoringFreeze(time);
}

std::int64_t Clip::TimelineBoundaryAtSource(std::int64_t sourceTime) const {
    const std::int64_t s = std::clamp(sourceTime, sourceIn, std::max(sourceIn, sourceOut));
    const std::int64_t h = reverse ? SaturatingSub(sourceOut, s) : SaturatingSub(s, sourceIn);
    return SaturatingAdd(timelineStart, TimelineOffsetForSource(h));
}

Clip::TimelineSpan Clip::TimelineSpanForSource(std::int64_t sourceStart, std::int64_t sourceEnd) const {
    const std::int64_t l =
        reverse ? SaturatingSub(sourceOut, sourceStart) : SaturatingSub(sourceStart, sourceIn);
    const std::int64_t h = reverse ? SaturatingSub(sourceOut, sourceEnd) : SaturatingSub(sourceEnd, sourceIn);
    const std::int64_t a = SaturatingAdd(timelineStart, TimelineOffsetForSource(l));
    const std::int64_t b = SaturatingAdd(timelineStart, TimelineOffsetForSource(h));
    return {std::min(a, b), std::max(a, b)};
}

std::int64_t Clip::HeadHandle(std::int64_t sourceDuration) const {
    if (reverse && cycleDuration <= 0) {
        if (sourceDuration <= 0) return kUnknownHandle;
        return TimelineOffsetForSource(std::max<std::int64_t>(SaturatingSub(sourceDuration, sourceOut), 0));
    }
    return TimelineOffsetForSource(std::max<std::int64_t>(sourceIn, 0));
}

std::int64_t Clip::TailHandle(std::int64_t sourceDuration) const {
    if (reverse && cycleDuration <= 0) return TimelineOffsetForSource(std::max<std::int64_t>(sourceIn, 0));
    if (sourceDuration <= 0) return kUnknownHandle;
    return TimelineOffsetForSource(std::max<std::int64_t>(SaturatingSub(sourceDuration, sourceOut), 0));
}

Clip::SourceSplit Clip::SplitSourceAt(std::int64_t offset) const {
    const std::int64_t length = std::max<std::int64_t>(SaturatingSub(sourceOut, sourceIn), 0);
    const std::int64_t b = std::clamp<std::int64_t>(SourceOffsetFor(offset), 0, length);
    if (reverse && cycleDuration <= 0) return {sourceOut - b, sourceOut, sourceIn, sourceOut - b};
    return {sourceIn, sourceIn + b, sourceIn + b, sourceOut};
}

std::int64_t Clip::DurationForSourceSpan(std::int64_t span, const vy::Rational& frameRate) const {
    if (span <= 0) return 0;
    const std::int64_t d = TimelineOffsetForSource(span);
    if (d <= 0) return 0;
    if (kind == ClipKind::Audio) return d;
    std::int64_t scale = 0;
    if (!FrameTickScale(frameRate, &scale)) return d;
    const std::int64_t tpf = TicksPerFrame(frameRate);
    if (tpf <= 0) return d;
    const std::int64_t frames = std::max<std::int64_t>(d / tpf + (d % tpf != 0 ? 1 : 0), 1);
    return vy::detail::MulDivRound(frames, scale, frameRate.num);
}

std::int64_t Clip::DurationForSource(const vy::Rational& frameRate) const {
    return DurationForSourceSpan(SaturatingSub(sourceOut, sourceIn), frameRate);
}

std::int64_t Clip::SourceSpanForDuration(std::int64_t duration, const vy::Rational& frameRate) const {
    if (duration <= 0) return 0;
    const auto d = [&](std::int64_t span) { return DurationForSourceSpan(span, frameRate); };
    const std::int64_t e = SourceOffsetFor(duration);
    const std::int64_t s = std::max<std::int64_t>(e, 1);
    const std::int64_t ds = d(s);
    if (ds == duration) return s;
    std::int64_t g = 0;
    if (ds > duration) {
        g = LargestFittingSpan(0, e, duration, d);
    } else {
        constexpr std::int64_t kLargestSpan = std::int64_t{1} << 60;
        g = s;
        while (d(g) < duration) {
            if (g > kLargestSpan) return 0;
            g *= 2;
        }
        // The smallest span in (s, g] that reaches the duration.
        std::int64_t lo = s;
        std::int64_t hi = g;
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (d(mid) >= duration) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        g = hi;
    }
    return d(g) == duration ? g : 0;
}

bool Clip::FitSourceToDuration(std::int64_t duration, Edge edge, const vy::Rational& frameRate) {
    if (duration <= 0) return false;
    const auto d = [&](std::int64_t span) { return DurationForSourceSpan(span, frameRate); };
    std::int64_t s = SourceSpanForDuration(duration, frameRate);
    if (s == 0) {
        const std::int64_t e = SourceOffsetFor(duration);
        s = std::max<std::int64_t>(e, 1);
        if (d(s) > duration) {
            if (e < 2) return false;
            s = LargestFittingSpan(0, s, duration, d);
            if (s <= 0) return false;
        }
    }
    const bool keepIn = cycleDuration > 0 ? edge == Edge::Tail : reverse == (edge == Edge::Head);
    const std::int64_t in = keepIn ? sourceIn : SaturatingSub(sourceOut, s);
    const std::int64_t out = keepIn ? SaturatingAdd(sourceIn, s) : sourceOut;
    if (in < 0 || in >= out) return false;
    sourceIn = in;
    sourceOut = out;
    timelineDuration = d(out - in);
    ClampFadesToDuration();
    return timelineDuration > 0;
}

bool Clip::TrimSourceToDuration(std::int64_t duration, const vy::Rational& frameRate) {
    const std::int64_t length = SaturatingSub(sourceOut, sourceIn);
    if (duration <= 0 || length <= 0) return false;
    const auto d = [&](std::int64_t span) { return DurationForSourceSpan(span, frameRate); };
    const std::int64_t full = d(length);
    if (duration >= full) {
        timelineDuration = full;
        ClampFadesToDuration();
        return true;
    }
    if (length == 1) return false;
    const std::int64_t span = LargestFittingSpan(0, length, duration, d);
    if (span <= 0) return false;
    if (reverse && cycleDuration <= 0) {
        sourceIn = sourceOut - span;
    } else {
        sourceOut = sourceIn + span;
    }
    timelineDuration = d(span);
    ClampFadesToDuration();
    return timelineDuration > 0 && timelineDuration <= duration;
}

std::int64_t Clip::SyncDurationToSource(const vy::Rational& frameRate) {
    timelineDuration = DurationForSource(frameRate);
    ClampFadesToDuration();
    return timelineDuration;
}

void Clip::ClampFadesToDuration() {
    const std::int64_t b = std::max<std::int64_t>(timelineDuration, 0);
    const auto clampFade = [b](std::int64_t& fade, std::int64_t hidden) {
        if (fade < 0) fade = 0;
        std::int64_t limit = 0;
        if (!__builtin_add_overflow(b, hidden, &limit) && fade > limit) fade = limit;
    };
    clampFade(fadeIn, fadeInOffset);
    clampFade(fadeOut, fadeOutBeyond);
    const std::int64_t vi = std::max<std::int64_t>(SaturatingSub(fadeIn, fadeInOffset), 0);
    const std::int64_t vo = std::max<std::int64_t>(SaturatingSub(fadeOut, fadeOutBeyond), 0);
    if (b - vo < vi) {
        const double vid = static_cast<double>(vi);
        const double total = vid + static_cast<double>(vo);
        const auto share = static_cast<std::int64_t>(vid / total * static_cast<double>(b));
        fadeIn = SaturatingAdd(fadeInOffset, share);
        fadeOut = SaturatingSub(SaturatingAdd(b, fadeOutBeyond), share);
    }
}

double Clip::FadeGain(std::int64_t offset) const {
    return FadeGainWith(fadeIn, fadeOut, offset);
}

double Clip::FadeGainWith(std::int64_t fadeInLength, std::int64_t fadeOutLength, std::int64_t offset) const {
    const std::int64_t p = std::clamp<std::int64_t>(offset, 0, std::max<std::int64_t>(timelineDuration, 0));
    double gain = 1.0;
    const std::int64_t into = SaturatingAdd(fadeInOffset, p);
    if (fadeInLength >= 1 && into < fadeInLength) {
        gain = static_cast<double>(into) / static_cast<double>(fadeInLength);
    }
    const std::int64_t r = SaturatingAdd(SaturatingSub(timelineDuration, p), fadeOutBeyond);
    if (fadeOutLength >= 1 && r < fadeOutLength) {
        gain *= static_cast<double>(std::max<std::int64_t>(r, 0)) / static_cast<double>(fadeOutLength);
    }
    return gain;
}

void Clip::AdoptFadesForRange(const Clip& source, std::int64_t from, std::int64_t to) {
    fadeIn = source.fadeIn;
    fadeInOffset = SaturatingAdd(from, source.fadeInOffset);
    if (source.fadeIn <= 0 || fadeInOffset >= fadeIn) {
        fadeIn = 0;
        fadeInOffset = 0;
    }
    fadeOut = source.fadeOut;
    const std::int64_t e = SaturatingAdd(source.timelineDuration, source.fadeOutBeyond);
    fadeOutBeyond = SaturatingSub(e, std::max(from, to));
    if (source.fadeOut <= 0 || from >= e || fadeOutBeyond >= fadeOut) {
        fadeOut = 0;
        fadeOutBeyond = 0;
    }
}

void Clip::ShiftAnimation(std::int64_t delta) {
    ShiftAnimation(delta, timelineDuration);
}

void Clip::ShiftAnimation(std::int64_t delta, std::int64_t duration) {
    if (delta != 0) {
        VisitAnimationCurves(*this, [delta](vy::Curve& curve) { curve.ShiftKeys(delta); });
        motion.ShiftPositionSpatialKeys(delta);
    }
    if (!HasAnimatedTitle(*this)) return;
    TitleAnimation& animation = title.animation;
    const auto [begin, end] = ResolveTitleAnimationWindow(animation, duration);
    animation.begin = SaturatingAdd(begin, delta);
    animation.end = SaturatingAdd(end, delta);
    animation.entranceDuration = SaturatingSub(animation.end, animation.begin);
    for (std::int64_t& mark : animation.marks) mark = SaturatingAdd(mark, delta);
}

void Clip::RetimeAnimation(std::int64_t previousDuration) {
    const std::int64_t duration = timelineDuration;
    if (previousDuration <= 0 || duration <= 0 || previousDuration == duration) return;
    const std::int64_t g = std::gcd(duration, previousDuration);
    const vy::Rational factor{duration / g, previousDuration / g};
    VisitAnimationCurves(*this, [&factor](vy::Curve& curve) { curve.ScaleKeys(factor); });
    motion.ScalePositionSpatialKeys(factor);
    if (!HasAnimatedTitle(*this)) return;
    TitleAnimation& animation = title.animation;
    const auto scale = [&factor](std::int64_t value) {
        return vy::detail::MulDivRound(value, factor.num, factor.den);
    };
    animation.begin = scale(animation.begin);
    animation.end = scale(animation.end);
    animation.entranceDuration = scale(animation.entranceDuration);
    for (std::int64_t& mark : animation.marks) mark = scale(mark);
}

std::int64_t ClipPictureTime(const Clip& clip, std::int64_t time, const vy::Rational& frameRate) {
    if (clip.freezeFrame) return time;
    std::int64_t local = SaturatingSub(time, clip.timelineStart);
    const std::int64_t c =
        std::clamp<std::int64_t>(local, 0, std::max<std::int64_t>(clip.timelineDuration, 0));
    for (const Effect& effect : clip.effects) {
        if (!effect.enabled) continue;
        if (effect.type == EffectType::StepRate) {
            if (frameRate.num == 0 || frameRate.den == 0) continue;
            const double fps = static_cast<double>(frameRate.num) / static_cast<double>(frameRate.den);
            local = StepRateHeldTime(local, TicksPerFrame(frameRate),
                                     StepRateHoldFrames(fps, effect.Evaluate(L"Rate", c)));
        } else if (effect.type == EffectType::FrameHold) {
            const EffectParam* holds = effect.Find(L"Holds");
            local = FrameHoldHeldTime(local, clip.timelineDuration, effect.Evaluate(L"Mode", c) >= 0.5,
                                      holds ? holds->value : vy::Curve{});
        }
    }
    return SaturatingAdd(local, clip.timelineStart);
}

std::int64_t ExtendedSourceTime(const Clip& clip, std::int64_t time, std::int64_t sourceLength, bool clamp) {
    const std::int64_t end = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
    std::int64_t result = 0;
    if (clip.freezeFrame || (time >= clip.timelineStart && time < end)) {
        result = clip.SourceTicksAt(time);
    } else if (time < clip.timelineStart) {
        const std::int64_t o = clip.SourceOffsetFor(SaturatingSub(clip.timelineStart, time));
        result = clip.reverse ? SaturatingAdd(clip.sourceOut, o) : SaturatingSub(clip.sourceIn, o);
    } else {
        const std::int64_t o = clip.SourceOffsetFor(SaturatingSub(time, end));
        result = clip.reverse ? SaturatingSub(clip.sourceIn, o) : SaturatingAdd(clip.sourceOut, o);
    }
    if (clamp)
        result =
            std::clamp<std::int64_t>(result, 0, std::max<std::int64_t>(SaturatingSub(sourceLength, 1), 0));
    return result;
}

std::int64_t TitleAnimationTime(const Clip& clip, std::int64_t sourceTime) {
    return clip.TimelineOffsetForSource(SaturatingSub(sourceTime, clip.sourceIn));
}

std::int64_t TitleAnimationTimeAt(const Clip& clip, std::int64_t time, const vy::Rational& frameRate) {
    const std::int64_t p = ClipPictureTime(clip, time, frameRate);
    const std::int64_t end = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
    if (!clip.freezeFrame && p < clip.timelineStart) {
        const std::int64_t o = clip.SourceOffsetFor(SaturatingSub(clip.timelineStart, p));
        return TitleAnimationTime(
            clip, clip.reverse ? SaturatingAdd(clip.sourceOut, o) : SaturatingSub(clip.sourceIn, o));
    }
    if (!clip.freezeFrame && p >= end) {
        const std::int64_t o = clip.SourceOffsetFor(SaturatingSub(p, end));
        return TitleAnimationTime(
            clip, clip.reverse ? SaturatingSub(clip.sourceIn, o) : SaturatingAdd(clip.sourceOut, o));
    }
    return TitleAnimationTime(clip, clip.SourceTicksAt(p));
}

std::int64_t GraphicSceneTime(const Clip& clip, const GraphicDefinition& definition, std::int64_t time) {
    const bool lottie = definition.presetId.starts_with("lottie.");
    const std::int64_t st = ExtendedSourceTime(clip, time, definition.defaultDuration, !lottie);
    double speed = 1.0;
    if (lottie) {
        if (const GraphicParameterOverride* o = FindGraphicOverride(clip.graphic, "speed")) {
            speed = o->value.number.Evaluate(0);
        } else if (const GraphicParameterDefinition* p = FindGraphicParameter(definition, "speed")) {
            speed = p->defaultValue.number.Evaluate(0);
        }
        if (!(speed > 0) || !std::isfinite(speed)) speed = 1.0;
    }
    double e = std::fma(static_cast<double>(st), speed, static_cast<double>(clip.graphic.syncOffset));
    const double f = static_cast<double>(std::max<std::int64_t>(definition.defaultDuration, 1));
    if (!LottieLoopEnabled(definition, clip.graphic)) {
        e = std::clamp(e, 0.0, f - 1);
    } else {
        e = std::fmod(e, f);
        if (e < 0) e += f;
    }
    // A value a rounding short of 0 wraps onto f itself; it belongs to the scene's last tick.
    return std::min(static_cast<std::int64_t>(e), static_cast<std::int64_t>(f) - 1);
}

}  // namespace kvr::project
