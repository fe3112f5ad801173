#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/Effect.h"
#include "editor/project/ParticleParams.h"
#include "framework/color/GradientRamp.h"

namespace kvr::project {

// A particle system's parameters resolved at one time. Positions and sizes are percent of the frame,
// speeds percent of the frame height per second.
struct ParticleSettings {
    std::int32_t count = 220;
    std::int32_t emitMode = 0;  // continuous, burst, burst loop
    double life = 2.5;          // seconds
    double lifeVariation = 0.3;
    double seed = 0;
    ParticleEmitter emitter = ParticleEmitter::Rectangle;
    double emitterX = 50;
    double emitterY = 50;
    double emitterWidth = 40;
    double emitterHeight = 40;
    double emitterAngle = 0;
    double direction = 90;
    double spread = 30;
    double speed = 25;
    double speedVariation = 0.3;
    double radial = 0;
    double gravity = 0;
    double gravityAngle = 270;
    double windX = 0;
    double windY = 0;
    double drag = 0;
    double turbulence = 0;
    double turbulenceScale = 30;
    double turbulenceSpeed = 40;
    double orbit = 0;
    std::int32_t shape = 0;
    double size = 1.2;
    double sizeVariation = 0.4;
    double grow = 100;
    double softness = 70;
    double aspect = 100;
    double rotation = 0;
    double spin = 0;
    double spinVariation = 0;
    bool alignToMotion = false;
    double stretch = 0;
    BlendMode blendMode = BlendMode::Normal;
    double opacity = 100;
    double fadeIn = 10;
    double fadeOut = 25;
    double colorVariation = 0;
    vy::color::GradientRamp color;

    bool operator==(const ParticleSettings&) const = default;
};

// Whether the properties panel shows the parameter for that emitter.
bool ParticleInspectorShowsParam(std::wstring_view name, ParticleEmitter emitter);
// Never fails: a missing parameter, or one whose value is not a number, gives the field's default.
ParticleSettings ResolveParticleSettings(const std::vector<EffectParam>& params, std::int64_t time);
ParticleSettings ResolveParticleSettings(const Effect& effect, std::int64_t time);
// Screen, Color Dodge and Add accumulate their sprites.
bool ParticlePlateIsAdditive(BlendMode mode);

}  // namespace kvr::project
