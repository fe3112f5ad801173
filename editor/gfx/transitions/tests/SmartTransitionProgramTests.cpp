#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/gfx/transitions/SmartTransitionProgram.h"
#include "editor/gfx/transitions/TransitionShaderConstants.h"
#include "editor/project/LegacyTransition.h"
#include "framework/base/Text.h"
#include "framework/core/Easing.h"

namespace kvr::gfx {
namespace {

using project::TransitionPackage;
using Side = TransitionInputSide;
using Moment = TransitionInputMoment;

constexpr double kRadian = 3.14159265358979323846 / 180;

// Every render-capable package: the catalogue, then the two render-only ones.
std::vector<const TransitionPackage*> AllPackages() {
    std::vector<const TransitionPackage*> packages;
    for (const TransitionPackage& package : project::SmartTransitionCatalog()) packages.push_back(&package);
    packages.push_back(project::FindRenderTransitionPackage("builtinKinetic"));
    packages.push_back(project::FindRenderTransitionPackage("builtinSpatial"));
    return packages;
}

// Parameter i reads 10 × (i + 1) + 0.5, so every slot a program fills differs from every other.
float DistinctValue(std::size_t index) {
    return 10.0f * static_cast<float>(index + 1) + 0.5f;
}

TransitionPlanContext ContextFor(const TransitionPackage& package, double progress = 0.5) {
    TransitionPlanContext context;
    context.package = &package;
    for (std::size_t i = 0; i < package.params.size(); ++i) context.params.push_back(DistinctValue(i));
    context.progress = progress;
    context.seed = 0x1234567;
    context.width = 1920;
    context.height = 1080;
    context.hasOutgoing = true;
    context.hasIncoming = true;
    return context;
}

void SetParam(TransitionPlanContext* context, const wchar_t* name, float value) {
    for (std::size_t i = 0; i < context->package->params.size(); ++i) {
        if (context->package->params[i].name == name) context->params[i] = value;
    }
}

struct Frame {
    TransitionFramePlan plan;
    TransitionRecorder recorder{nullptr, nullptr};
    bool completed = false;
    TransitionShaderConstants constants;
};

// Plan, validate, record and complete one frame as the renderer does.
Frame RunFrame(const TransitionPlanContext& context) {
    Frame frame;
    const SmartTransitionProgram* program = FindSmartTransitionProgram(context.package->id);
    if (!program) {
        ADD_FAILURE() << "no program for " << context.package->id;
        return frame;
    }
    program->Plan(context, &frame.plan);
    std::string error;
    EXPECT_TRUE(ValidateTransitionFramePlan(*context.package, frame.plan, context, &error)) << error;
    TransitionRenderContext render;
    static_cast<TransitionPlanContext&>(render) = context;
    render.plan = &frame.plan;
    frame.recorder = TransitionRecorder(context.package, &frame.plan);
    program->Render(render, &frame.recorder);
    frame.completed = frame.recorder.Complete();
    if (!frame.recorder.passes.empty()) {
        std::memcpy(&frame.constants, frame.recorder.passes[0].constants.data(), sizeof frame.constants);
    }
    return frame;
}

TEST(SmartTransitionPrograms, EveryCataloguePackageFindsItsProgramInCatalogueOrder) {
    const auto& catalog = project::SmartTransitionCatalog();
    const auto& programs = SmartTransitionPrograms();
    ASSERT_EQ(programs.size(), 74u);
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        EXPECT_EQ(programs[i]->PackageId(), catalog[i].id) << i;
        EXPECT_EQ(FindSmartTransitionProgram(catalog[i].id), programs[i]) << catalog[i].id;
    }
    EXPECT_EQ(programs.front()->PackageId(), "dissolve");
    EXPECT_EQ(programs.back()->PackageId(), "plasticBurn");
    EXPECT_EQ(FindSmartTransitionProgram(""), nullptr);
    EXPECT_EQ(FindSmartTransitionProgram("Dissolve"), nullptr);
    for (const char* id : {"builtinKinetic", "builtinSpatial"}) {
        const SmartTransitionProgram* builtin = FindSmartTransitionProgram(id);
        ASSERT_NE(builtin, nullptr) << id;
        EXPECT_EQ(builtin->PackageId(), id);
        for (const SmartTransitionProgram* program : programs) EXPECT_NE(program, builtin) << id;
    }
}

TEST(SmartTransitionPrograms, EveryProgramRecordsOnePassToTheOutputWithTheCommonConstants) {
    for (const TransitionPackage* package : AllPackages()) {
        const std::string& id = package->id;
        const Frame frame = RunFrame(ContextFor(*package));
        EXPECT_EQ(frame.plan.passCount, 1) << id;
        EXPECT_TRUE(frame.plan.surfaces.empty()) << id;
        EXPECT_FALSE(frame.plan.depth || frame.plan.lightRig) << id;
        EXPECT_EQ(frame.plan.shadowMapSize + frame.plan.geometry, 0) << id;
        EXPECT_EQ(frame.plan.supersample, 1) << id;
        EXPECT_TRUE(frame.completed) << id << ": " << frame.recorder.error;
        ASSERT_EQ(frame.recorder.passes.size(), 1u) << id;
        const TransitionPass& pass = frame.recorder.passes[0];
        EXPECT_EQ(pass.target, -1) << id;
        EXPECT_EQ(pass.shader, 0) << id;
        EXPECT_EQ(pass.blend, 0) << id;
        EXPECT_EQ(pass.constantBytes, 64u) << id;
        ASSERT_EQ(pass.inputs.size(), frame.plan.inputs.size()) << id;
        for (std::size_t i = 0; i < pass.inputs.size(); ++i) {
            EXPECT_EQ(pass.inputs[i].kind, TransitionPassInput::kFrame) << id;
            EXPECT_EQ(pass.inputs[i].frame, frame.plan.inputs[i]) << id;
        }
        const bool extraTimes = package->capabilities & project::TransitionCapability::ExtraInputTimes;
        EXPECT_EQ(frame.plan.inputs.size() > 2, extraTimes) << id;
        const TransitionShaderConstants& k = frame.constants;
        EXPECT_FLOAT_EQ(k.progress, 0.5f) << id;
        EXPECT_FLOAT_EQ(k.intensity, 0.105f) << id;
        EXPECT_FLOAT_EQ(k.aspect, 1920.0f / 1080.0f) << id;
        EXPECT_FLOAT_EQ(k.seed, static_cast<float>(0x234567 / 16777215.0)) << id;
        EXPECT_EQ(k.hasOutgoing, 1.0f) << id;
        EXPECT_EQ(k.hasIncoming, 1.0f) << id;
        EXPECT_EQ(k.outputWidth, 1920.0f) << id;
        EXPECT_EQ(k.outputHeight, 1080.0f) << id;
    }
}

// How one params slot is expected to be filled: a parameter times a scale, or a fixed value.
struct Slot {
    const wchar_t* name = nullptr;
    double scale = 1;
    double value = 0;
};
Slot N(const wchar_t* name) {
    return {name, 1};
}
Slot P(const wchar_t* name) {
    return {name, 0.01};
}
Slot R(const wchar_t* name) {
    return {name, kRadian};
}
Slot S(const wchar_t* name, double scale) {
    return {name, scale};
}
Slot K(double value) {
    return {nullptr, 0, value};
}

double ValueOf(const TransitionPackage& package, const wchar_t* name) {
    for (std::size_t i = 0; i < package.params.size(); ++i) {
        if (package.params[i].name == name) return DistinctValue(i);
    }
    ADD_FAILURE() << package.id << " has no parameter " << vy::ToUtf8(name);
    return 0;
}

// At progress 0.5 with both sides: Direction, Amount, Elasticity 0.405 and Softness, then the eased curves.
const std::vector<Slot> kKinetic = {R(L"Direction"),  P(L"Amount"),
                                    P(L"Elasticity"), P(L"Softness"),
                                    K(0.5),           K(0.25 * ((1 + 1.7 * 0.405) * 0.5 - 1.7 * 0.405)),
                                    K(0.5),           K(1)};

TEST(SmartTransitionPrograms, EachProgramFillsItsParametersByItsOwnMapping) {
    struct Case {
        const char* id;
        std::vector<Slot> slots;  // params[0..]; the rest must be 0
    };
    const double overshoot = vy::ApplyKineticEase(0.5, vy::KineticEase::Overshoot);
    const Case cases[] = {
        {"dissolve", {N(L"Curve"), P(L"Dip"), N(L"Dip Color"), P(L"Hold")}},
        {"wipe", {N(L"Shape"), R(L"Angle"), S(L"Softness", 0.001), S(L"Border", 0.001), K(0)}},
        {"shapeBand",
         {N(L"Shape"), R(L"Angle"), N(L"Count"), S(L"Band", 0.002), S(L"Softness", 0.001), N(L"Palette"),
          P(L"Stagger")}},
        {"chromaBloom", {P(L"Separation"), R(L"Spin"), P(L"Softness")}},
        {"melt", {P(L"Drip Length"), P(L"Variation"), P(L"Smear")}},
        {"kaleidoscopeFold", {N(L"Segments"), R(L"Twist"), P(L"Center Bias")}},
        {"heatPass", {P(L"Distortion"), P(L"Scale"), R(L"Direction")}},
        {"colorBridge", {P(L"Hold"), P(L"Saturation")}},
        {"lumaDissolve", {N(L"Order"), P(L"Edge Softness")}},
        {"channelChange",
         {P(L"Snow"), P(L"Roll"), P(L"Tear"), K(0.45), N(L"Static Size"), P(L"Scanlines"), P(L"Curvature"),
          P(L"Color Bleed")}},
        {"crtCollapse", {P(L"Collapse"), P(L"Line Bloom"), P(L"Afterglow"), P(L"Phosphor")}},
        {"uhfDialSpin", {N(L"Stations"), P(L"Ghosting"), P(L"Snow"), P(L"Mistune")}},
        {"verticalRoll", {P(L"Roll Speed"), P(L"Bar Width"), P(L"Bar Noise"), P(L"Settle")}},
        {"signalDropout", {P(L"Decay"), P(L"Blocking"), P(L"Snow"), P(L"Snap")}},
        {"degaussSwap", {P(L"Wobble"), P(L"Fringe"), P(L"Bloom"), P(L"Rings")}},
        {"slideCarousel", {P(L"Lamp"), P(L"Dust"), P(L"Bounce"), P(L"Defocus"), P(L"Gate")}},
        {"lensRevolver", {P(L"Distortion"), P(L"Chromatic Aberration"), N(L"Clicks")}},
        {"gateFlare", {P(L"Bloom"), P(L"Warmth"), R(L"Entry"), P(L"Weave"), P(L"Grain")}},
        {"imageCircle",
         {P(L"Chromatic Aberration"), P(L"Distortion"), P(L"Falloff"), P(L"Smear"), P(L"Glare")}},
        {"filterSlide", {R(L"Angle"), P(L"Diffusion"), P(L"Streak"), P(L"Edge"), P(L"Bend")}},
        {"anamorphicPull", {P(L"Squeeze"), P(L"Streak"), P(L"Softness"), P(L"Fringe")}},
        {"catchCut", {N(L"Tighten"), N(L"Smear")}},
        {"dualCanvas", {N(L"Border")}},
        {"exposureSlam", {N(L"Exposure"), N(L"Punch")}},
        {"panelSpread", {N(L"Gutter"), N(L"Stagger")}},
        {"freezeBeat", {N(L"Punch")}},
        {"corridorFold", {N(L"Depth")}},
        {"thresholdShift", {N(L"Edge")}},
        {"bureauStamp", {N(L"Bleed")}},
        {"stutterCut", {N(L"Fracture"), N(L"Steps")}},
        {"rewindBridge", {N(L"Ghost")}},
        {"facetFracture", {N(L"Refraction"), N(L"Facets")}},
        {"lightBurn", {N(L"Softness"), N(L"Bloom")}},
        {"doublePlate", {N(L"Red Mix")}},
        {"spiralGate", {N(L"Turns")}},
        {"strandDraw", {N(L"Light")}},
        {"chapterSmash", {N(L"Hold")}},
        {"safeCircle", {N(L"Softness")}},
        {"fogFront", {N(L"Density")}},
        {"horrorFlash", {N(L"Flash")}},
        {"timefall", {N(L"Rain")}},
        {"snapshotHold", {N(L"Frame")}},
        {"concreteIris", {N(L"Texture")}},
        {"timeSkip", {N(L"Steps")}},
        {"springPush", kKinetic},
        {"glideSweep", kKinetic},
        {"scaleRelay", kKinetic},
        {"scaleRetreat", kKinetic},
        {"elasticArc", kKinetic},
        {"tiltDissolve", kKinetic},
        {"stretchFlow", kKinetic},
        {"squeezeRelease", kKinetic},
        {"rippleDrift", kKinetic},
        {"lensDrift", kKinetic},
        {"cornerLift", kKinetic},
        {"ribbonFlow", kKinetic},
        {"focusPull", kKinetic},
        {"veilSweep", kKinetic},
        {"contourFlow", kKinetic},
        {"frameBloom", kKinetic},
        {"prismSweep", kKinetic},
        {"sliceCascade", kKinetic},
        {"glassSlide",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(0), K(0), N(L"Travel"), N(L"Roundness"),
          N(L"Refraction")}},
        {"glassDissolve",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(1), K(0), N(L"Travel"), N(L"Roundness"),
          N(L"Refraction")}},
        {"silverBurn",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(2), K(0), N(L"Direction"), N(L"Burn Width"),
          N(L"Desaturation")}},
        {"raySweep",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(3), K(0), N(L"Ray Spread"), N(L"Ray Length"),
          N(L"Ray Angle")}},
        {"dvSplice",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(0), K(0), N(L"Block Size"), N(L"Chroma Loss"),
          N(L"Block Offset")}},
        {"tapeHandoff",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(1), K(0), N(L"Tracking Width"), N(L"Tape Slip"),
          N(L"Color Bleed")}},
        {"phosphorVeil",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(2), K(0), N(L"Scanlines"), N(L"Beam Width"),
          N(L"Phosphor Bloom")}},
        {"archiveGate",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(3), K(0), N(L"Gate Weave"), N(L"Desaturation"),
          N(L"Dust")}},
        {"projectorAdvance",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(4), K(0), N(L"Film Advance"), N(L"Shutter"),
          N(L"Gate Weave")}},
        {"paperBurn",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(0), N(L"Embers"), N(L"Direction"), N(L"Edge Detail"),
          N(L"Charring")}},
        {"filmBurn",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(1), N(L"Embers"), N(L"Direction"), N(L"Edge Detail"),
          N(L"Desaturation")}},
        {"plasticBurn",
         {N(L"Softness"), N(L"Texture"), N(L"Glow"), K(2), N(L"Embers"), N(L"Direction"), N(L"Edge Detail"),
          N(L"Refraction")}},
        {"builtinKinetic", {N(L"Variant"), P(L"Amount"), R(L"Direction"), P(L"Motion Blur"), K(overshoot)}},
        {"builtinSpatial",
         {N(L"Variant"), P(L"Perspective"), P(L"Shading"), P(L"Travel"), P(L"Softness"), P(L"Center X"),
          P(L"Center Y")}},
    };
    ASSERT_EQ(std::size(cases), 76u);
    for (const Case& c : cases) {
        const TransitionPackage* package = project::FindRenderTransitionPackage(c.id);
        ASSERT_NE(package, nullptr) << c.id;
        const Frame frame = RunFrame(ContextFor(*package));
        for (std::size_t i = 0; i < 8; ++i) {
            const Slot slot = i < c.slots.size() ? c.slots[i] : K(0);
            const double expected = slot.name ? ValueOf(*package, slot.name) * slot.scale : slot.value;
            EXPECT_FLOAT_EQ(frame.constants.params[i], static_cast<float>(expected))
                << c.id << " params[" << i << "]";
        }
    }
}

