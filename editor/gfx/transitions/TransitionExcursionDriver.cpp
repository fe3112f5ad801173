#include <utility>

#include "editor/gfx/transitions/SmartTransitionProgram.h"
#include "editor/gfx/transitions/TransitionRenderer.h"

namespace kvr::gfx {
namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool Same(const TransitionInputFrame& frame, const TransitionInputRequest& request) {
    return frame.side == request.side && frame.moment == request.moment && frame.at == request.at;
}

bool Supplied(const TransitionRenderRequest& request, const TransitionInputRequest& wanted) {
    for (const TransitionInputFrame& frame : request.frames) {
        if (Same(frame, wanted)) return true;
    }
    return false;
}

}  // namespace

bool TransitionExcursionDriver::Prepare(const TransitionRenderRequest& request, TransitionDispatch* dispatch,
                                        std::string* error) {
    const project::TransitionPackage* package = request.package;
    if (!package) return Fail(error, "A Smart Transition was rendered with no package.");
    if (request.width < 1 || request.height < 1)
        return Fail(error, "A Smart Transition was rendered at no size.");
    const SmartTransitionProgram* program = FindSmartTransitionProgram(package->id);
    if (!program)
        return Fail(error, "This build has no program for the transition package " + package->id + ".");

    TransitionRenderContext context;
    context.package = package;
    context.params = request.params;
    context.transition = request.transition;
    context.time = request.time;
    context.progress = request.progress;
    context.seed = request.seed;
    context.width = request.width;
    context.height = request.height;
    context.hasOutgoing = Supplied(request, kOutgoingNow);
    context.hasIncoming = Supplied(request, kIncomingNow);

    TransitionFramePlan plan;
    program->Plan(context, &plan);
    if (!ValidateTransitionFramePlan(*package, plan, context, error)) return false;
    for (const TransitionInputRequest& input : plan.inputs) {
        if (!Supplied(request, input)) {
            return Fail(error, "Package " + package->id + " planned a frame the caller did not supply.");
        }
    }
    for (const TransitionInputFrame& frame : request.frames) {
        if (frame.transfer != CompositeTransfer::Linear || frame.primaries != CompositePrimaries::Rec709 ||
            !frame.premultiplied) {
            return Fail(
                error,
                "A Smart Transition was handed a picture that is not premultiplied linear BT.709. The "
                "excursion does not convert its inputs.");
        }
    }
    context.plan = &plan;
    TransitionRecorder recorder(package, &plan);
    program->Render(context, &recorder);
    if (!recorder.Complete()) return Fail(error, recorder.error);

    dispatch->package = package;
    dispatch->plan = plan;
    dispatch->passes = std::move(recorder.passes);
    dispatch->width = request.width;
    dispatch->height = request.height;
    dispatch->capabilities = package->capabilities;
    dispatch->bytes =
        TransitionFramePlanBytes(plan, request.width, request.height) +
        static_cast<std::uint64_t>(request.width) * static_cast<std::uint64_t>(request.height) * 8;
    TransitionPoolGrant grant =
        pool.Acquire(package->id, request.width, request.height, dispatch->capabilities, dispatch->bytes);
    dispatch->slot = grant.slot;
    dispatch->created = grant.created;
    dispatch->evicted = std::move(grant.evicted);
    return true;
}

}  // namespace kvr::gfx
