#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "editor/project/Effect.h"
#include "editor/project/Gradient.h"

namespace kvr::project {

// The option index of the "Emitter" parameter.
enum class ParticleEmitter : std::uint32_t { Point = 0, Line = 1, Rectangle = 2, Ellipse = 3, Ring = 4 };

struct ColorStopSpec {
    double offset = 0;  // percent
    double red = 1;
    double green = 1;
    double blue = 1;
};

struct OpacityStopSpec {
    double offset = 0;
    double opacity = 100;  // percent
};

// A new gradient's geometry with the stops in list order: colour ids 1 to c, opacity ids from c + 1.
Gradient BuildGradient(std::initializer_list<ColorStopSpec> colorStops,
                       std::initializer_list<OpacityStopSpec> opacityStops, GradientSpace space);

// White and opaque in Oklab, stop ids 1 to 4: the "Color" a particle system starts with.
Gradient DefaultParticleGradient();

// The 42 parameters of a particle system at their defaults; a new list on every call.
std::vector<EffectParam> ParticleSystemParams();

}  // namespace kvr::project
