#pragma once

namespace vy::look::detail {

// The two halves of the GPU look chain's source (GLSL behind the compositor's bridge macros). The
// compositor joins them and pastes them after declaring the look payload `lookParams` (32 float4 slots
// of one look), so every function reads the look through that name. Until the look sections are
// built, each function returns its input unchanged (or reports its section inactive).
extern const char* const kLookChainHlslPart0;
extern const char* const kLookChainHlslPart1;

}  // namespace vy::look::detail