TEST(SmartTransitionPrograms, ParametersComeFromTheEvaluatedListOnlyWhenItLinesUpWithThePackage) {
    const TransitionPackage& dissolve = *project::FindSmartTransition("dissolve");
    project::Transition transition = project::MakeSmartTransition("dissolve", 1, 0);
    transition.Find(L"Intensity")->value.constant = 40;
    struct Case {
        const char* label;
        std::size_t params;  // entries in the evaluated list
        bool withTransition;
        float intensity;
    };
    const Case cases[] = {
        {"lined-up list", dissolve.params.size(), true, 0.105f},
        {"one entry short, from the transition", dissolve.params.size() - 1, true, 0.4f},
        {"empty list, from the transition", 0, true, 0.4f},
        {"one entry short, no transition", dissolve.params.size() - 1, false, 0.0f},
    };
    for (const Case& c : cases) {
        TransitionPlanContext context = ContextFor(dissolve);
        context.params.resize(c.params);
        context.transition = c.withTransition ? &transition : nullptr;
        EXPECT_FLOAT_EQ(RunFrame(context).constants.intensity, c.intensity) << c.label;
    }
}

TEST(SmartTransitionPrograms, CommonConstantsGuardTheAspectAndKeepTheSeedsLow24Bits) {
    struct Case {
        const char* label;
        int width;
        int height;
        std::uint64_t seed;
        float aspect;
        float seedValue;
    };
    const Case cases[] = {
        {"height 0", 1920, 0, 16777215, 1.0f, 1.0f},
        {"full HD", 1920, 1080, 33554431, 1.7777778f, 1.0f},
        {"seed 2^24", 1280, 720, 16777216, 1.7777778f, 0.0f},
    };
    const TransitionPackage& dissolve = *project::FindSmartTransition("dissolve");
    for (const Case& c : cases) {
        TransitionPlanContext context = ContextFor(dissolve);
        context.width = c.width;
        context.height = c.height;
        context.seed = c.seed;
        const TransitionShaderConstants k = RunFrame(context).constants;
        EXPECT_FLOAT_EQ(k.aspect, c.aspect) << c.label;
        EXPECT_EQ(k.seed, c.seedValue) << c.label;
        EXPECT_EQ(k.outputWidth, static_cast<float>(c.width)) << c.label;
        EXPECT_EQ(k.outputHeight, static_cast<float>(c.height)) << c.label;
    }
    TransitionPlanContext incomingOnly = ContextFor(dissolve);
    incomingOnly.hasOutgoing = false;
    const Frame frame = RunFrame(incomingOnly);
    EXPECT_EQ(frame.plan.inputs, std::vector<TransitionInputRequest>{kIncomingNow});
    ASSERT_EQ(frame.recorder.passes.size(), 1u);
    EXPECT_EQ(frame.recorder.passes[0].inputs.size(), 1u);
    EXPECT_EQ(frame.constants.hasOutgoing, 0.0f);
}

