#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/gfx/transitions/TransitionFramePlan.h"

namespace kvr::gfx {
namespace {

using project::TransitionCapability;
using project::TransitionPackage;
using Side = TransitionInputSide;
using Moment = TransitionInputMoment;

constexpr std::uint32_t kAll = TransitionCapability::Depth | TransitionCapability::LightRig |
                               TransitionCapability::Shadow | TransitionCapability::Geometry |
                               TransitionCapability::ExtraInputTimes;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TransitionPackage Probe(std::uint32_t capabilities) {
    TransitionPackage package;
    package.id = "probe";
    package.capabilities = capabilities;
    return package;
}

TransitionSurfaceRequest Surface(int id, int width = 16, int height = 16,
                                 TransitionSurfaceFormat format = TransitionSurfaceFormat::Rgba16Float) {
    return {id, width, height, format};
}

TransitionPlanContext Output(int width, int height) {
    TransitionPlanContext context;
    context.width = width;
    context.height = height;
    return context;
}

TEST(TransitionFramePlan, SurfaceAndPlanBytesFollowTheirFormatsAndTerms) {
    struct Case {
        const char* label;
        TransitionFramePlan plan;
        int width;
        int height;
        std::uint64_t bytes;
    };
    TransitionFramePlan depth2;
    depth2.depth = true;
    depth2.supersample = 2;
    TransitionFramePlan shadow;
    shadow.shadowMapSize = 512;
    TransitionFramePlan surfaces;
    surfaces.surfaces = {Surface(0, 100, 100, TransitionSurfaceFormat::R8),
                         Surface(1, 10, 10, TransitionSurfaceFormat::Rgba8),
                         Surface(2, 10, 10, static_cast<TransitionSurfaceFormat>(7)), Surface(3, 0, 10)};
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    TransitionFramePlan giant;
    giant.surfaces = {Surface(0, huge, huge)};
    const Case cases[] = {
        {"output only", {}, 1920, 1080, 16588800},
        {"depth at twice the size", depth2, 1920, 1080, 16588800 + 33177600},
        {"shadow map", shadow, 1920, 1080, 16588800 + 512 * 512 * 4},
        {"no output size", {}, 0, 1080, 0},
        {"R8, RGBA8, unknown format, no size", surfaces, 0, 0, 10000 + 400 + 800 + 0},
        {"sticks at the limit rather than wrapping", giant, huge, huge,
         std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransitionFramePlanBytes(c.plan, c.width, c.height), c.bytes) << c.label;
    }
    EXPECT_EQ(TransitionSurfaceBytes(Surface(0, 100, 100, TransitionSurfaceFormat::R8)), 10000u);
    EXPECT_EQ(TransitionSurfaceBytes(Surface(0, -4, 100)), 0u);
}

TEST(TransitionFramePlan, PlansAreCheckedInOrderWithTheirOwnSentences) {
    struct Case {
        const char* label;
        std::uint32_t capabilities;
        TransitionFramePlan plan;
        TransitionPlanContext context;
        const char* error;  // empty when the plan passes
    };
    const auto with = [](auto change) {
        TransitionFramePlan plan;
        change(plan);
        return plan;
    };
    const auto inputs = [&](std::vector<TransitionInputRequest> requests) {
        return with([&](TransitionFramePlan& p) { p.inputs = requests; });
    };
    const TransitionPlanContext hd = Output(1920, 1080);
    const Case cases[] = {
        {"default", 0, {}, hd, ""},
        {"no passes", 0, with([](auto& p) { p.passCount = 0; }), hd,
         "Package probe planned 0 passes, and the limit is 8."},
        {"eight passes", 0, with([](auto& p) { p.passCount = 8; }), hd, ""},
        {"nine passes", 0, with([](auto& p) { p.passCount = 9; }), hd,
         "Package probe planned 9 passes, and the limit is 8."},
        {"seven valid surfaces", 0, with([](auto& p) {
             for (int i = 0; i < 7; ++i) p.surfaces.push_back(Surface(i));
         }),
         hd, "Package probe asked for more surfaces than the limit of 6."},
        {"ids before sizes", 0, with([](auto& p) {
             p.surfaces = {Surface(1, 0, 0), Surface(0, 0, 0)};
         }),
         hd, "Package probe declared surfaces out of order; ids are dense from zero."},
        {"surface without size", 0, with([](auto& p) {
             p.surfaces = {Surface(0), Surface(1, 8, 0)};
         }),
         hd, "Package probe declared a surface with no size."},
        {"depth undeclared", kAll & ~TransitionCapability::Depth, with([](auto& p) { p.depth = true; }), hd,
         "Package probe asked for depth without declaring it."},
        {"light rig undeclared", 0, with([](auto& p) { p.lightRig = true; }), hd,
         "Package probe asked for the light rig without declaring it."},
        {"shadow undeclared", TransitionCapability::Depth, with([](auto& p) {
             p.depth = true;
             p.shadowMapSize = 256;
         }),
         hd, "Package probe asked for a shadow map without declaring it."},
        {"shadow without depth", TransitionCapability::Shadow, with([](auto& p) { p.shadowMapSize = 256; }),
         hd, "Package probe asked for a shadow map without depth, which leaves it nothing to test against."},
        {"shadow with depth", kAll, with([](auto& p) {
             p.depth = true;
             p.shadowMapSize = 256;
         }),
         hd, ""},
        {"geometry undeclared", 0, with([](auto& p) { p.geometry = 1; }), hd,
         "Package probe asked for geometry without declaring it."},
        {"five inputs", kAll,
         inputs({kOutgoingNow,
                 kIncomingNow,
                 {Side::Outgoing, Moment::Boundary, 0},
                 {Side::Incoming, Moment::Boundary, 0},
                 kOutgoingNow}),
         hd, "Package probe asked for more than four input frames."},
        {"unknown side", kAll, inputs({{static_cast<Side>(2), Moment::Now, 0}}), hd,
         "Package probe asked for an unknown input frame."},
        {"unknown moment", kAll, inputs({{Side::Outgoing, static_cast<Moment>(3), 0}}), hd,
         "Package probe asked for an unknown input frame."},
        {"boundary without extra times", 0, inputs({{Side::Outgoing, Moment::Boundary, 0}}), hd,
         "Package probe asked for a frame at another time without declaring extra input times."},
        {"samples at both ends", kAll,
         inputs({{Side::Outgoing, Moment::SpanSample, 0}, {Side::Incoming, Moment::SpanSample, 1}}), hd, ""},
        {"sample at NaN", kAll, inputs({{Side::Outgoing, Moment::SpanSample, kNaN}}), hd,
         "Package probe asked for a sample outside its span."},
        {"sample at infinity", kAll, inputs({{Side::Outgoing, Moment::SpanSample, kInf}}), hd,
         "Package probe asked for a sample outside its span."},
        {"sample at -0.01", kAll, inputs({{Side::Incoming, Moment::SpanSample, -0.01}}), hd,
         "Package probe asked for a sample outside its span."},
        {"sample at 1.01", kAll, inputs({{Side::Incoming, Moment::SpanSample, 1.01}}), hd,
         "Package probe asked for a sample outside its span."},
        {"now and boundary of one side", kAll, inputs({kOutgoingNow, {Side::Outgoing, Moment::Boundary, 0}}),
         hd, ""},
        {"boundary and sample of one side", kAll,
         inputs({{Side::Incoming, Moment::Boundary, 0}, {Side::Incoming, Moment::SpanSample, 0.5}}), hd,
         "Package probe asked for two frames in one input register."},
        {"supersample 3", kAll, with([](auto& p) { p.supersample = 3; }), hd,
         "Package probe asked for a supersample factor that is neither 1 nor 2."},
        {"supersample without geometry", kAll, with([](auto& p) { p.supersample = 2; }), hd,
         "Package probe asked to supersample a pass with no geometry, where it buys nothing."},
        {"supersample with geometry", kAll, with([](auto& p) {
             p.supersample = 2;
             p.geometry = 1;
         }),
         hd, ""},
        {"exactly 256 MiB", 0, {}, Output(8192, 4096), ""},
        {"one byte more", 0,
         with([](auto& p) { p.surfaces = {Surface(0, 1, 1, TransitionSurfaceFormat::R8)}; }),
         Output(8192, 4096), "Package probe asked for 256 MiB, and the budget is 256 MiB."},
        {"sizes beyond any count",
         0,
         {},
         Output(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()),
         "Package probe asked for 17592186044415 MiB, and the budget is 256 MiB."},
    };
    for (const Case& c : cases) {
        std::string error = "untouched";
        const bool ok = ValidateTransitionFramePlan(Probe(c.capabilities), c.plan, c.context, &error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.label;
        EXPECT_EQ(error, ok ? "untouched" : c.error) << c.label;
        EXPECT_EQ(ValidateTransitionFramePlan(Probe(c.capabilities), c.plan, c.context, nullptr), ok)
            << c.label;
    }
}

TEST(TransitionFramePlan, PassesAreCheckedAgainstTheirPlan) {
    TransitionFramePlan plan;
    plan.surfaces = {Surface(0), Surface(1)};
    plan.inputs = {kOutgoingNow};
    const auto frame = [](TransitionInputRequest request) {
        return TransitionPassInput{TransitionPassInput::kFrame, request, 0};
    };
    const auto surface = [](int id) { return TransitionPassInput{TransitionPassInput::kSurface, {}, id}; };
    struct Case {
        const char* label;
        TransitionPass pass;
        const char* error;
    };
    const auto with = [](auto change) {
        TransitionPass pass;
        change(pass);
        return pass;
    };
    const Case cases[] = {
        {"plain pass to the output", {}, ""},
        {"undeclared target", with([](auto& p) { p.target = 2; }),
         "Package probe drew to a surface it never declared."},
        {"negative target", with([](auto& p) { p.target = -2; }),
         "Package probe drew to a surface it never declared."},
        {"depth pass", with([](auto& p) { p.depth = true; }),
         "Package probe recorded a depth pass its own plan did not ask for depth for."},
        {"shadow pass", with([](auto& p) { p.shadow = true; }),
         "Package probe recorded a shadow pass with no shadow map planned."},
        {"five inputs", with([&](auto& p) { p.inputs.assign(5, frame(kOutgoingNow)); }),
         "Package probe bound more inputs to one pass than the limit of 4."},
        {"planned frame", with([&](auto& p) { p.inputs = {frame(kOutgoingNow)}; }), ""},
        {"unplanned frame", with([&](auto& p) {
             p.inputs = {frame(kOutgoingNow), frame(kIncomingNow)};
         }),
         "Package probe sampled a frame its plan did not ask for."},
        {"undeclared surface", with([&](auto& p) { p.inputs = {surface(2)}; }),
         "Package probe sampled a surface it never declared."},
        {"sampling its own target", with([&](auto& p) {
             p.target = 0;
             p.inputs = {surface(0)};
         }),
         "Package probe sampled the surface it is drawing to."},
        {"sampling another surface", with([&](auto& p) {
             p.target = 1;
             p.inputs = {surface(0)};
         }),
         ""},
        {"unbuilt geometry", with([](auto& p) { p.geometry = 3; }),
         "Package probe drew geometry its plan did not build."},
        {"512 constant bytes", with([](auto& p) { p.constantBytes = 512; }), ""},
        {"513 constant bytes", with([](auto& p) { p.constantBytes = 513; }),
         "Package probe uploaded more constants than one pass may carry."},
        {"negative shader", with([](auto& p) { p.shader = -1; }),
         "Package probe named a shader by a negative index."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ValidateTransitionPass(Probe(0), plan, c.pass, &error), std::string(c.error).empty())
            << c.label;
        EXPECT_EQ(error, c.error) << c.label;
    }
    TransitionPass planless;
    planless.inputs = {frame(kOutgoingNow)};
    std::string error;
    EXPECT_FALSE(ValidateTransitionPass(Probe(0), TransitionFramePlan{}, planless, &error));
    EXPECT_EQ(error, "Package probe sampled a frame its plan did not ask for.");
}

TEST(TransitionFramePlan, TheRecorderKeepsItsFirstFailureAndChecksTheEnd) {
    struct Case {
        const char* label;
        int passCount;
        std::vector<int> targets;  // -9 records a pass with a negative shader
        std::vector<bool> accepted;
        const char* error;  // after Complete; empty when it succeeds
    };
    const Case cases[] = {
        {"surface then output", 2, {0, -1}, {true, true}, ""},
        {"a refusal sticks",
         2,
         {-9, -1},
         {false, false},
         "Package probe named a shader by a negative index."},
        {"more passes than planned",
         1,
         {-1, -1},
         {true, false},
         "Package probe recorded more passes than it planned."},
        {"fewer passes than planned", 2, {-1}, {true}, "Package probe planned 2 passes and recorded 1."},
        {"ends on a surface",
         1,
         {0},
         {true},
         "Package probe finished on an intermediate surface rather than on its output."},
    };
    const TransitionPackage package = Probe(0);
    for (const Case& c : cases) {
        TransitionFramePlan plan;
        plan.passCount = c.passCount;
        plan.surfaces = {Surface(0)};
        TransitionRecorder recorder(&package, &plan);
        for (std::size_t i = 0; i < c.targets.size(); ++i) {
            TransitionPass pass;
            pass.target = c.targets[i] == -9 ? -1 : c.targets[i];
            pass.shader = c.targets[i] == -9 ? -1 : 0;
            EXPECT_EQ(recorder.Add(std::move(pass)), c.accepted[i]) << c.label << " pass " << i;
        }
        EXPECT_EQ(recorder.Complete(), std::string(c.error).empty()) << c.label;
        EXPECT_EQ(recorder.error, c.error) << c.label;
    }
}

}  // namespace
}  // namespace kvr::gfx
