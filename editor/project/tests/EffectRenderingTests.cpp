#include "editor/project/EffectRendering.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using kvr::project::Effect;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::EffectType;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct P {
    std::wstring name;
    double value;
    double defaultValue = value;
    EffectParamKind kind = EffectParamKind::Number;
};

Effect Fx(EffectType type, const std::vector<P>& params, bool enabled = true) {
    Effect e;
    e.type = type;
    e.enabled = enabled;
    for (const P& p : params) {
        EffectParam param;
        param.name = p.name;
        param.kind = p.kind;
        param.value = vy::Curve{p.value, {}};
        param.defaultValue = p.defaultValue;
        if (p.kind == EffectParamKind::Reference) param.reference = static_cast<std::uint64_t>(p.value);
        e.params.push_back(std::move(param));
    }
    return e;
}

// "Mix" and n - 1 more parameters, all at their defaults; `moveMix` moves "Mix" away from its default 100.
std::vector<P> AtDefault(int n, double moveMix = 0) {
    std::vector<P> params = {{L"Mix", 100 + moveMix, 100}};
    for (int i = 1; i < n; ++i) params.push_back({L"P" + std::to_wstring(i), 1, 1});
    return params;
}

std::vector<P> WithLook(std::vector<P> extra) {
    std::vector<P> params = AtDefault(121 - static_cast<int>(extra.size()));
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

std::vector<P> HealthyReceiver(double search) {
    return {{L"Mix", 100},       {L"Signal", 100},   {L"Vertical Hold", 0}, {L"Horizontal Hold", 0},
            {L"Black Level", 0}, {L"Ghost", 0},      {L"Hum", 0},           {L"Head Switch", 0},
            {L"Jitter", 0},      {L"Crinkle", 0},    {L"Head Clog", 0},     {L"Tracking", 0},
            {L"Dropouts", 0},    {L"Search", search}};
}

template <typename T>
std::vector<T> Plus(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(EffectRendering, IdentityCostAndTimeDependenceFollowEachTypesRule) {
    struct Case {
        const char* label;
        Effect effect;
        bool identity;
        double cost;
        bool rendersFromTime;
    };
    const auto gradient = P{L"Color", 0, 0, EffectParamKind::Gradient};
    const std::vector<P> zoomRest = {{L"Mix", 100},    {L"Amount", 0}, {L"Fringe", 0},
                                     {L"Softness", 0}, {L"Grain", 0},  {L"Vibrance", 0}};
    const std::vector<P> tubeRest = {{L"Mix", 100},  {L"Curve", 0}, {L"Scanlines", 0},
                                     {L"Glow", 0},   {L"Mask", 0},  {L"Flicker", 0},
                                     {L"Fringe", 0}, {L"Tint", 0},  {L"Vignette", 0}};
    const Case cases[] = {
        {"transform at its defaults", Fx(EffectType::Transform, AtDefault(5)), true, 0, false},
        {"transform moved", Fx(EffectType::Transform, AtDefault(5, -10)), false, 0.014, false},
        {"transform with six parameters", Fx(EffectType::Transform, AtDefault(6)), false, 0.014, false},
        {"blur at its defaults", Fx(EffectType::GaussianBlur, AtDefault(3)), true, 0, false},
        {"blur with mix off", Fx(EffectType::GaussianBlur, AtDefault(3, -100)), true, 0, false},
        {"blur with a stray gradient", Fx(EffectType::GaussianBlur, {{L"Mix", 100}, {L"A", 1}, gradient}),
         false, 0.018, false},
        {"brightness contrast with four parameters", Fx(EffectType::BrightnessContrast, AtDefault(4)), false,
         0.008, false},
        {"color adjust at its defaults", Fx(EffectType::ColorBalance, AtDefault(6)), true, 0, false},
        {"sharpen at its defaults", Fx(EffectType::Sharpen, AtDefault(2)), true, 0, false},
        {"sharpen moved", Fx(EffectType::Sharpen, AtDefault(2, -50)), false, 0.019, false},
        {"look at its defaults", Fx(EffectType::Look, AtDefault(121)), true, 0, false},
        {"look without the pyramid", Fx(EffectType::Look, AtDefault(121, -5)), false, 0.121, false},
        {"look with lens clarity", Fx(EffectType::Look, WithLook({{L"Lens", 1, 0}, {L"Clarity", -20, 0}})),
         false, 0.226, false},
        {"look with grain", Fx(EffectType::Look, WithLook({{L"Grain", 1, 0}, {L"Grain Amount", 10, 0}})),
         false, 0.121, true},
        {"look with aged flicker", Fx(EffectType::Look, WithLook({{L"Age", 1, 0}, {L"Flicker", 3, 0}})),
         false, 0.121, true},
        {"luma key with NaN mix", Fx(EffectType::LumaKey, {{L"Mix", kNaN}}), false, 0.008, false},
        {"luma key with choke", Fx(EffectType::LumaKey, {{L"Mix", 100}, {L"Choke", 5}}), false, 0.024, false},
        {"chroma key with mix off", Fx(EffectType::ChromaKey, {{L"Mix", 0}, {L"Choke", 5}}), true, 0, false},
        {"keyer without mix", Fx(EffectType::ChromaKey, {}), false, 0.008, false},
        {"disabled blur", Fx(EffectType::GaussianBlur, AtDefault(3, -50), false), true, 0, false},
        {"gain", Fx(EffectType::Gain, {{L"Gain", 6}}), true, 0, false},
        {"stabilize at no strength", Fx(EffectType::Stabilize, {{L"Strength", 0}}), true, 0, false},
        {"stabilize", Fx(EffectType::Stabilize, {{L"Strength", 50}}), false, 0.008, false},
        {"slow shutter at the slowest", Fx(EffectType::SlowShutter, {{L"Mix", 100}, {L"Shutter", 5}}), false,
         82.508, false},
        {"slow shutter rounds its choice", Fx(EffectType::SlowShutter, {{L"Mix", 100}, {L"Shutter", 3.6}}),
         false, 77.008, false},
        {"slow shutter below the table", Fx(EffectType::SlowShutter, {{L"Mix", 100}, {L"Shutter", -3}}),
         false, 0.008, false},
        {"slow shutter past the table", Fx(EffectType::SlowShutter, {{L"Mix", 100}, {L"Shutter", 1e300}}),
         false, 82.508, false},
        {"slow shutter with NaN", Fx(EffectType::SlowShutter, {{L"Mix", 100}, {L"Shutter", kNaN}}), false,
         0.008, false},
        {"step rate", Fx(EffectType::StepRate, {{L"Rate", 12}}), false, 0, false},
        {"timecode", Fx(EffectType::Timecode, {{L"Opacity", 100}}), false, 0.2, false},
        {"timecode hidden", Fx(EffectType::Timecode, {{L"Opacity", 0}}), true, 0, false},
        {"old film", Fx(EffectType::OldFilm, {{L"Mix", 100}, {L"Speed", 0}}), false, 0.05, false},
        {"vhs moving", Fx(EffectType::Vhs, {{L"Mix", 100}, {L"Speed", 50}}), false, 0.018, true},
        {"creative still", Fx(EffectType::CelShade, {{L"Mix", 100}, {L"Speed", 0}}), false, 0.017, false},
        {"creative moving", Fx(EffectType::XRayPulse, {{L"Mix", 100}, {L"Speed", 10}}), false, 0.017, true},
        {"film grain", Fx(EffectType::FilmGrain, {{L"Opacity", 100}}), false, 0.018, true},
        {"dust and scratches", Fx(EffectType::DustAndScratches, {{L"Opacity", 100}}), false, 0.07, true},
        {"paper texture", Fx(EffectType::PaperTexture, {{L"Opacity", 100}}), false, 0.032, true},
        {"hidden overlay", Fx(EffectType::Bokeh, {{L"Opacity", 0}}), true, 0, true},
        {"particles by count", Fx(EffectType::ParticleSystem, {{L"Particles", 440}}), false, 0.04, false},
        {"particles without a count", Fx(EffectType::ParticleSystem, {}), false, 0.02, false},
        {"visualization", Fx(EffectType::MusicVisualization, {}), false, 0.2, false},
        {"border without thickness or shadow",
         Fx(EffectType::Border, {{L"Thickness", 0}, {L"Shadow", 1}, {L"Shadow Opacity", 0}}), true, 0, false},
        {"border", Fx(EffectType::Border, {{L"Thickness", 4}, {L"Shadow", 0}, {L"Shadow Opacity", 0}}), false,
         0, false},
        {"drift backdrop", Fx(EffectType::BackdropDrift, {{L"Opacity", 100}}), false, 0.037, false},
        {"checker backdrop", Fx(EffectType::BackdropCheckerOdyssey, {{L"Opacity", 100}}), false, 0.025,
         false},
        {"hidden backdrop", Fx(EffectType::BackdropGildedGarden, {{L"Opacity", 0}}), true, 0, false},
        {"cutout", Fx(EffectType::Cutout, {{L"Mix", 100}}), false, 0, false},
        {"mist filter", Fx(EffectType::LensMist, {{L"Amount", 50}, {L"Mix", 100}}), false, 0.486, false},
        {"tilt shift at no amount", Fx(EffectType::LensTiltShift, {{L"Amount", 0}, {L"Mix", 100}}), true, 0,
         false},
        {"bloom", Fx(EffectType::Bloom, {{L"Amount", 100}, {L"Mix", 100}}), false, 0.111, false},
        {"post fx at no amount", Fx(EffectType::Bloom, {{L"Amount", 0}, {L"Mix", 100}, {L"Radius", 48, 24}}),
         true, 0, false},
        {"post fx with mix off", Fx(EffectType::Pixelate, {{L"Amount", 100}, {L"Mix", 0}}), true, 0, false},
        {"post fx without an amount", Fx(EffectType::ColorInvert, {{L"Mix", 100}}), false, 0.008, false},
        {"heat distortion moving",
         Fx(EffectType::HeatDistortion, {{L"Amount", 100}, {L"Speed", 30}, {L"Mix", 100}}), false, 0.008,
         true},
        {"screen shake still", Fx(EffectType::ScreenShake, {{L"Amount", 100}, {L"Speed", 0}, {L"Mix", 100}}),
         false, 0.008, false},
        {"vignette never moves", Fx(EffectType::Vignette, {{L"Amount", 100}, {L"Speed", 30}, {L"Mix", 100}}),
         false, 0.008, false},
        {"edge smoothing", Fx(EffectType::EdgeSmoothing, {{L"Amount", 100}, {L"Mix", 100}}), false, 0.018,
         false},
        {"aperture", Fx(EffectType::Aperture, {}), false, 0.242, false},
        {"analog tv at rest", Fx(EffectType::AnalogTv, {{L"Signal", 100}}), false, 0.008, false},
        {"analog tv with ghosting", Fx(EffectType::AnalogTv, {{L"Signal", 100}, {L"Ghosting", 1}}), false,
         0.016, false},
        {"analog tv weak with bloom", Fx(EffectType::AnalogTv, {{L"Signal", 80}, {L"Bloom", 1}}), false,
         0.058, false},
        {"captions with a track",
         Fx(EffectType::Captions, {{L"Source Track", 5, 0, EffectParamKind::Reference}, {L"Opacity", 100}}),
         false, 0.008, true},
        {"captions without a track", Fx(EffectType::Captions, {{L"Opacity", 100}}), true, 0, true},
        {"analog finish with grain",
         Fx(EffectType::AnalogFinish, {{L"Mix", 100}, {L"Texture", 1}, {L"Grain", 10}}), false, 0.008, true},
        {"analog finish without texture", Fx(EffectType::AnalogFinish, {{L"Mix", 100}, {L"Grain", 10}}),
         false, 0.008, false},
        {"healthy receiver", Fx(EffectType::Receiver, HealthyReceiver(1)), true, 0, false},
        {"receiver searching near one", Fx(EffectType::Receiver, HealthyReceiver(1.4)), true, 0, false},
        {"receiver searching far", Fx(EffectType::Receiver, HealthyReceiver(1.6)), false, 0.016, true},
        {"receiver without search",
         Fx(EffectType::Receiver,
            [] {
                auto p = HealthyReceiver(1);
                p.pop_back();
                return p;
            }()),
         false, 0.016, true},
        {"receiver with a ghost", Fx(EffectType::Receiver, Plus(HealthyReceiver(1), {{L"Ghost", 5}})), true,
         0, false},
        {"receiver with dropouts fixed",
         Fx(EffectType::Receiver, {{L"Mix", 100}, {L"Ghost", 5}, {L"Dropouts", 1}, {L"Dropout Fix", 1}}),
         false, 0.032, true},
        {"chromatic zoom at rest", Fx(EffectType::ChromaticZoom, zoomRest), true, 0, false},
        {"chromatic zoom with amount",
         Fx(EffectType::ChromaticZoom, Plus(std::vector<P>{{L"Amount", 10}}, zoomRest)), false, 0.064, false},
        {"chromatic zoom with grain",
         Fx(EffectType::ChromaticZoom, Plus(std::vector<P>{{L"Grain", 5}}, zoomRest)), false, 0.008, true},
        {"picture tube at rest", Fx(EffectType::PictureTube, tubeRest), true, 0, false},
        {"picture tube flicker", Fx(EffectType::PictureTube, Plus(std::vector<P>{{L"Flicker", 5}}, tubeRest)),
         false, 0.008, true},
        {"picture tube glow", Fx(EffectType::PictureTube, Plus(std::vector<P>{{L"Glow", 5}}, tubeRest)),
         false, 0.056, false},
        {"swirl bokeh at rest", Fx(EffectType::SwirlBokeh, {{L"Mix", 100}, {L"Size", 0}}), true, 0, false},
        {"swirl bokeh", Fx(EffectType::SwirlBokeh, {{L"Mix", 100}, {L"Size", 10}}), false, 0.072, false},
        {"swirl bokeh with fringe",
         Fx(EffectType::SwirlBokeh, {{L"Mix", 100}, {L"Size", 10}, {L"Fringe", 5}}), false, 0.12, false},
        {"number past the table", Fx(static_cast<EffectType>(177), {}), false, 0.008, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::project::IsVideoEffectIdentityAt(c.effect, 0), c.identity) << c.label;
        EXPECT_NEAR(kvr::project::VideoEffectCompositeCost(c.effect, 0), c.cost, 1e-12) << c.label;
        EXPECT_EQ(kvr::project::VideoEffectRendersFromTimelineTime(c.effect, 0), c.rendersFromTime)
            << c.label;
    }
}

TEST(EffectRendering, ATestReadsTheParameterAtTheGivenTime) {
    Effect blur = Fx(EffectType::GaussianBlur, {{L"Mix", 100}});
    blur.params[0].value.SetKey(0, 0, vy::Interpolation::Hold);
    blur.params[0].value.SetKey(vy::kTicksPerSecond, 100, vy::Interpolation::Hold);
    EXPECT_TRUE(kvr::project::IsVideoEffectIdentityAt(blur, vy::kTicksPerSecond / 2));
    EXPECT_FALSE(kvr::project::IsVideoEffectIdentityAt(blur, vy::kTicksPerSecond));
}

}  // namespace
