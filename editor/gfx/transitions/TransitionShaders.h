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

struct TransitionShaderRow {
    const char* packageId;
    std::uint32_t reserved;  // zero, read by nothing
    const char* source;      // null while the package has no source in this build
};

inline constexpr std::size_t kTransitionShaderCount = 76;
extern const TransitionShaderRow kTransitionMetalShaders[kTransitionShaderCount];

// The first row whose id matches exactly, else null.
const TransitionShaderRow* FindTransitionShader(std::string_view packageId);

}  // namespace kvr::gfx::shaders