TEST(SmartTransitionPrograms, KineticConstantsFollowTheClampedProgress) {
    struct Case {
        const char* label;
        double progress;
        float softness;
        float elasticity;
        float amount;
        std::vector<std::pair<int, float>> expected;  // params index, value
    };
    const Case cases[] = {
        {"middle, no softness", 0.5, 0, 50, 100, {{4, 0.5f}, {6, 0.5f}, {7, 1.0f}, {1, 1.0f}}},
        {"start, no elasticity", 0, 50, 0, 100, {{5, 1.0f}, {4, 0.0f}, {7, 0.0f}}},
        {"end", 1, 50, 50, 100, {{5, 0.0f}, {7, 0.0f}, {4, 1.0f}, {6, 1.0f}}},
        {"beyond the end", 1.3, 50, 50, 100, {{5, 0.0f}, {7, 0.0f}, {4, 1.0f}}},
        {"amount 150", 0.5, 50, 50, 150, {{1, 1.5f}}},
        {"amount 250", 0.5, 50, 50, 250, {{1, 2.0f}}},
        {"amount -10", 0.5, 50, 50, -10, {{1, 0.0f}}},
        {"elasticity above 100", 0.5, 50, 180, 100, {{2, 1.0f}}},
    };
    const TransitionPackage& spring = *project::FindSmartTransition("springPush");
    for (const Case& c : cases) {
        TransitionPlanContext context = ContextFor(spring, c.progress);
        SetParam(&context, L"Softness", c.softness);
        SetParam(&context, L"Elasticity", c.elasticity);
        SetParam(&context, L"Amount", c.amount);
        const TransitionShaderConstants k = RunFrame(context).constants;
        EXPECT_FLOAT_EQ(k.progress, static_cast<float>(c.progress)) << c.label;
        for (const auto& [index, value] : c.expected) {
            EXPECT_NEAR(k.params[index], value, 1e-6) << c.label << " params[" << index << "]";
        }
    }
}

