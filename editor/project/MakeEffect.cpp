#include "editor/project/MakeEffect.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "editor/project/AudioEffectParams.h"
#include "editor/project/CaptionEffect.h"
#include "editor/project/CaptionStyle.h"
#include "editor/project/ParticleParams.h"
#include "editor/project/VisualizationStyle.h"
#include "framework/look/LookParams.h"

namespace kvr::project {
namespace {

// Bit 63 stands for every option from 59 on, as the visualization styles mark them; an index that is
// negative or not a number leaves the mask as it was.
std::uint64_t MaskForOption(double value, std::uint64_t running) {
    const double index = std::trunc(value + 0.5);
    if (!(index >= 0)) return running;
    if (index >= 59) return std::uint64_t{1} << 63;
    return std::uint64_t{1} << static_cast<int>(index);
}

// List entries in the shape every list shares (see DefaultEffectParam).
EffectParam Number(const wchar_t* name, double minimum, double maximum, double defaultValue, double step,
                   bool percent, bool degrees) {
    EffectParam param = DefaultEffectParam(name);
    param.value = vy::Curve{defaultValue, {}};
    param.minimum = minimum;
    param.maximum = maximum;
    param.defaultValue = defaultValue;
    param.step = step;
    param.percent = percent;
    param.degrees = degrees;
    return param;
}

// Defaults to the first option.
EffectParam Choice(const wchar_t* name, std::vector<std::wstring> options) {
    EffectParam param = DefaultEffectParam(name);
    param.kind = EffectParamKind::Choice;
    param.maximum = static_cast<double>(options.size()) - 1;
    param.step = 1;
    param.options = std::move(options);
    return param;
}

}  // namespace

EffectParamSource EffectParamSourceOf(EffectType type) {
    if (type == EffectType::Captions) return EffectParamSource::Captions;
    if (IsPostFxEffect(type)) return EffectParamSource::PostFx;
    if (type == EffectType::AnalogFinish) return EffectParamSource::AnalogFinish;
    if (IsOverlayEffect(type)) return EffectParamSource::Overlay;
    if (IsBackdropEffect(type)) return EffectParamSource::Backdrop;
    if (static_cast<std::uint32_t>(type) < kEffectTypeCount) return EffectParamSource::OwnList;
    return EffectParamSource::None;
}

Effect MakeEffect(EffectType type, std::uint64_t id) {
    Effect effect;
    effect.id = id;
    effect.type = type;
    effect.enabled = true;
    effect.params = AudioAndRestorationEffectParams(type);
    // Each family's list joins here, chosen by EffectParamSourceOf, as its renderer is built. Placing a
    // visualization already sets its "Style", so that list starts with it.
    if (type == EffectType::Captions) {
        effect.params =
            CaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::Broadcast), TranscriptRules{});
    }
    if (type == EffectType::ParticleSystem) effect.params = ParticleSystemParams();
    if (type == EffectType::MusicVisualization) {
        EffectParam style = DefaultEffectParam(L"Style");
        style.kind = EffectParamKind::Choice;
        style.options.assign(std::begin(kStyleNames), std::end(kStyleNames));
        style.maximum = static_cast<double>(style.options.size()) - 1;
        style.step = 1;
        style.extraFlag = true;  // the choice every other parameter's style mask is tested against
        effect.params.push_back(std::move(style));
    }
    // A look holds one number per row of the look table, in row order, so parameter i is row i.
    if (type == EffectType::Look) {
        for (const vy::look::LookParamDef& row : vy::look::kLookParams) {
            EffectParam param = DefaultEffectParam(row.key);
            param.value = vy::Curve{row.defaultValue, {}};
            param.defaultValue = row.defaultValue;
            param.minimum = row.minimum;
            param.maximum = row.maximum;
            param.step = row.dragStep;
            param.percent = row.isPercent;
            param.degrees = row.isAngle;
            param.toggle = row.isToggle;
            param.angleControl = row.isHue;
            effect.params.push_back(std::move(param));
        }
    }
    if (type == EffectType::Transform) {
        effect.params = {Number(L"Position X", -10000, 10000, 0, 1, false, false),
                         Number(L"Position Y", -10000, 10000, 0, 1, false, false),
                         Number(L"Scale", 0, 1000, 100, 0.4, true, false),
                         Number(L"Rotation", -3600, 3600, 0, 0.1, false, true),
                         Number(L"Opacity", 0, 100, 100, 0.1, true, false)};
    }
    if (type == EffectType::Aperture) {
        effect.params = {Choice(L"Shape", {L"Letterbox", L"Pillarbox", L"Slit Wide", L"Slit Tall"}),
                         Number(L"Aspect", 1, 4, 2.39, 0.004, false, false),
                         Number(L"Amount", 0, 100, 100, 0.1, true, false),
                         Number(L"Softness", 0, 100, 0, 0.1, true, false),
                         Number(L"Center", 0, 100, 50, 0.1, true, false),
                         Choice(L"Bars", {L"Matte", L"Cut"}),
                         GradientOf(L"Bar Color", MakeFlatGradient(0, 0, 0))};
    }
    return effect;
}

EffectParam DefaultEffectParam(std::wstring name) {
    EffectParam param;
    param.name = std::move(name);
    return param;
}

EffectParam GradientOf(std::wstring name, Gradient gradient) {
    EffectParam param = DefaultEffectParam(std::move(name));
    param.kind = EffectParamKind::Gradient;
    param.maximum = 1;
    param.step = 0.01;
    param.gradient = std::move(gradient);
    return param;
}

std::vector<bool> EffectParamsApplyingAt(const Effect& effect, std::int64_t time) {
    const auto& params = effect.params;
    const bool flaggedGate = std::any_of(params.begin(), params.end(), [](const EffectParam& p) {
        return p.kind == EffectParamKind::Choice && p.extraFlag;
    });
    std::vector<bool> applies(params.size(), true);
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const EffectParam& p = params[i];
        if (p.name == L"Mix") continue;
        if (p.kind == EffectParamKind::Choice && (flaggedGate ? p.extraFlag : running == 0)) {
            running = MaskForOption(p.value.Evaluate(time), running);
        }
        if (p.extraValue != 0 && (p.extraValue & running) == 0) applies[i] = false;
    }
    return applies;
}

}  // namespace kvr::project
