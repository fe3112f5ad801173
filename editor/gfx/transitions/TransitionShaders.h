#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvr::gfx::shaders {

// Transition shaders are GLSL 4.60 text for Vulkan, compiled at run time through vy::gpu::vk::ShaderLibrary.
// The prelude goes before every fragment source; compiled alone with kTransitionVertexDefine set it gives
// the vertex entry VSTransition, and prelude + source give the fragment entry PSTransition.
extern const char kTransitionPrelude[];
inline constexpr const char* kTransitionVertexDefine = "TRANSITION_VERTEX";

// Reads each present side at uv, stands one side in for a missing one and crossfades by the progress.
extern const char kTransitionTestFixture[];

// The cinematic and elastic sources, each also reachable through the table.
extern const char kTransitionMetalCatchCut[];
extern const char kTransitionMetalDualCanvas[];
extern const char kTransitionMetalExposureSlam[];
extern const char kTransitionMetalPanelSpread[];
extern const char kTransitionMetalFreezeBeat[];
extern const char kTransitionMetalCorridorFold[];
extern const char kTransitionMetalThresholdShift[];
extern const char kTransitionMetalBureauStamp[];
extern const char kTransitionMetalStutterCut[];
extern const char kTransitionMetalRewindBridge[];
extern const char kTransitionMetalFacetFracture[];
extern const char kTransitionMetalLightBurn[];
extern const char kTransitionMetalDoublePlate[];
extern const char kTransitionMetalSpiralGate[];
extern const char kTransitionMetalStrandDraw[];
extern const char kTransitionMetalChapterSmash[];
extern const char kTransitionMetalSafeCircle[];
extern const char kTransitionMetalFogFront[];
extern const char kTransitionMetalHorrorFlash[];
extern const char kTransitionMetalTimefall[];
extern const char kTransitionMetalSnapshotHold[];
extern const char kTransitionMetalConcreteIris[];
extern const char kTransitionMetalTimeSkip[];
extern const char kTransitionMetalSpringPush[];
extern const char kTransitionMetalGlideSweep[];
extern const char kTransitionMetalScaleRelay[];
extern const char kTransitionMetalScaleRetreat[];
extern const char kTransitionMetalElasticArc[];
extern const char kTransitionMetalTiltDissolve[];
extern const char kTransitionMetalStretchFlow[];
extern const char kTransitionMetalSqueezeRelease[];
extern const char kTransitionMetalRippleDrift[];
extern const char kTransitionMetalLensDrift[];
extern const char kTransitionMetalCornerLift[];
extern const char kTransitionMetalRibbonFlow[];
extern const char kTransitionMetalFocusPull[];
extern const char kTransitionMetalVeilSweep[];
extern const char kTransitionMetalContourFlow[];
extern const char kTransitionMetalFrameBloom[];
extern const char kTransitionMetalPrismSweep[];
extern const char kTransitionMetalSliceCascade[];

struct TransitionShaderRow {
    const char* packageId;
    std::uint32_t reserved;  // zero, read by nothing
    const char* source;
};

inline constexpr std::size_t kTransitionShaderCount = 76;
extern const TransitionShaderRow kTransitionMetalShaders[kTransitionShaderCount];

// The first row whose id matches exactly, else null.
const TransitionShaderRow* FindTransitionShader(std::string_view packageId);

}  // namespace kvr::gfx::shaders
