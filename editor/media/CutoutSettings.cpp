#include "editor/media/CutoutSettings.h"

#include <algorithm>
#include <cmath>

namespace kvr::media {

namespace {

float Fraction(const kvr::project::Effect& effect, const wchar_t* name, std::int64_t time, double low) {
    return static_cast<float>(std::clamp(effect.Evaluate(name, time), low, 100.0) / 100.0);
}

}  // namespace

CutoutSettings CutoutSettingsFromEffect(const kvr::project::Effect& effect, std::int64_t time,
                                        bool wantView) {
    CutoutSettings settings;
    settings.threshold = Fraction(effect, L"Threshold", time, 0);
    settings.feather = Fraction(effect, L"Feather", time, 0);
    settings.choke = Fraction(effect, L"Choke", time, -100);
    settings.invert = effect.Evaluate(L"Invert", time) >= 0.5;
    settings.mix = Fraction(effect, L"Mix", time, 0);
    settings.view = wantView ? static_cast<std::int32_t>(std::lround(effect.Evaluate(L"View", time))) : 0;
    settings.fill = static_cast<std::int32_t>(std::lround(effect.Evaluate(L"Fill", time)));
    if (const kvr::project::EffectParam* color = effect.Find(L"Fill Color")) {
        const vy::Color rgb = kvr::project::GradientColorAt(color->gradient, time, 0.5);
        settings.fillColor = {rgb.r, rgb.g, rgb.b};
    }
    return settings;
}

}  // namespace kvr::media
