#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "editor/gfx/transitions/SmartTransitionProgram.h"
#include "editor/gfx/transitions/TransitionShaderConstants.h"
#include "framework/core/Easing.h"

namespace kvr::gfx {
namespace {

using Context = TransitionPlanContext;
using Params = std::array<double, 8>;

constexpr double kPi = 3.14159265358979323846;

// The evaluated list wins whenever it lines up with the package; otherwise the transition's own value.
double Param(const Context& context, std::wstring_view name) {
    const project::TransitionPackage* package = context.package;
    if (package && !context.params.empty() && context.params.size() == package->params.size()) {
        for (std::size_t i = 0; i < package->params.size(); ++i) {
            if (package->params[i].name == name) return context.params[i];
        }
        return 0;
    }
    if (context.transition) return context.transition->Evaluate(name, context.time);
    return 0;
}

double Percent(const Context& context, std::wstring_view name) {
    return Param(context, name) * 0.01;
}

double Radians(const Context& context, std::wstring_view name) {
    return Param(context, name) * kPi / 180;
}

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

double Smooth(double e) {
    return e * e * (3 - 2 * e);
}

// The values every program computes alike; params stay zero.
TransitionShaderConstants CommonConstants(const Context& context) {
    TransitionShaderConstants constants;
    constants.progress = static_cast<float>(context.progress);
    constants.intensity = static_cast<float>(Percent(context, L"Intensity"));
    constants.aspect =
        context.height >= 1 ? static_cast<float>(static_cast<double>(context.width) / context.height) : 1.0f;
    constants.seed = static_cast<float>(static_cast<double>(context.seed & 0xFFFFFF) / 16777215.0);
    constants.hasOutgoing = context.hasOutgoing ? 1.0f : 0.0f;
    constants.hasIncoming = context.hasIncoming ? 1.0f : 0.0f;
    constants.outputWidth = static_cast<float>(context.width);
    constants.outputHeight = static_cast<float>(context.height);
    return constants;
}

TransitionShaderConstants Constants(const Context& context, const Params& params) {
    TransitionShaderConstants constants = CommonConstants(context);
    for (std::size_t i = 0; i < params.size(); ++i) constants.params[i] = static_cast<float>(params[i]);
    return constants;
}

TransitionShaderConstants KineticConstants(const Context& context) {
    const double e = Clamp01(context.progress);
    const double s = Clamp01(Percent(context, L"Softness"));
    const double el = Clamp01(Percent(context, L"Elasticity"));
    double crossfade = Smooth(e);
    if (context.hasOutgoing && context.hasIncoming) {
        const double m = 0.18 + 0.25 * s;
        crossfade = Smooth(Clamp01((e - 0.5 + m) / (2 * m)));
    }
    return Constants(
        context, {Radians(context, L"Direction"), std::clamp(Percent(context, L"Amount"), 0.0, 2.0), el, s,
                  Smooth(e), (1 - e) * (1 - e) * ((1 + 1.7 * el) * (1 - e) - 1.7 * el), crossfade,
                  16 * e * e * (1 - e) * (1 - e)});
}

void CommonPlan(const Context& context, TransitionFramePlan* plan) {
    plan->passCount = 1;
    if (context.hasOutgoing) plan->inputs.push_back(kOutgoingNow);
    if (context.hasIncoming) plan->inputs.push_back(kIncomingNow);
}

// One pass to the output with shader 0, binding every planned frame and nothing else.
void RecordPass(const TransitionRenderContext& context, TransitionRecorder* recorder,
                const TransitionShaderConstants& constants) {
    TransitionPass pass;
    if (context.plan) {
        for (const TransitionInputRequest& request : context.plan->inputs) {
            pass.inputs.push_back({TransitionPassInput::kFrame, request, 0});
        }
    }
    std::memcpy(pass.constants.data(), &constants, sizeof constants);
    pass.constantBytes = sizeof constants;
    recorder->Add(std::move(pass));
}

void AddInput(TransitionFramePlan* plan, TransitionInputSide side, TransitionInputMoment moment, double at) {
    plan->inputs.push_back({side, moment, at});
}

constexpr auto kOut = TransitionInputSide::Outgoing;
constexpr auto kIn = TransitionInputSide::Incoming;
constexpr auto kBoundary = TransitionInputMoment::Boundary;
constexpr auto kSample = TransitionInputMoment::SpanSample;

// The outgoing clip's frame at the start of the span.
void OutgoingSpanStart(const Context& context, TransitionFramePlan* plan) {
    if (context.hasOutgoing) AddInput(plan, kOut, kSample, 0);
}

void BothBoundaries(const Context& context, TransitionFramePlan* plan) {
    if (context.hasOutgoing) AddInput(plan, kOut, kBoundary, 0);
    if (context.hasIncoming) AddInput(plan, kIn, kBoundary, 0);
}

// The outgoing picture trails 0.08 of the span behind the present.
void TrailingOutgoing(const Context& context, TransitionFramePlan* plan) {
    if (context.hasOutgoing) AddInput(plan, kOut, kSample, std::max(context.progress - 0.08, 0.0));
}

// The outgoing clip plays backwards over the first half; the incoming waits at its first frame.
void Rewind(const Context& context, TransitionFramePlan* plan) {
    if (context.hasOutgoing) AddInput(plan, kOut, kSample, Clamp01(1 - 2 * context.progress));
    if (context.hasIncoming) AddInput(plan, kIn, kBoundary, 0);
}

// Both sides advance in whole steps.
void SteppedSamples(const Context& context, TransitionFramePlan* plan) {
    const double steps = std::clamp(Param(context, L"Steps"), 3.0, 12.0);
    const double at = std::floor(steps * Clamp01(context.progress)) / steps;
    if (context.hasOutgoing) AddInput(plan, kOut, kSample, at);
    if (context.hasIncoming) AddInput(plan, kIn, kSample, at);
}

using FillFn = TransitionShaderConstants (*)(const Context&);
using PlanFn = void (*)(const Context&, TransitionFramePlan*);

template <std::size_t N>
struct FixedId {
    char text[N] = {};
    constexpr FixedId(const char (&id)[N]) { std::copy_n(id, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

// Each instantiation is its own program class without data: the package id, the constant fill and any
// input frames planned beyond the present ones.
template <FixedId Id, FillFn Fill, PlanFn Extra = nullptr>
class TableProgram final : public SmartTransitionProgram {
public:
    std::string_view PackageId() const override { return Id.View(); }
    void Plan(const Context& context, TransitionFramePlan* plan) const override {
        CommonPlan(context, plan);
        if constexpr (Extra != nullptr) Extra(context, plan);
    }
    void Render(const TransitionRenderContext& context, TransitionRecorder* recorder) const override {
        RecordPass(context, recorder, Fill(context));
    }
};

// One or two parameters copied unscaled.
TransitionShaderConstants Direct(const Context& context, const wchar_t* first,
                                 const wchar_t* second = nullptr) {
    return Constants(context, {Param(context, first), second ? Param(context, second) : 0.0});
}

// Percentages as fractions, for the rows that convert every parameter alike.
template <std::size_t N>
TransitionShaderConstants Fractions(const Context& context, const std::array<const wchar_t*, N>& names) {
    Params params{};
    for (std::size_t i = 0; i < N; ++i) params[i] = Percent(context, names[i]);
    return Constants(context, params);
}

// Scaled family: percentages to fractions, degrees to radians, choices and counts as they are.
const TableProgram<"dissolve",
                   [](const Context& c) {
                       return Constants(c, {Param(c, L"Curve"), Percent(c, L"Dip"), Param(c, L"Dip Color"),
                                            Percent(c, L"Hold")});
                   }>
    kDissolve{};
const TableProgram<"wipe",
                   [](const Context& c) {
                       // The border shade: 1 for the first option ("White"), 0 from the second ("Black") on.
                       return Constants(
                           c, {Param(c, L"Shape"), Radians(c, L"Angle"), Param(c, L"Softness") * 0.001,
                               Param(c, L"Border") * 0.001, Param(c, L"Border Color") >= 0.5 ? 0.0 : 1.0});
                   }>
    kWipe{};
const TableProgram<"shapeBand",
                   [](const Context& c) {
                       return Constants(c, {Param(c, L"Shape"), Radians(c, L"Angle"), Param(c, L"Count"),
                                            Param(c, L"Band") * 0.002, Param(c, L"Softness") * 0.001,
                                            Param(c, L"Palette"), Percent(c, L"Stagger")});
                   }>
    kShapeBand{};
const TableProgram<
    "chromaBloom",
    [](const Context& c) {
        return Constants(c, {Percent(c, L"Separation"), Radians(c, L"Spin"), Percent(c, L"Softness")});
    }>
    kChromaBloom{};
const TableProgram<"melt",
                   [](const Context& c) {
                       return Fractions<3>(c, {L"Drip Length", L"Variation", L"Smear"});
                   }>
    kMelt{};
const TableProgram<
    "kaleidoscopeFold",
    [](const Context& c) {
        return Constants(c, {Param(c, L"Segments"), Radians(c, L"Twist"), Percent(c, L"Center Bias")});
    }>
    kKaleidoscopeFold{};
const TableProgram<
    "heatPass",
    [](const Context& c) {
        return Constants(c, {Percent(c, L"Distortion"), Percent(c, L"Scale"), Radians(c, L"Direction")});
    }>
    kHeatPass{};
const TableProgram<"colorBridge",
                   [](const Context& c) {
                       return Fractions<2>(c, {L"Hold", L"Saturation"});
                   },
                   BothBoundaries>
    kColorBridge{};
const TableProgram<"lumaDissolve",
                   [](const Context& c) {
                       return Constants(c, {Param(c, L"Order"), Percent(c, L"Edge Softness")});
                   }>
    kLumaDissolve{};
const TableProgram<"channelChange",
                   [](const Context& c) {
                       const double handover = c.package ? c.package->handover : 0.5;
                       return Constants(c, {Percent(c, L"Snow"), Percent(c, L"Roll"), Percent(c, L"Tear"),
                                            handover, Param(c, L"Static Size"), Percent(c, L"Scanlines"),
                                            Percent(c, L"Curvature"), Percent(c, L"Color Bleed")});
                   }>
    kChannelChange{};
const TableProgram<"crtCollapse",
                   [](const Context& c) {
                       return Fractions<4>(c, {L"Collapse", L"Line Bloom", L"Afterglow", L"Phosphor"});
                   }>
    kCrtCollapse{};
const TableProgram<"uhfDialSpin",
                   [](const Context& c) {
                       return Constants(c, {Param(c, L"Stations"), Percent(c, L"Ghosting"),
                                            Percent(c, L"Snow"), Percent(c, L"Mistune")});
                   }>
    kUhfDialSpin{};
const TableProgram<"verticalRoll",
                   [](const Context& c) {
                       return Fractions<4>(c, {L"Roll Speed", L"Bar Width", L"Bar Noise", L"Settle"});
                   }>
    kVerticalRoll{};
const TableProgram<"signalDropout",
                   [](const Context& c) {
                       return Fractions<4>(c, {L"Decay", L"Blocking", L"Snow", L"Snap"});
                   }>
    kSignalDropout{};
const TableProgram<"degaussSwap",
                   [](const Context& c) {
                       return Fractions<4>(c, {L"Wobble", L"Fringe", L"Bloom", L"Rings"});
                   }>
    kDegaussSwap{};
const TableProgram<"slideCarousel",
                   [](const Context& c) {
                       return Fractions<5>(c, {L"Lamp", L"Dust", L"Bounce", L"Defocus", L"Gate"});
                   }>
    kSlideCarousel{};
const TableProgram<"lensRevolver",
                   [](const Context& c) {
                       return Constants(c, {Percent(c, L"Distortion"), Percent(c, L"Chromatic Aberration"),
                                            Param(c, L"Clicks")});
                   }>
    kLensRevolver{};
const TableProgram<"gateFlare",
                   [](const Context& c) {
                       return Constants(c, {Percent(c, L"Bloom"), Percent(c, L"Warmth"), Radians(c, L"Entry"),
                                            Percent(c, L"Weave"), Percent(c, L"Grain")});
                   }>
    kGateFlare{};
const TableProgram<
    "imageCircle",
    [](const Context& c) {
        return Fractions<5>(c, {L"Chromatic Aberration", L"Distortion", L"Falloff", L"Smear", L"Glare"});
    }>
    kImageCircle{};
const TableProgram<"filterSlide",
                   [](const Context& c) {
                       return Constants(c, {Radians(c, L"Angle"), Percent(c, L"Diffusion"),
                                            Percent(c, L"Streak"), Percent(c, L"Edge"), Percent(c, L"Bend")});
                   }>
    kFilterSlide{};
const TableProgram<"anamorphicPull",
                   [](const Context& c) {
                       return Fractions<4>(c, {L"Squeeze", L"Streak", L"Softness", L"Fringe"});
                   }>
    kAnamorphicPull{};

// Direct family: params[0] and params[1] copied in the catalogue's units.
const TableProgram<"catchCut", [](const Context& c) { return Direct(c, L"Tighten", L"Smear"); },
                   TrailingOutgoing>
    kCatchCut{};
const TableProgram<"dualCanvas", [](const Context& c) { return Direct(c, L"Border"); }> kDualCanvas{};
const TableProgram<"exposureSlam", [](const Context& c) { return Direct(c, L"Exposure", L"Punch"); }>
    kExposureSlam{};
const TableProgram<"panelSpread", [](const Context& c) { return Direct(c, L"Gutter", L"Stagger"); }>
    kPanelSpread{};
const TableProgram<"freezeBeat", [](const Context& c) { return Direct(c, L"Punch"); }, OutgoingSpanStart>
    kFreezeBeat{};
const TableProgram<"corridorFold", [](const Context& c) { return Direct(c, L"Depth"); }> kCorridorFold{};
const TableProgram<"thresholdShift", [](const Context& c) { return Direct(c, L"Edge"); }> kThresholdShift{};
const TableProgram<"bureauStamp", [](const Context& c) { return Direct(c, L"Bleed"); }> kBureauStamp{};
const TableProgram<"stutterCut", [](const Context& c) { return Direct(c, L"Fracture", L"Steps"); }>
    kStutterCut{};
const TableProgram<"rewindBridge", [](const Context& c) { return Direct(c, L"Ghost"); }, Rewind>
    kRewindBridge{};
const TableProgram<"facetFracture", [](const Context& c) { return Direct(c, L"Refraction", L"Facets"); }>
    kFacetFracture{};
const TableProgram<"lightBurn", [](const Context& c) { return Direct(c, L"Softness", L"Bloom"); }>
    kLightBurn{};
const TableProgram<"doublePlate", [](const Context& c) { return Direct(c, L"Red Mix"); }> kDoublePlate{};
const TableProgram<"spiralGate", [](const Context& c) { return Direct(c, L"Turns"); }> kSpiralGate{};
const TableProgram<"strandDraw", [](const Context& c) { return Direct(c, L"Light"); }> kStrandDraw{};
const TableProgram<"chapterSmash", [](const Context& c) { return Direct(c, L"Hold"); }> kChapterSmash{};
const TableProgram<"safeCircle", [](const Context& c) { return Direct(c, L"Softness"); }> kSafeCircle{};
const TableProgram<"fogFront", [](const Context& c) { return Direct(c, L"Density"); }> kFogFront{};
const TableProgram<"horrorFlash", [](const Context& c) { return Direct(c, L"Flash"); }, OutgoingSpanStart>
    kHorrorFlash{};
const TableProgram<"timefall", [](const Context& c) { return Direct(c, L"Rain"); }> kTimefall{};
const TableProgram<"snapshotHold", [](const Context& c) { return Direct(c, L"Frame"); }, OutgoingSpanStart>
    kSnapshotHold{};
const TableProgram<"concreteIris", [](const Context& c) { return Direct(c, L"Texture"); }> kConcreteIris{};
const TableProgram<"timeSkip", [](const Context& c) { return Direct(c, L"Steps"); }, SteppedSamples>
    kTimeSkip{};

// Kinetic family: the whole block from KineticConstants; the package id picks the shader.
const TableProgram<"springPush", KineticConstants> kSpringPush{};
const TableProgram<"glideSweep", KineticConstants> kGlideSweep{};
const TableProgram<"scaleRelay", KineticConstants> kScaleRelay{};
const TableProgram<"scaleRetreat", KineticConstants> kScaleRetreat{};
const TableProgram<"elasticArc", KineticConstants> kElasticArc{};
const TableProgram<"tiltDissolve", KineticConstants> kTiltDissolve{};
const TableProgram<"stretchFlow", KineticConstants> kStretchFlow{};
const TableProgram<"squeezeRelease", KineticConstants> kSqueezeRelease{};
const TableProgram<"rippleDrift", KineticConstants> kRippleDrift{};
const TableProgram<"lensDrift", KineticConstants> kLensDrift{};
const TableProgram<"cornerLift", KineticConstants> kCornerLift{};
const TableProgram<"ribbonFlow", KineticConstants> kRibbonFlow{};
const TableProgram<"focusPull", KineticConstants> kFocusPull{};
const TableProgram<"veilSweep", KineticConstants> kVeilSweep{};
const TableProgram<"contourFlow", KineticConstants> kContourFlow{};
const TableProgram<"frameBloom", KineticConstants> kFrameBloom{};
const TableProgram<"prismSweep", KineticConstants> kPrismSweep{};
const TableProgram<"sliceCascade", KineticConstants> kSliceCascade{};

// The render-only packages of the older transition types; found by id, never registered.
const TableProgram<"builtinKinetic",
                   [](const Context& c) {
                       const double rounded = std::clamp(std::round(Param(c, L"Easing")), 0.0, 5.0);
                       const auto ease = static_cast<vy::KineticEase>(static_cast<int>(rounded));
                       return Constants(
                           c, {Param(c, L"Variant"), Percent(c, L"Amount"), Radians(c, L"Direction"),
                               Percent(c, L"Motion Blur"), vy::ApplyKineticEase(c.progress, ease)});
                   }>
    kBuiltinKinetic{};
const TableProgram<"builtinSpatial",
                   [](const Context& c) {
                       return Constants(
                           c, {Param(c, L"Variant"), Percent(c, L"Perspective"), Percent(c, L"Shading"),
                               Percent(c, L"Travel"), Percent(c, L"Softness"), Percent(c, L"Center X"),
                               Percent(c, L"Center Y")});
                   }>
    kBuiltinSpatial{};

// Packages that share one shader; `variant` picks the look inside it, and extraParams are the package's
// three parameters of its own.
class EditorialProgram final : public SmartTransitionProgram {
public:
    constexpr EditorialProgram(const char* packageId, float variant,
                               std::array<const wchar_t*, 3> extraParams)
        : packageId(packageId), variant(variant), extraParams(extraParams) {}
    std::string_view PackageId() const override { return packageId; }
    void Plan(const Context& context, TransitionFramePlan* plan) const override { CommonPlan(context, plan); }
    void Render(const TransitionRenderContext& context, TransitionRecorder* recorder) const override {
        const Context& c = context;
        RecordPass(context, recorder,
                   Constants(c, {Param(c, L"Softness"), Param(c, L"Texture"), Param(c, L"Glow"), variant,
                                 Param(c, L"Embers"), Param(c, extraParams[0]), Param(c, extraParams[1]),
                                 Param(c, extraParams[2])}));
    }

    const char* packageId;
    float variant;
    std::array<const wchar_t*, 3> extraParams;
};

const EditorialProgram kGlassSlide{"glassSlide", 0, {L"Travel", L"Roundness", L"Refraction"}};
const EditorialProgram kGlassDissolve{"glassDissolve", 1, {L"Travel", L"Roundness", L"Refraction"}};
const EditorialProgram kSilverBurn{"silverBurn", 2, {L"Direction", L"Burn Width", L"Desaturation"}};
const EditorialProgram kRaySweep{"raySweep", 3, {L"Ray Spread", L"Ray Length", L"Ray Angle"}};
const EditorialProgram kDvSplice{"dvSplice", 0, {L"Block Size", L"Chroma Loss", L"Block Offset"}};
const EditorialProgram kTapeHandoff{"tapeHandoff", 1, {L"Tracking Width", L"Tape Slip", L"Color Bleed"}};
const EditorialProgram kPhosphorVeil{"phosphorVeil", 2, {L"Scanlines", L"Beam Width", L"Phosphor Bloom"}};
const EditorialProgram kArchiveGate{"archiveGate", 3, {L"Gate Weave", L"Desaturation", L"Dust"}};
const EditorialProgram kProjectorAdvance{"projectorAdvance", 4, {L"Film Advance", L"Shutter", L"Gate Weave"}};
const EditorialProgram kPaperBurn{"paperBurn", 0, {L"Direction", L"Edge Detail", L"Charring"}};
const EditorialProgram kFilmBurn{"filmBurn", 1, {L"Direction", L"Edge Detail", L"Desaturation"}};
const EditorialProgram kPlasticBurn{"plasticBurn", 2, {L"Direction", L"Edge Detail", L"Refraction"}};

// Every registrable program: the shared-shader objects first, then one per class in catalogue order.
constexpr const SmartTransitionProgram* kCandidates[] = {
    &kGlassSlide,   &kGlassDissolve, &kSilverBurn,       &kRaySweep,       &kDvSplice,     &kTapeHandoff,
    &kPhosphorVeil, &kArchiveGate,   &kProjectorAdvance, &kPaperBurn,      &kFilmBurn,     &kPlasticBurn,
    &kDissolve,     &kWipe,          &kShapeBand,        &kChromaBloom,    &kMelt,         &kKaleidoscopeFold,
    &kHeatPass,     &kColorBridge,   &kLumaDissolve,     &kChannelChange,  &kCrtCollapse,  &kUhfDialSpin,
    &kVerticalRoll, &kSignalDropout, &kDegaussSwap,      &kSlideCarousel,  &kLensRevolver, &kGateFlare,
    &kImageCircle,  &kFilterSlide,   &kAnamorphicPull,   &kCatchCut,       &kDualCanvas,   &kExposureSlam,
    &kPanelSpread,  &kFreezeBeat,    &kCorridorFold,     &kThresholdShift, &kBureauStamp,  &kStutterCut,
    &kRewindBridge, &kFacetFracture, &kLightBurn,        &kDoublePlate,    &kSpiralGate,   &kStrandDraw,
    &kChapterSmash, &kSafeCircle,    &kFogFront,         &kHorrorFlash,    &kTimefall,     &kSnapshotHold,
    &kConcreteIris, &kTimeSkip,      &kSpringPush,       &kGlideSweep,     &kScaleRelay,   &kScaleRetreat,
    &kElasticArc,   &kTiltDissolve,  &kStretchFlow,      &kSqueezeRelease, &kRippleDrift,  &kLensDrift,
    &kCornerLift,   &kRibbonFlow,    &kFocusPull,        &kVeilSweep,      &kContourFlow,  &kFrameBloom,
    &kPrismSweep,   &kSliceCascade,
};
static_assert(std::size(kCandidates) == 74);

std::vector<const SmartTransitionProgram*> BuildRegistry() {
    std::vector<const SmartTransitionProgram*> registry;
    for (const project::TransitionPackage& package : project::SmartTransitionCatalog()) {
        for (const SmartTransitionProgram* candidate : kCandidates) {
            if (candidate->PackageId() == package.id) {
                registry.push_back(candidate);
                break;
            }
        }
    }
    return registry;
}

const std::vector<const SmartTransitionProgram*>& Registry() {
    static const std::vector<const SmartTransitionProgram*> registry = BuildRegistry();
    return registry;
}

}  // namespace

const SmartTransitionProgram* FindSmartTransitionProgram(std::string_view packageId) {
    if (packageId.empty()) return nullptr;
    if (packageId == kBuiltinKinetic.PackageId()) return &kBuiltinKinetic;
    if (packageId == kBuiltinSpatial.PackageId()) return &kBuiltinSpatial;
    for (const SmartTransitionProgram* program : Registry()) {
        if (program->PackageId() == packageId) return program;
    }
    return nullptr;
}

const std::vector<const SmartTransitionProgram*>& SmartTransitionPrograms() {
    return Registry();
}

}  // namespace kvr::gfx
