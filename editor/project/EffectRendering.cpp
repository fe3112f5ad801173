#include "editor/project/EffectRendering.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "editor/project/PostFx.h"
#include "framework/look/LookPyramid.h"

namespace kvr::project {
namespace {

constexpr double kNearZero = 1e-9;
constexpr double kAtRest = 0.001;

// Not a number is neither near zero nor at rest.
bool Within(double value, double target, double tolerance) {
    return std::abs(value - target) <= tolerance;
}

class Reader {
public:
    Reader(const Effect& effect, std::int64_t time) : effect_(effect), time_(time) {}

    std::optional<double> Value(std::wstring_view name) const {
        const EffectParam* param = effect_.Find(name);
        if (!param) return std::nullopt;
        return param->value.Evaluate(time_);
    }
    // 0 when missing.
    double operator()(std::wstring_view name) const { return Value(name).value_or(0.0); }

    // A missing parameter answers false.
    bool Near(std::wstring_view name, double target, double tolerance) const {
        const auto value = Value(name);
        return value && Within(*value, target, tolerance);
    }
    bool NearZero(std::wstring_view name) const { return Near(name, 0, kNearZero); }
    bool AllAtRest(std::initializer_list<std::wstring_view> names) const {
        return std::all_of(names.begin(), names.end(), [this](auto n) { return Near(n, 0, kAtRest); });
    }
    // Missing parameters read as 0 and so rest.
    bool AnyMoved(std::initializer_list<std::wstring_view> names) const {
        return std::any_of(names.begin(), names.end(),
                           [this](auto n) { return !Within((*this)(n), 0, kAtRest); });
    }

