#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/TransitionPackage.h"

namespace kvr::gfx {

// Values outside the enumeration are counted and created as Rgba16Float.
enum class TransitionSurfaceFormat : std::int32_t { Rgba16Float = 0, Rgba8 = 1, R8 = 2 };

struct TransitionSurfaceRequest {
    std::int32_t id = 0;  // dense from 0 in declaration order
    std::int32_t width = 0;
    std::int32_t height = 0;
    TransitionSurfaceFormat format = TransitionSurfaceFormat::Rgba16Float;
};

enum class TransitionInputSide : std::uint32_t { Outgoing = 0, Incoming = 1 };

// Boundary: the outgoing clip at the span's last frame, the incoming at its first. SpanSample: the side at
// fraction `at` of the span, snapped to a frame by the caller.
enum class TransitionInputMoment : std::uint32_t { Now = 0, Boundary = 1, SpanSample = 2 };

struct TransitionInputRequest {
    TransitionInputSide side = TransitionInputSide::Outgoing;
    TransitionInputMoment moment = TransitionInputMoment::Now;
    double at = 0;  // SpanSample only

    bool operator==(const TransitionInputRequest&) const = default;  // `at` exactly
};

inline constexpr TransitionInputRequest kOutgoingNow{TransitionInputSide::Outgoing,
                                                     TransitionInputMoment::Now, 0};
inline constexpr TransitionInputRequest kIncomingNow{TransitionInputSide::Incoming,
                                                     TransitionInputMoment::Now, 0};

// The texture register a planned frame binds to: 0 outgoing now, 1 incoming now, 2 outgoing at another
// moment, 3 incoming at another moment.
int TransitionInputRegister(const TransitionInputRequest& request);

// What one program needs for one output frame; value-initialised before the program's Plan runs.
struct TransitionFramePlan {
    std::vector<TransitionSurfaceRequest> surfaces;  // at most 6
    std::vector<TransitionInputRequest> inputs;      // at most 4, one per register
    bool depth = false;                              // at the output size times the supersample factor
    bool lightRig = false;
    std::int32_t shadowMapSize = 0;          // side of a square map; 0 or less for none
    std::int32_t geometry = 0;               // 0 draws the full-screen triangle
    std::array<std::int32_t, 3> reserved{};  // carried with the plan, read by nothing
    std::int32_t passCount = 1;              // 1 to 8
    std::int32_t supersample = 1;            // 1 or 2
};

struct TransitionPassInput {
    static constexpr std::uint8_t kSurface = 0;
    static constexpr std::uint8_t kFrame = 1;

    std::uint8_t kind = kSurface;
    TransitionInputRequest frame;  // kFrame: one of the plan's inputs exactly
    std::int32_t surface = 0;      // kSurface: a declared surface id
};

enum TransitionBlend : std::int32_t {
    kTransitionBlendReplace = 0,
    kTransitionBlendOver = 1,  // premultiplied: one, one minus source alpha
    kTransitionBlendAdd = 2,
};

inline constexpr std::size_t kTransitionPassConstantCapacity = 512;

// One draw. Constants travel inline, so recording a pass allocates only its inputs.
struct TransitionPass {
    std::int32_t target = -1;  // a surface id, or -1 for the transition's output
    bool depth = false;
    bool shadow = false;
    std::vector<TransitionPassInput> inputs;  // at most 4
    std::int32_t shader = 0;                  // index among the package's shaders
    std::int32_t geometry = 0;
    std::int32_t blend = kTransitionBlendReplace;
    std::array<std::uint8_t, kTransitionPassConstantCapacity> constants{};
    std::uint64_t constantBytes = 0;
};

// What Plan and Render see of the frame being drawn.
struct TransitionPlanContext {
    const project::TransitionPackage* package = nullptr;
    std::vector<float> params;  // evaluated, in the package's parameter order
    const project::Transition* transition = nullptr;
    std::int64_t time = 0;  // ticks at which the transition's own parameters are read
    double progress = 0;
    std::uint64_t seed = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasOutgoing = false;  // the caller supplies kOutgoingNow
    bool hasIncoming = false;  // the caller supplies kIncomingNow
};

struct TransitionRenderContext : TransitionPlanContext {
    const TransitionFramePlan* plan = nullptr;  // validated, filled by the same program's Plan
};

std::uint64_t TransitionSurfaceBytes(const TransitionSurfaceRequest& surface);
// Surfaces at their own sizes, depth at the supersampled output size, the RGBA16F output and the shadow map.
std::uint64_t TransitionFramePlanBytes(const TransitionFramePlan& plan, int width, int height);

bool ValidateTransitionFramePlan(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                                 const TransitionPlanContext& context, std::string* error);
bool ValidateTransitionPass(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                            const TransitionPass& pass, std::string* error);

// Collects one frame's passes; the first failed check sticks. The package and plan must outlive it.
struct TransitionRecorder {
    TransitionRecorder(const project::TransitionPackage* package, const TransitionFramePlan* plan)
        : package(package), plan(plan) {}

    bool Add(TransitionPass pass);
    // The recording holds the planned number of passes and ends on the output.
    bool Complete();

    const project::TransitionPackage* package = nullptr;
    const TransitionFramePlan* plan = nullptr;
    std::vector<TransitionPass> passes;
    std::string error;
};

}  // namespace kvr::gfx