TEST(SmartTransitionPrograms, ChoicesAndEasesMapToTheirSlots) {
    struct Case {
        const char* id;
        const wchar_t* name;
        float value;
        int index;
        float expected;
    };
    const double easeIn = vy::ApplyKineticEase(0.5, vy::KineticEase::EaseIn);
    const Case cases[] = {
        {"wipe", L"Border Color", 0, 4, 1.0f},
        {"wipe", L"Border Color", 1, 4, 0.0f},
        {"wipe", L"Softness", 4, 2, 0.004f},
        {"paperBurn", L"Embers", 18, 4, 18.0f},
        {"builtinKinetic", L"Easing", 2.5f, 4, static_cast<float>(easeIn)},
        {"builtinKinetic", L"Easing", 7, 4,
         static_cast<float>(vy::ApplyKineticEase(0.5, vy::KineticEase::Overshoot))},
        {"builtinKinetic", L"Easing", -1, 4, 0.5f},
    };
    for (const Case& c : cases) {
        TransitionPlanContext context = ContextFor(*project::FindRenderTransitionPackage(c.id));
        SetParam(&context, c.name, c.value);
        EXPECT_FLOAT_EQ(RunFrame(context).constants.params[c.index], c.expected) << c.id << " " << c.value;
    }
}

TEST(SmartTransitionPrograms, SevenProgramsAskForFramesAtOtherMoments) {
    const TransitionInputRequest outNow = kOutgoingNow;
    const TransitionInputRequest inNow = kIncomingNow;
    const auto out = [](Moment moment, double at) {
        return TransitionInputRequest{Side::Outgoing, moment, at};
    };
    const auto in = [](Moment moment, double at) {
        return TransitionInputRequest{Side::Incoming, moment, at};
    };
    struct Case {
        const char* id;
        double progress;
        bool hasOutgoing;
        bool hasIncoming;
        float steps;  // "Steps" of "timeSkip"; 0 leaves it alone
        std::vector<TransitionInputRequest> inputs;
    };
    const Case cases[] = {
        {"timeSkip",
         0.49,
         true,
         true,
         4,
         {outNow, inNow, out(Moment::SpanSample, 0.25), in(Moment::SpanSample, 0.25)}},
        {"timeSkip",
         0.5,
         true,
         true,
         4,
         {outNow, inNow, out(Moment::SpanSample, 0.5), in(Moment::SpanSample, 0.5)}},
        {"timeSkip",
         1.0,
         true,
         true,
         4,
         {outNow, inNow, out(Moment::SpanSample, 1), in(Moment::SpanSample, 1)}},
        {"timeSkip",
         1.2,
         true,
         true,
         4,
         {outNow, inNow, out(Moment::SpanSample, 1), in(Moment::SpanSample, 1)}},
        {"timeSkip",
         0.49,
         true,
         true,
         2,
         {outNow, inNow, out(Moment::SpanSample, 1.0 / 3), in(Moment::SpanSample, 1.0 / 3)}},
        {"timeSkip",
         0.49,
         true,
         true,
         20,
         {outNow, inNow, out(Moment::SpanSample, 5.0 / 12), in(Moment::SpanSample, 5.0 / 12)}},
        {"catchCut", 0.05, true, true, 0, {outNow, inNow, out(Moment::SpanSample, 0)}},
        {"catchCut", 0.5, true, true, 0, {outNow, inNow, out(Moment::SpanSample, 0.5 - 0.08)}},
        {"rewindBridge",
         0,
         true,
         true,
         0,
         {outNow, inNow, out(Moment::SpanSample, 1), in(Moment::Boundary, 0)}},
        {"rewindBridge",
         0.25,
         true,
         true,
         0,
         {outNow, inNow, out(Moment::SpanSample, 0.5), in(Moment::Boundary, 0)}},
        {"rewindBridge",
         0.75,
         true,
         true,
         0,
         {outNow, inNow, out(Moment::SpanSample, 0), in(Moment::Boundary, 0)}},
        {"colorBridge",
         0.5,
         true,
         true,
         0,
         {outNow, inNow, out(Moment::Boundary, 0), in(Moment::Boundary, 0)}},
        {"colorBridge", 0.5, true, false, 0, {outNow, out(Moment::Boundary, 0)}},
        {"freezeBeat", 0.5, false, true, 0, {inNow}},
        {"freezeBeat", 0.5, true, true, 0, {outNow, inNow, out(Moment::SpanSample, 0)}},
        {"horrorFlash", 0.5, true, true, 0, {outNow, inNow, out(Moment::SpanSample, 0)}},
        {"snapshotHold", 0.5, true, false, 0, {outNow, out(Moment::SpanSample, 0)}},
    };
    for (const Case& c : cases) {
        TransitionPlanContext context = ContextFor(*project::FindSmartTransition(c.id), c.progress);
        context.hasOutgoing = c.hasOutgoing;
        context.hasIncoming = c.hasIncoming;
        if (c.steps > 0) SetParam(&context, L"Steps", c.steps);
        const Frame frame = RunFrame(context);
        EXPECT_EQ(frame.plan.inputs, c.inputs) << c.id << " at " << c.progress;
        ASSERT_EQ(frame.recorder.passes.size(), 1u) << c.id;
        EXPECT_EQ(frame.recorder.passes[0].inputs.size(), c.inputs.size()) << c.id << " binds every frame";
        EXPECT_TRUE(frame.completed) << c.id << ": " << frame.recorder.error;
    }
}

}  // namespace
}  // namespace kvr::gfx
