#pragma once

#include <string>
#include <string_view>

namespace kvr::gfx {

// The pieces of the compositor's shader program (GLSL behind bridge macros), joined by
// AssembleCompositorSource in a fixed order.
extern const char* const kCompositorMainSource;
extern const char* const kCompositorBridgeSource;
extern const char* const kCelFieldsHlsl;
extern const char* const kCozyFieldsHlsl;
extern const char* const kPixelFieldsHlsl;
extern const char* const kLookChainOpening;
extern const char* const kCompositorEffectsSource;
extern const char* const kPostFxHlsl;
extern const char* const kCompositorKernelsSource;

// Replaces every occurrence of a non-empty needle, scanning on after each inserted replacement, so a
// replacement is never rescanned.
std::string ReplaceAll(std::string text, std::string_view needle, std::string_view replacement);

// The look chain's two halves joined, with its grey swizzles rewritten as constructors.
std::string PrepareLookChainSource(std::string_view part0, std::string_view part1);

std::string AssembleCompositorSource();

}  // namespace kvr::gfx
