#pragma once

namespace kvr::gfx {

extern const char* const kParticleConstantsHlsl;

// The particle draw's stages: one text, compiled once as the vertex program ("particleVertex") and once
// as the fragment program ("particleFragment").
// Its text follows kParticleConstantsHlsl.
extern const char* const kParticleHlsl;

}  // namespace kvr::gfx
