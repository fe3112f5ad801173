#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/EffectType.h"
#include "editor/project/Gradient.h"
#include "editor/project/TitleText.h"
#include "framework/audio/DenoiseProfile.h"
#include "framework/core/Curve.h"

namespace kvr::project {

// A shared, immutable title animation: copies of a parameter point at one animation.
class EffectAnimationValue {
public:
    EffectAnimationValue() = default;
    explicit EffectAnimationValue(std::shared_ptr<const TitleAnimation> animation)
        : animation_(std::move(animation)) {}

    const TitleAnimation* get() const { return animation_.get(); }
    const std::shared_ptr<const TitleAnimation>& shared() const { return animation_; }
    explicit operator bool() const { return animation_ != nullptr; }

    // The same animation, or two equal ones; one missing and one present are unequal.
    bool operator==(const EffectAnimationValue& other) const;

private:
    std::shared_ptr<const TitleAnimation> animation_;
};

enum class EffectParamKind : std::uint32_t {
    Number = 0,
    Choice = 1,
    Gradient = 2,
    Reference = 3,
    Text = 4,
    Animation = 5,
};

// One named parameter of an effect, a transition, a backdrop or a particle generator. A project
// keeps the catalogue's metadata with every parameter.
struct EffectParam {
    std::wstring name;  // effects and edits find parameters by it
    EffectParamKind kind = EffectParamKind::Number;
    vy::Curve value;  // for a choice, the option index
    double minimum = 0;
    double maximum = 0;
    double defaultValue = 0;       // the value a reset restores
    std::uint64_t extraValue = 0;  // meaning set by the effect catalogue
    bool extraFlag = false;        // meaning set by the effect catalogue
    double step = 0;
    bool percent = false;
    bool degrees = false;
    bool toggle = false;  // 0.5 and above read "On"
    std::wstring unit;
    bool frequencyControl = false;
    bool angleControl = false;
    std::vector<std::wstring> options;
    kvr::project::Gradient gradient;
    std::uint64_t reference = 0;
    std::uint64_t referenceScope = 0;
    std::wstring text;  // at most 4096 UTF-8 bytes
    EffectAnimationValue animation;

    bool operator==(const EffectParam&) const = default;
};

// A learned noise profile, one magnitude per frequency bin: the denoiser's own value type.
using DenoiseProfile = vy::dsp::DenoiseProfile;

struct Effect {
    std::uint64_t id = 0;
    EffectType type = EffectType::Transform;
    bool enabled = true;
    std::vector<EffectParam> params;  // in catalogue order
    // Shared between copies and never changed in place: replace the pointer instead.
    std::shared_ptr<const DenoiseProfile> denoiseProfile;
    std::uint64_t maskId = 0;  // mask of the same clip that limits the effect; 0 = whole picture
    bool maskInverted = false;

    // The first parameter named so, or under the current name of a former one; nothing when none matches.
    EffectParam* Find(std::wstring_view name);
    const EffectParam* Find(std::wstring_view name) const;
    // The found parameter's value at the time; 0 when it is missing.
    double Evaluate(std::wstring_view name, std::int64_t time) const;

    // Field by field; the denoise profiles by content.
    bool operator==(const Effect& other) const;
};

// The current name of a parameter stored under a former one ("Blurriness" reads as "Radius"), else the name.
std::wstring_view CanonicalEffectParamName(std::wstring_view name);

// A parameter name addresses a number or choice curve; "<gradient parameter>/<sub-path>" a curve inside that
// parameter's gradient. Nothing for anything else.
vy::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path);
const vy::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path);
// 0 when the path addresses nothing.
double EvaluateEffectPath(const Effect& effect, std::wstring_view path, std::int64_t time);

// Inserts after the last effect of the same or an earlier program unit and returns the new effect's position,
// so a stack always reads frame selection, temporal blend, pixels, placement, audio.
std::size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect);

// The "Source Track" transcript track of a Captions effect; 0 for any other effect or when none is chosen.
std::uint64_t CaptionEffectSourceTrack(const Effect& effect);

// How many frames a step-rate effect holds each picture.
std::int64_t StepRateHoldFrames(double framesPerSecond, double rate);
// The start of the held run of frames that contains the time.
std::int64_t StepRateHeldTime(std::int64_t time, std::int64_t ticksPerFrame, std::int64_t holdFrames);
// The hold point a frame-hold effect shows at a clip-local time: the key times of holds split the clip.
std::int64_t FrameHoldHeldTime(std::int64_t time, std::int64_t clipDuration, bool toNext,
                               const vy::Curve& holds);

}  // namespace kvr::project