    // A stored effect with another parameter count is never at its defaults; gradients never are.
    bool AllAtDefault(std::size_t count) const {
        if (effect_.params.size() != count) return false;
        return std::all_of(effect_.params.begin(), effect_.params.end(), [this](const EffectParam& p) {
            return p.kind != EffectParamKind::Gradient &&
                   Within(p.value.Evaluate(time_), p.defaultValue, kNearZero);
        });
    }

private:
    const Effect& effect_;
    std::int64_t time_;
};

bool IdentityByType(const Effect& effect, const Reader& r) {
    const EffectType type = effect.type;
    const bool mixOff = r.NearZero(L"Mix");
    if (IsOverlayEffect(type) || IsBackdropEffect(type)) return r.NearZero(L"Opacity");
    if (IsLensEffect(type)) return mixOff || r.NearZero(L"Amount");
    if (IsPostFxEffect(type)) return (r.Value(L"Amount") && r.NearZero(L"Amount")) || mixOff;
    if (IsTapeEffect(type) || IsCreativeEffect(type)) return mixOff;
    switch (type) {
        case EffectType::Transform:
            return r.AllAtDefault(5);
        case EffectType::GaussianBlur:
        case EffectType::BrightnessContrast:
            return mixOff || r.AllAtDefault(3);
        case EffectType::ColorBalance:
            return mixOff || r.AllAtDefault(6);
        case EffectType::Sharpen:
            return mixOff || r.AllAtDefault(2);
        case EffectType::Look:
            return r.AllAtDefault(121);
        case EffectType::LumaKey:
        case EffectType::ChromaKey:
        case EffectType::SlowShutter:
        case EffectType::Cutout:
        case EffectType::AnalogFinish:
            return mixOff;
        case EffectType::Stabilize:
            return r.NearZero(L"Strength");
        case EffectType::Timecode:
            return r.NearZero(L"Opacity");
        case EffectType::Border:
            return r.NearZero(L"Thickness") && (r.NearZero(L"Shadow") || r.NearZero(L"Shadow Opacity"));
        case EffectType::Captions:
            return CaptionEffectSourceTrack(effect) == 0 || r.NearZero(L"Opacity");
        case EffectType::Receiver:
            return mixOff || (r.Near(L"Signal", 100, kAtRest) &&
                              r.AllAtRest({L"Vertical Hold", L"Horizontal Hold", L"Black Level", L"Ghost",
                                           L"Hum", L"Head Switch", L"Jitter", L"Crinkle", L"Head Clog",
                                           L"Tracking", L"Dropouts"}) &&
                              r.Near(L"Search", 1, 0.5));
        case EffectType::ChromaticZoom:
            return mixOff || r.AllAtRest({L"Amount", L"Fringe", L"Softness", L"Grain", L"Vibrance"});
        case EffectType::PictureTube:
            return mixOff || r.AllAtRest({L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe",
                                          L"Tint", L"Vignette"});
        case EffectType::SwirlBokeh:
            return mixOff || r.AllAtRest({L"Size"});
        default:
            return false;
    }
}

// Frames a slow shutter blends for each shutter choice (the slowest is capped at 16).
constexpr double kFramesByShutter[] = {1, 2, 4, 8, 15, 16};

double SlowShutterCost(const Reader& r) {
    double index = std::round(r(L"Shutter"));
    if (!(index >= 0)) index = 0;  // also not a number
    index = std::min(index, 5.0);
    return (kFramesByShutter[static_cast<int>(index)] - 1) * 5.5 + 0.008;
}

double BackdropCost(EffectType type) {
    switch (type) {
        case EffectType::BackdropDrift:
            return 0.037;
        case EffectType::BackdropNebula:
            return 0.033;
        case EffectType::BackdropNeonCircuit:
            return 0.042;
        case EffectType::BackdropGildedGarden:
            return 0.06;
        default:
            return 0.025;
    }
}

double PostFxCost(EffectType type) {
    switch (type) {
        case EffectType::Bloom:
            return 0.111;
        case EffectType::DirectionalBlur:
            return 0.035;
        case EffectType::RadialBlur:
            return 0.053;
        case EffectType::ZoomBlur:
            return 0.051;
        case EffectType::EdgeDetect:
            return 0.021;
        case EffectType::LensFlare:
            return 0.022;
        case EffectType::LightShafts:
            return 0.069;
        case EffectType::LensDirt:
            return 0.024;
        case EffectType::EdgeSmoothing:
            return 0.018;
        case EffectType::Deband:
            return 0.031;
        default:
            return 0.008;
    }
}

double OverlayCost(EffectType type) {
    switch (type) {
        case EffectType::Bokeh:
            return 0.045;
        case EffectType::DustAndScratches:
            return 0.07;
        case EffectType::PaperTexture:
            return 0.032;
        default:
            return 0.018;
    }
}

double CostByType(EffectType type, const Reader& r) {
    if (IsBackdropEffect(type)) return BackdropCost(type);
    if (IsPostFxEffect(type)) return PostFxCost(type);
    if (IsOverlayEffect(type)) return OverlayCost(type);
    if (IsCreativeEffect(type)) return 0.017;
    if (IsTapeEffect(type)) return type == EffectType::OldFilm ? 0.05 : 0.018;
    if (IsLensEffect(type)) {
        constexpr double kLens[] = {0.346, 0.034, 0.486, 0.018, 0.293};
        return kLens[LensEffectIndex(type)];
    }
    switch (type) {
        case EffectType::Transform:
            return 0.014;
        case EffectType::GaussianBlur:
            return 0.018;
        case EffectType::LumaKey:
        case EffectType::ChromaKey:
            return Within(r(L"Choke"), 0, kNearZero) ? 0.008 : 0.024;
        case EffectType::Sharpen:
            return 0.019;
        case EffectType::SlowShutter:
            return SlowShutterCost(r);
        case EffectType::StepRate:
        case EffectType::FrameHold:
        case EffectType::Border:
        case EffectType::Cutout:
        case EffectType::Follow:
            return 0;
        case EffectType::Timecode:
        case EffectType::MusicVisualization:
            return 0.2;
        case EffectType::Look:
            return vy::look::LookNeedsPyramid(
                       static_cast<float>(r(L"Lens")), static_cast<float>(r(L"Diffusion")),
                       static_cast<float>(r(L"Clarity")), static_cast<float>(r(L"Soften")),
                       static_cast<float>(r(L"Halation")), static_cast<float>(r(L"Halation Amount")),
                       static_cast<float>(r(L"Bloom")), static_cast<float>(r(L"Streaks")),
                       static_cast<float>(r(L"Streak Amount")), static_cast<float>(r(L"Focus")),
                       static_cast<float>(r(L"Focus Amount")))
                       ? 0.226
                       : 0.121;
        case EffectType::ParticleSystem: {
            const double particles = r(L"Particles");
            return particles > 0 ? particles * 0.02 / 220 : 0.02;
        }
        case EffectType::Aperture:
            return 0.242;
        case EffectType::AnalogTv:
            return (r(L"Chroma Bleed") > 0 || r(L"Signal") < 100 ? 0.038 : 0.008) +
                   (r(L"Ghosting") > 0 ? 0.008 : 0) + (r(L"Bloom") > 0 ? 0.02 : 0);
        case EffectType::Receiver:
            return (r.AnyMoved({L"Ghost"}) ? 0.024 : 0.016) +
                   (r(L"Dropouts") > 0.001 && r(L"Dropout Fix") > 0.5 ? 0.008 : 0);
        case EffectType::ChromaticZoom:
            return r.AnyMoved({L"Amount", L"Fringe", L"Softness"}) ? 0.064 : 0.008;
        case EffectType::PictureTube:
            return r.AnyMoved({L"Curve", L"Glow", L"Fringe"}) ? 0.056 : 0.008;
        case EffectType::SwirlBokeh:
            return r.AnyMoved({L"Fringe"}) ? 0.12 : 0.072;
        default:
            return 0.008;
    }
}

bool Moves(const Reader& r, std::wstring_view name) {
    return !Within(r(name), 0, kNearZero);
}

}  // namespace

bool IsVideoEffectIdentityAt(const Effect& effect, std::int64_t time) {
    if (!effect.enabled || DomainOf(effect.type) == EffectDomain::Audio) return true;
    return IdentityByType(effect, Reader(effect, time));
}

double VideoEffectCompositeCost(const Effect& effect, std::int64_t time) {
    if (IsVideoEffectIdentityAt(effect, time)) return 0;
    return CostByType(effect.type, Reader(effect, time));
}

bool VideoEffectRendersFromTimelineTime(const Effect& effect, std::int64_t time) {
    const EffectType type = effect.type;
    if (!effect.enabled || DomainOf(type) == EffectDomain::Audio) return false;
    const Reader r(effect, time);
    if (IsPostFxEffect(type)) {
        return kPostFxDescriptions[PostFxEffectIndex(type)].animated && Moves(r, L"Speed") &&
               r(L"Amount") > kNearZero;
    }
    if (IsOverlayEffect(type) || type == EffectType::Captions) return true;
    if (IsTapeEffect(type) || IsCreativeEffect(type)) return Moves(r, L"Speed");
    switch (type) {
        case EffectType::Look:
            return (r(L"Grain") > 0.5 && r(L"Grain Amount") > kNearZero) ||
                   (r(L"Age") > 0.5 && (Moves(r, L"Flicker") || Moves(r, L"Gate Weave")));
        case EffectType::AnalogFinish:
            return r(L"Mix") > 0 && r(L"Texture") >= 0.5 &&
                   (r(L"Grain") > 0 || r(L"Flicker") > 0 || r(L"Dust") > 0 || r(L"Gate Weave") > 0);
        case EffectType::Receiver:
            return !IsVideoEffectIdentityAt(effect, time);
        case EffectType::ChromaticZoom:
            return !IsVideoEffectIdentityAt(effect, time) && r.AnyMoved({L"Grain"});
        case EffectType::PictureTube:
            return !IsVideoEffectIdentityAt(effect, time) && r.AnyMoved({L"Flicker"});
        default:
            return false;
    }
}

}  // namespace kvr::project
