#include "editor/gfx/transitions/TransitionFramePlan.h"

#include <cmath>
#include <utility>

#include "editor/gfx/transitions/TransitionPool.h"
#include "editor/project/Saturating.h"

namespace kvr::gfx {
namespace {

using project::TransitionCapability;
using project::detail::SaturatingAddUnsigned;
using project::detail::SaturatingMulUnsigned;

constexpr int kMaxPasses = 8;
constexpr std::size_t kMaxSurfaces = 6;
constexpr std::size_t kMaxInputs = 4;

bool Fail(const project::TransitionPackage& package, const std::string& rest, std::string* error) {
    if (error) *error = "Package " + package.id + " " + rest;
    return false;
}

std::uint64_t Area(int width, int height) {
    return SaturatingMulUnsigned(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
}

bool IsNow(const TransitionInputRequest& request) {
    return request.moment == TransitionInputMoment::Now;
}

bool CheckInputs(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                 std::string* error) {
    if (plan.inputs.size() > kMaxInputs)
        return Fail(package, "asked for more than four input frames.", error);
    const bool extraTimes = (package.capabilities & TransitionCapability::ExtraInputTimes) != 0;
    for (const TransitionInputRequest& input : plan.inputs) {
        if (static_cast<std::uint32_t>(input.side) > 1 || static_cast<std::uint32_t>(input.moment) > 2) {
            return Fail(package, "asked for an unknown input frame.", error);
        }
        if (!IsNow(input) && !extraTimes) {
            return Fail(package, "asked for a frame at another time without declaring extra input times.",
                        error);
        }
        if (input.moment == TransitionInputMoment::SpanSample &&
            !(std::isfinite(input.at) && input.at >= 0 && input.at <= 1)) {
            return Fail(package, "asked for a sample outside its span.", error);
        }
    }
    for (std::size_t i = 0; i < plan.inputs.size(); ++i) {
        for (std::size_t j = i + 1; j < plan.inputs.size(); ++j) {
            if (TransitionInputRegister(plan.inputs[i]) == TransitionInputRegister(plan.inputs[j])) {
                return Fail(package, "asked for two frames in one input register.", error);
            }
        }
    }
    return true;
}

}  // namespace

int TransitionInputRegister(const TransitionInputRequest& request) {
    const int side = request.side == TransitionInputSide::Outgoing ? 0 : 1;
    return IsNow(request) ? side : 2 + side;
}

std::uint64_t TransitionSurfaceBytes(const TransitionSurfaceRequest& surface) {
    if (surface.width <= 0 || surface.height <= 0) return 0;
    std::uint64_t bytesPerPixel = 8;
    if (surface.format == TransitionSurfaceFormat::Rgba8) bytesPerPixel = 4;
    if (surface.format == TransitionSurfaceFormat::R8) bytesPerPixel = 1;
    return SaturatingMulUnsigned(Area(surface.width, surface.height), bytesPerPixel);
}

std::uint64_t TransitionFramePlanBytes(const TransitionFramePlan& plan, int width, int height) {
    std::uint64_t total = 0;
    for (const TransitionSurfaceRequest& surface : plan.surfaces) {
        total = SaturatingAddUnsigned(total, TransitionSurfaceBytes(surface));
    }
    if (width > 0 && height > 0) {
        const std::uint64_t area = Area(width, height);
        if (plan.depth) {
            const std::uint64_t s = plan.supersample >= 2 ? static_cast<std::uint64_t>(plan.supersample) : 1;
            total = SaturatingAddUnsigned(total, SaturatingMulUnsigned(area, s * s * 4));
        }
        total = SaturatingAddUnsigned(total, SaturatingMulUnsigned(area, 8));
    }
    if (plan.shadowMapSize > 0) {
        total = SaturatingAddUnsigned(total,
                                      SaturatingMulUnsigned(Area(plan.shadowMapSize, plan.shadowMapSize), 4));
    }
    return total;
}

bool ValidateTransitionFramePlan(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                                 const TransitionPlanContext& context, std::string* error) {
    const std::uint32_t caps = package.capabilities;
    if (plan.passCount < 1 || plan.passCount > kMaxPasses) {
        return Fail(package,
                    "planned " + std::to_string(plan.passCount) + " passes, and the limit is " +
                        std::to_string(kMaxPasses) + ".",
                    error);
    }
    if (plan.surfaces.size() > kMaxSurfaces) {
        return Fail(package,
                    "asked for more surfaces than the limit of " + std::to_string(kMaxSurfaces) + ".", error);
    }
    for (std::size_t i = 0; i < plan.surfaces.size(); ++i) {
        const TransitionSurfaceRequest& surface = plan.surfaces[i];
        if (surface.id < 0 || static_cast<std::size_t>(surface.id) != i) {
            return Fail(package, "declared surfaces out of order; ids are dense from zero.", error);
        }
        if (surface.width <= 0 || surface.height <= 0) {
            return Fail(package, "declared a surface with no size.", error);
        }
    }
    if (plan.depth && !(caps & TransitionCapability::Depth)) {
        return Fail(package, "asked for depth without declaring it.", error);
    }
    if (plan.lightRig && !(caps & TransitionCapability::LightRig)) {
        return Fail(package, "asked for the light rig without declaring it.", error);
    }
    if (plan.shadowMapSize > 0) {
        if (!(caps & TransitionCapability::Shadow)) {
            return Fail(package, "asked for a shadow map without declaring it.", error);
        }
        if (!plan.depth) {
            return Fail(package,
                        "asked for a shadow map without depth, which leaves it nothing to test against.",
                        error);
        }
    }
    if (plan.geometry != 0 && !(caps & TransitionCapability::Geometry)) {
        return Fail(package, "asked for geometry without declaring it.", error);
    }
    if (!CheckInputs(package, plan, error)) return false;
    if (plan.supersample != 1 && plan.supersample != 2) {
        return Fail(package, "asked for a supersample factor that is neither 1 nor 2.", error);
    }
    if (plan.supersample == 2 && plan.geometry == 0) {
        return Fail(package, "asked to supersample a pass with no geometry, where it buys nothing.", error);
    }
    const std::uint64_t bytes = TransitionFramePlanBytes(plan, context.width, context.height);
    if (bytes > kTransitionMemoryBudget) {
        return Fail(package,
                    "asked for " + std::to_string(bytes / (1u << 20)) + " MiB, and the budget is " +
                        std::to_string(kTransitionMemoryBudget >> 20) + " MiB.",
                    error);
    }
    return true;
}

bool ValidateTransitionPass(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                            const TransitionPass& pass, std::string* error) {
    const auto declared = [&](std::int32_t id) {
        return id >= 0 && static_cast<std::size_t>(id) < plan.surfaces.size();
    };
    if (pass.target != -1 && !declared(pass.target)) {
        return Fail(package, "drew to a surface it never declared.", error);
    }
    if (pass.depth && !plan.depth) {
        return Fail(package, "recorded a depth pass its own plan did not ask for depth for.", error);
    }
    if (pass.shadow && plan.shadowMapSize <= 0) {
        return Fail(package, "recorded a shadow pass with no shadow map planned.", error);
    }
    if (pass.inputs.size() > kMaxInputs) {
        return Fail(package,
                    "bound more inputs to one pass than the limit of " + std::to_string(kMaxInputs) + ".",
                    error);
    }
    for (const TransitionPassInput& input : pass.inputs) {
        if (input.kind == TransitionPassInput::kFrame) {
            bool planned = false;
            for (const TransitionInputRequest& request : plan.inputs)
                planned = planned || request == input.frame;
            if (!planned) return Fail(package, "sampled a frame its plan did not ask for.", error);
            continue;
        }
        if (!declared(input.surface)) return Fail(package, "sampled a surface it never declared.", error);
        if (input.surface == pass.target)
            return Fail(package, "sampled the surface it is drawing to.", error);
    }
    if (pass.geometry != 0 && pass.geometry != plan.geometry) {
        return Fail(package, "drew geometry its plan did not build.", error);
    }
    if (pass.constantBytes > kTransitionPassConstantCapacity) {
        return Fail(package, "uploaded more constants than one pass may carry.", error);
    }
    if (pass.shader < 0) return Fail(package, "named a shader by a negative index.", error);
    return true;
}

bool TransitionRecorder::Add(TransitionPass pass) {
    if (!error.empty()) return false;
    if (passes.size() >= static_cast<std::size_t>(plan->passCount)) {
        error = "Package " + package->id + " recorded more passes than it planned.";
        return false;
    }
    if (!ValidateTransitionPass(*package, *plan, pass, &error)) return false;
    passes.push_back(std::move(pass));
    return true;
}

bool TransitionRecorder::Complete() {
    if (!error.empty()) return false;
    // An empty recording never ends on the output, even for a plan that skipped validation.
    if (passes.empty() || passes.size() != static_cast<std::size_t>(plan->passCount)) {
        error = "Package " + package->id + " planned " + std::to_string(plan->passCount) +
                " passes and recorded " + std::to_string(passes.size()) + ".";
        return false;
    }
    if (passes.back().target != -1) {
        error = "Package " + package->id + " finished on an intermediate surface rather than on its output.";
        return false;
    }
    return true;
}

}  // namespace kvr::gfx
