#include "editor/project/TransitionPackage.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "editor/project/ParamBuilders.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {
namespace {

using detail::ChoiceParam;
using detail::NumberParam;
using detail::ParamDisplay;
using Params = std::vector<EffectParam>;

constexpr double kPercentStep = 0.4;
constexpr double kAngleStep = 0.5;
constexpr double kTwistStep = 0.6;
constexpr double kChoiceStep = 0.05;
constexpr double kCountStep = 0.05;
constexpr double kDialStep = 0.06;

constexpr TransitionType kPower = TransitionType::ConstantPower;
constexpr TransitionType kGain = TransitionType::ConstantGain;
constexpr std::uint32_t kExtra = TransitionCapability::ExtraInputTimes;

struct Range {
    const wchar_t* name;
    double minimum;
    double maximum;
    double defaultValue;
};

EffectParam Pct(const Range& r) {
    return NumberParam(r.name, r.minimum, r.maximum, r.defaultValue, kPercentStep, ParamDisplay::Percent);
}

EffectParam Deg(const Range& r, double step = kAngleStep) {
    return NumberParam(r.name, r.minimum, r.maximum, r.defaultValue, step, ParamDisplay::Angle);
}

EffectParam Plain(const Range& r, double step) {
    return NumberParam(r.name, r.minimum, r.maximum, r.defaultValue, step, ParamDisplay::Plain);
}

EffectParam Choice(const wchar_t* name, std::vector<std::wstring> options, int defaultIndex) {
    return ChoiceParam(name, std::move(options), defaultIndex, kChoiceStep);
}

Params ShapeBandParams() {
    Params params = {
        Choice(L"Shape", {L"Slide", L"Steps",   L"Blinds", L"Iris",    L"Pop",   L"Corner",   L"Dots",
                          L"Sweep", L"Diamond", L"Arrow",  L"Shutter", L"Doors", L"Pinwheel", L"Clock",
                          L"Fan",   L"Swing",   L"Zigzag", L"Wave",    L"Grid",  L"Brush"},
               0),
        Deg({L"Angle", 0, 360, 0}),
        Plain({L"Count", 2, 24, 8}, kCountStep),
        Pct({L"Stagger", 0, 100, 70}),
        Pct({L"Band", 0, 100, 50}),
        Pct({L"Softness", 0, 100, 2}),
        Choice(L"Palette", {L"Signal", L"Ink", L"Glacier", L"Heat"}, 0),
    };
    // Bit i: the parameter applies while "Shape" stands at option i.
    params[0].extraFlag = true;
    params[1].extraValue = 0xBFEA7;
    params[2].extraValue = 0xF44C6;
    params[3].extraValue = 0xC00C6;
    return params;
}

// The layout the "Kinetic" and "Modern" rows share.
Params MotionParams(double direction, double elasticity, double softness) {
    return {Deg({L"Direction", 0, 360, direction}), Pct({L"Amount", 0, 200, 100}),
            Pct({L"Elasticity", 0, 100, elasticity}), Pct({L"Softness", 0, 100, softness})};
}

// The prefix the "Photographic", "Archive" and "Material Burns" families share, then a member's own.
Params Finish(double softness, double texture, double glow, const Params& own) {
    Params params = {Pct({L"Softness", 0, 100, softness}), Pct({L"Texture", 0, 100, texture}),
                     Pct({L"Glow", 0, 100, glow})};
    params.insert(params.end(), own.begin(), own.end());
    return params;
}

Params Photographic(const Params& own) {
    return Finish(60, 35, 55, own);
}

Params Archive(const Params& own) {
    return Finish(60, 30, 25, own);
}

Params MaterialBurn(const EffectParam& last) {
    return Finish(70, 45, 28,
                  {Pct({L"Embers", 0, 100, 18}), Deg({L"Direction", 0, 360, 0}),
                   Pct({L"Edge Detail", 10, 250, 100}), last});
}

struct Row {
    const char* id;
    const wchar_t* name;
    const wchar_t* category;
    std::int64_t centiseconds;  // preferred duration; 0 = none
    double handover;
    TransitionType pairedAudio;
    std::uint32_t capabilities;
    const wchar_t* description;
    Params (*params)();  // the parameters after "Intensity"
};

// Catalogue order is a contract: panels and drag items hold indexes into it.
const Row kRows[] = {
    // 1
    {"dissolve", L"Dissolve", L"Blend", 0, 0.5, kPower, 0,
     L"A linear or eased blend, with an optional color dip. Optical adds a restrained brightness lift where the shots overlap.",
     []() -> Params {
         return {Choice(L"Curve", {L"Linear", L"Film", L"Optical"}, 0), Pct({L"Dip", 0, 100, 0}),
                Choice(L"Dip Color", {L"Black", L"White"}, 0), Pct({L"Hold", 0, 100, 30})};
     }},
    // 2
    {"wipe", L"Wipe", L"Wipe", 0, 0.5, kPower, 0,
     L"One picture uncovers the other behind a moving edge. Shape chooses a straight edge, a barn door, an iris, or a clock, and the edge can be soft and carry a border.",
     []() -> Params {
         return {Choice(L"Shape", {L"Linear", L"Barn Door", L"Iris", L"Clock"}, 0), Deg({L"Angle", 0, 360, 0}),
                Pct({L"Softness", 0, 100, 4}), Pct({L"Border", 0, 100, 0}),
                Choice(L"Border Color", {L"White", L"Black"}, 0)};
     }},
    // 3
    {"shapeBand", L"Shape Band", L"Wipe", 80, 0.5, kPower, 0,
     L"Flat color shapes lead a geometric reveal. Shape picks the figure, and the bands are the copies stacked ahead of the picture.",
     [] { return ShapeBandParams(); }},
    // 4
    {"chromaBloom", L"Chroma Bloom", L"Warp", 0, 0.5, kPower, 0,
     L"The color channels separate, travel apart, and reconverge on the incoming shot.",
     []() -> Params {
         return {Pct({L"Separation", 0, 100, 35}), Deg({L"Spin", -180, 180, 25}), Pct({L"Softness", 0, 100, 30})};
     }},
    // 5
    {"melt", L"Melt", L"Warp", 0, 0.5, kPower, 0,
     L"The outgoing shot sags and drips away in columns, uncovering the incoming one.",
     []() -> Params {
         return {Pct({L"Drip Length", 0, 200, 55}), Pct({L"Variation", 0, 100, 60}), Pct({L"Smear", 0, 100, 40})};
     }},
    // 6
    {"kaleidoscopeFold", L"Kaleidoscope Fold", L"Warp", 0, 0.5, kPower, 0,
     L"The frame folds into a mirrored mandala at the cut and unfolds onto the incoming shot.",
     []() -> Params {
         return {Plain({L"Segments", 2, 24, 8}, kCountStep), Deg({L"Twist", -360, 360, 45}, kTwistStep),
                Pct({L"Center Bias", 0, 100, 20})};
     }},
    // 7
    {"heatPass", L"Heat Pass", L"Warp", 0, 0.5, kPower, 0,
     L"A wave of heat crosses the frame, bending the outgoing shot and leaving the incoming one behind it.",
     []() -> Params {
         return {Pct({L"Distortion", 0, 100, 45}), Pct({L"Scale", 5, 100, 40}), Deg({L"Direction", -180, 180, 0})};
     }},
    // 8
    {"colorBridge", L"Sampled Color Fade", L"Dissolve", 0, 0.5, kPower, kExtra,
     L"Dips through the color the two shots share rather than through black.",
     []() -> Params {
         return {Pct({L"Hold", 0, 100, 30}), Pct({L"Saturation", 0, 200, 100})};
     }},
    // 9
    {"lumaDissolve", L"Luma Dissolve", L"Dissolve", 0, 0.5, kPower, 0,
     L"Hands the cut over through the outgoing shot's own darks or highlights rather than evenly.",
     []() -> Params {
         return {Choice(L"Order", {L"Darks First", L"Highlights First"}, 0), Pct({L"Edge Softness", 0, 100, 35})};
     }},
    // 10
    {"channelChange", L"Channel Change", L"Analog", 75, 0.45, kGain, 0,
     L"The outgoing shot loses sync, static covers the change, and the incoming one rolls in and locks.",
     []() -> Params {
         return {Pct({L"Snow", 0, 100, 85}), Pct({L"Roll", 0, 100, 60}), Pct({L"Tear", 0, 100, 55}),
                Plain({L"Static Size", 1, 12, 3}, kCountStep), Pct({L"Scanlines", 0, 100, 55}),
                Pct({L"Curvature", 0, 100, 35}), Pct({L"Color Bleed", 0, 100, 35})};
     }},
    // 11
    {"crtCollapse", L"CRT Power Cycle", L"Analog", 80, 0.5, kGain, 0,
     L"The picture collapses to a line and a dot, the phosphor decays, and the next shot opens back out of it.",
     []() -> Params {
         return {Pct({L"Collapse", 0, 100, 90}), Pct({L"Line Bloom", 0, 100, 70}), Pct({L"Afterglow", 0, 100, 55}),
                Pct({L"Phosphor", 0, 100, 25})};
     }},
    // 12
    {"uhfDialSpin", L"UHF Dial Spin", L"Analog", 100, 0.5, kGain, 0,
     L"Stations flash past as the dial turns, each badly tuned, and the last click lands on the next shot.",
     []() -> Params {
         return {Plain({L"Stations", 1, 12, 5}, kDialStep), Pct({L"Ghosting", 0, 100, 60}), Pct({L"Snow", 0, 100, 70}),
                Pct({L"Mistune", 0, 100, 65})};
     }},
    // 13
    {"verticalRoll", L"Vertical Roll", L"Analog", 90, 0.38, kPower, 0,
     L"The picture rolls, the blanking bar carries the swap, and the next shot bounces into sync.",
     []() -> Params {
         return {Pct({L"Roll Speed", 0, 100, 55}), Pct({L"Bar Width", 0, 100, 40}), Pct({L"Bar Noise", 0, 100, 60}),
                Pct({L"Settle", 0, 100, 65})};
     }},
    // 14
    {"signalDropout", L"Signal Dropout", L"Analog", 80, 0.72, kGain, 0,
     L"Colour drains, the picture breaks into holding blocks, snow covers the gap, and the next shot locks in hard.",
     []() -> Params {
         return {Pct({L"Decay", 0, 100, 70}), Pct({L"Blocking", 0, 100, 60}), Pct({L"Snow", 0, 100, 85}),
                Pct({L"Snap", 0, 100, 85})};
     }},
    // 15
    {"degaussSwap", L"Degauss", L"Analog", 70, 0.5, kPower, 0,
     L"The raster wobbles in a decaying ring, the guns pull apart, and the next shot is there when the field collapses.",
     []() -> Params {
         return {Pct({L"Wobble", 0, 100, 65}), Pct({L"Fringe", 0, 100, 70}), Pct({L"Bloom", 0, 100, 55}),
                Pct({L"Rings", 0, 100, 45})};
     }},
    // 16
    {"slideCarousel", L"Slide Change", L"Projection", 110, 0.5, kGain, 0,
     L"The slide lifts out of the gate, the bare lamp shows through, and the next one drops in and settles against its stop.",
     []() -> Params {
         return {Pct({L"Lamp", 0, 100, 75}), Pct({L"Dust", 0, 100, 55}), Pct({L"Bounce", 0, 100, 60}),
                Pct({L"Defocus", 0, 100, 50}), Pct({L"Gate", 0, 100, 65})};
     }},
    // 17
    {"lensRevolver", L"Lens Revolver", L"Optical", 80, 0.5, kPower, 0,
     L"Trial lenses roll through the optical axis. The outgoing shot leaves in one glass, the incoming shot seats in the next, warped and fringed until the click.",
     []() -> Params {
         return {Pct({L"Distortion", 0, 100, 70}), Pct({L"Chromatic Aberration", 0, 100, 55}),
                Plain({L"Clicks", 1, 8, 2}, kDialStep)};
     }},
    // 18
    {"gateFlare", L"Gate Flare", L"Optical", 90, 0.44, kPower, 0,
     L"Light gets past the magazine's trap and floods the frame from one edge. The cut is inside the flood, where the picture is already gone.",
     []() -> Params {
         return {Pct({L"Bloom", 0, 100, 60}), Pct({L"Warmth", 0, 100, 45}), Deg({L"Entry", 0, 360, 155}),
                Pct({L"Weave", 0, 100, 35}), Pct({L"Grain", 0, 100, 50})};
     }},
    // 19
    {"imageCircle", L"Image Circle", L"Optical", 120, 0.5, kPower, 0,
     L"The lens stops covering the frame. Corners fall into a soft fringed dark, the cut happens where nothing is legible, and the circle opens on the next shot.",
     []() -> Params {
         return {Pct({L"Chromatic Aberration", 0, 100, 70}), Pct({L"Distortion", 0, 100, 45}),
                Pct({L"Falloff", 0, 100, 60}), Pct({L"Smear", 0, 100, 55}), Pct({L"Glare", 0, 100, 40})};
     }},
    // 20
    {"filterSlide", L"Filter Slide", L"Optical", 100, 0.5, kPower, 0,
     L"A diffusion filter crosses the lens. Highlights bloom and streak along its ruling while it passes, and the cut is under the thickest part of the glass.",
     []() -> Params {
         return {Deg({L"Angle", 0, 360, 12}), Pct({L"Diffusion", 0, 100, 65}), Pct({L"Streak", 0, 100, 55}),
                Pct({L"Edge", 0, 100, 60}), Pct({L"Bend", 0, 100, 45})};
     }},
    // 21
    {"anamorphicPull", L"Anamorphic Pull", L"Optical", 110, 0.5, kPower, 0,
     L"A scope adapter seats over the cut. The frame squeezes, the sides bow and fringe, a highlight returns as a blue line, and the next shot desqueezes out of it.",
     []() -> Params {
         return {Pct({L"Squeeze", 0, 100, 65}), Pct({L"Streak", 0, 100, 60}), Pct({L"Softness", 0, 100, 50}),
                Pct({L"Fringe", 0, 100, 55})};
     }},
    // 22
    {"catchCut", L"Catch Cut", L"Camera", 70, 0.4, kPower, kExtra,
     L"A tightening camera hands its framing to the incoming shot through a short exposure smear.",
     []() -> Params {
         return {Plain({L"Tighten", 0, 40, 12}, kPercentStep), Plain({L"Smear", 0, 100, 45}, kPercentStep)};
     }},
    // 23
    {"dualCanvas", L"Dual Canvas", L"Camera", 90, 0.55, kPower, 0,
     L"The incoming shot grows as a second framed canvas from the lower right.",
     []() -> Params {
         return {Plain({L"Border", 0, 24, 8}, kPercentStep)};
     }},
    // 24
    {"exposureSlam", L"Exposure Slam", L"Optical", 60, 0.5, kPower, 0,
     L"Exposure rises into a bright handover and falls sharply onto the next shot.",
     []() -> Params {
         return {Plain({L"Exposure", 0, 100, 65}, kPercentStep), Plain({L"Punch", 0, 60, 20}, kPercentStep)};
     }},
    // 25
    {"panelSpread", L"Panel Spread", L"Graphic", 120, 0.65, kGain, 0,
     L"The outgoing shot divides into six guttered still panels; the final panel opens onto the incoming shot.",
     []() -> Params {
         return {Plain({L"Gutter", 2, 36, 18}, kPercentStep), Plain({L"Stagger", 0, 100, 50}, kPercentStep)};
     }},
    // 26
    {"freezeBeat", L"Freeze Beat", L"Camera", 50, 0.7, kPower, kExtra,
     L"A held outgoing frame gives the incoming shot a short, hard entrance.",
     []() -> Params {
         return {Plain({L"Punch", 0, 50, 18}, kPercentStep)};
     }},
    // 27
    {"corridorFold", L"Corridor Fold", L"Space", 100, 0.5, kPower, 0,
     L"The outgoing picture folds into corridor walls around the incoming far doorway.",
     []() -> Params {
         return {Plain({L"Depth", 10, 100, 65}, kPercentStep)};
     }},
    // 28
    {"thresholdShift", L"Threshold Shift", L"Space", 70, 0.5, kPower, 0,
     L"An architectural plane cuts through the frame with a brief fluorescent edge.",
     []() -> Params {
         return {Plain({L"Edge", 2, 50, 20}, kPercentStep)};
     }},
    // 29
    {"bureauStamp", L"Bureau Stamp", L"Graphic", 80, 0.45, kGain, 0,
     L"The incoming picture hits the outgoing shot as a rectangular ink stamp.",
     []() -> Params {
         return {Plain({L"Bleed", 0, 30, 14}, kPercentStep)};
     }},
    // 30
    {"stutterCut", L"Stutter Cut", L"Time", 80, 0.5, kGain, 0,
     L"Local fragments hold and warp before the next shot locks into place.",
     []() -> Params {
         return {Plain({L"Fracture", 0, 100, 55}, kPercentStep), Plain({L"Steps", 4, 30, 16}, kPercentStep)};
     }},
    // 31
    {"rewindBridge", L"Rewind Bridge", L"Time", 100, 0.5, kGain, kExtra,
     L"A few earlier outgoing exposures run backward before the next shot starts forward.",
     []() -> Params {
         return {Plain({L"Ghost", 0, 100, 38}, kPercentStep)};
     }},
    // 32
    {"facetFracture", L"Facet Fracture", L"Optical", 90, 0.5, kPower, 0,
     L"Prismatic facets refract both pictures through a cracked optic.",
     []() -> Params {
         return {Plain({L"Refraction", 0, 100, 60}, kPercentStep), Plain({L"Facets", 3, 16, 8}, kPercentStep)};
     }},
    // 33
    {"lightBurn", L"Light Reveal", L"Optical", 80, 0.5, kPower, 0,
     L"A shaped cone of light burns through to the incoming picture.",
     []() -> Params {
         return {Plain({L"Softness", 2, 50, 18}, kPercentStep), Plain({L"Bloom", 0, 100, 45}, kPercentStep)};
     }},
    // 34
    {"doublePlate", L"Double Plate", L"Optical", 110, 0.55, kPower, 0,
     L"Both shots occupy the frame in red-weighted light until a passage opens.",
     []() -> Params {
         return {Plain({L"Red Mix", 0, 100, 55}, kPercentStep)};
     }},
    // 35
    {"spiralGate", L"Spiral Gate", L"Optical", 100, 0.5, kPower, 0,
     L"A dark liquid spiral carries the outgoing picture into the incoming one.",
     []() -> Params {
         return {Plain({L"Turns", 0, 100, 55}, kPercentStep)};
     }},
    // 36
    {"strandDraw", L"Strand Draw", L"Graphic", 100, 0.5, kGain, 0,
     L"Fine strands stitch the outgoing picture to the incoming frame.",
     []() -> Params {
         return {Plain({L"Light", 0, 100, 55}, kPercentStep)};
     }},
    // 37
    {"chapterSmash", L"Chapter Smash", L"Graphic", 70, 0.5, kGain, 0,
     L"A short black chapter card interrupts the cut, then releases the incoming shot.",
     []() -> Params {
         return {Plain({L"Hold", 0, 70, 35}, kPercentStep)};
     }},
    // 38
    {"safeCircle", L"Safe Circle", L"Optical", 90, 0.5, kPower, 0,
     L"Darkness closes to a point, holds briefly, and opens as a pool of light on the next shot.",
     []() -> Params {
         return {Plain({L"Softness", 2, 60, 20}, kPercentStep)};
     }},
    // 39
    {"fogFront", L"Fog Front", L"Optical", 120, 0.5, kPower, 0,
     L"A drifting density front veils the old shot and clears onto the new one.",
     []() -> Params {
         return {Plain({L"Density", 0, 100, 65}, kPercentStep)};
     }},
    // 40
    {"horrorFlash", L"Horror Flash", L"Time", 40, 0.5, kGain, kExtra,
     L"A held exposure flashes into harsh monochrome before the next shot.",
     []() -> Params {
         return {Plain({L"Flash", 0, 100, 65}, kPercentStep)};
     }},
    // 41
    {"timefall", L"Rain Dissolve", L"Optical", 120, 0.5, kPower, 0,
     L"Fine rain streaks etch the outgoing picture and leave the incoming shot behind.",
     []() -> Params {
         return {Plain({L"Rain", 0, 100, 60}, kPercentStep)};
     }},
    // 42
    {"snapshotHold", L"Snapshot Hold", L"Graphic", 100, 0.6, kGain, kExtra,
     L"The outgoing shot holds as a graded snapshot within a thin frame, then releases.",
     []() -> Params {
         return {Plain({L"Frame", 0, 100, 35}, kPercentStep)};
     }},
    // 43
    {"concreteIris", L"Concrete Iris", L"Space", 100, 0.5, kPower, 0,
     L"Four concrete planes close over the cut and retract from the next picture.",
     []() -> Params {
         return {Plain({L"Texture", 0, 100, 40}, kPercentStep)};
     }},
    // 44
    {"timeSkip", L"Time Skip", L"Time", 120, 0.5, kGain, kExtra,
     L"Discrete outgoing exposures step forward into a short montage handover.",
     []() -> Params {
         return {Plain({L"Steps", 3, 12, 6}, kPercentStep)};
     }},
    // 45
    {"springPush", L"Spring Push", L"Kinetic", 70, 0.5, kPower, 0,
     L"Both shots travel in one direction and dissolve into a small elastic landing.",
     [] { return MotionParams(0, 65, 55); }},
    // 46
    {"glideSweep", L"Glide Sweep", L"Kinetic", 85, 0.5, kPower, 0,
     L"A broad feathered sweep carries the next shot into place with a quiet scale drift.",
     [] { return MotionParams(0, 35, 75); }},
    // 47
    {"scaleRelay", L"Scale Relay", L"Kinetic", 70, 0.5, kPower, 0,
     L"The outgoing shot pushes closer as a wider incoming shot catches up and settles.",
     [] { return MotionParams(0, 55, 65); }},
    // 48
    {"scaleRetreat", L"Scale Retreat", L"Kinetic", 85, 0.5, kPower, 0,
     L"The outgoing shot eases back while the next shot opens from a tighter crop.",
     [] { return MotionParams(180, 55, 70); }},
    // 49
    {"elasticArc", L"Elastic Arc", L"Kinetic", 85, 0.5, kPower, 0,
     L"A curved directional glide carries a restrained roll through the dissolve.",
     [] { return MotionParams(315, 55, 65); }},
    // 50
    {"tiltDissolve", L"Tilt Dissolve", L"Kinetic", 80, 0.5, kPower, 0,
     L"The two shots lean past one another and return level through a soft overlap.",
     [] { return MotionParams(0, 45, 75); }},
    // 51
    {"stretchFlow", L"Stretch Flow", L"Kinetic", 70, 0.5, kPower, 0,
     L"The image stretches along the direction of travel, then relaxes into the next shot.",
     [] { return MotionParams(0, 60, 65); }},
    // 52
    {"squeezeRelease", L"Squeeze Release", L"Kinetic", 75, 0.5, kPower, 0,
     L"The outgoing image compresses along one axis as the incoming image springs open.",
     [] { return MotionParams(90, 70, 60); }},
    // 53
    {"rippleDrift", L"Ripple Drift", L"Kinetic", 90, 0.5, kPower, 0,
     L"One broad wave bends the traveling picture and dissipates during the handover.",
     [] { return MotionParams(0, 50, 80); }},
    // 54
    {"lensDrift", L"Lens Drift", L"Kinetic", 90, 0.5, kPower, 0,
     L"A gentle lens bend and off-center scale drift carry a smooth directional dissolve.",
     [] { return MotionParams(45, 35, 85); }},
    // 55
    {"cornerLift", L"Corner Lift", L"Kinetic", 80, 0.5, kPower, 0,
     L"A corner-led scale and tilt lifts the outgoing shot into an elastic incoming landing.",
     [] { return MotionParams(45, 60, 60); }},
    // 56
    {"ribbonFlow", L"Ribbon Flow", L"Kinetic", 85, 0.5, kPower, 0,
     L"Broad bands bend and hand over in a smooth directional cascade.",
     [] { return MotionParams(90, 45, 70); }},
    // 57
    {"focusPull", L"Focus Pull", L"Modern", 80, 0.5, kPower, 0,
     L"A short change of focus carries a gentle camera breath into the next shot.",
     [] { return MotionParams(25, 45, 70); }},
    // 58
    {"veilSweep", L"Veil Sweep", L"Modern", 85, 0.5, kPower, 0,
     L"A soft curved foreground veil passes over the cut and uncovers the next shot.",
     [] { return MotionParams(0, 40, 65); }},
    // 59
    {"contourFlow", L"Contour Flow", L"Modern", 95, 0.5, kPower, 0,
     L"A broad organic contour pours across the frame with a quiet elastic drift.",
     [] { return MotionParams(315, 35, 55); }},
    // 60
    {"frameBloom", L"Frame Bloom", L"Modern", 95, 0.5, kPower, 0,
     L"A rounded window opens into the next shot and expands smoothly to fill the frame.",
     [] { return MotionParams(45, 45, 50); }},
    // 61
    {"prismSweep", L"Prism Sweep", L"Modern", 80, 0.5, kPower, 0,
     L"A narrow band of glass refracts the picture as it reveals the next shot.",
     [] { return MotionParams(0, 35, 55); }},
    // 62
    {"sliceCascade", L"Slice Cascade", L"Modern", 90, 0.5, kPower, 0,
     L"Five aligned picture slices hand over in a measured directional cascade.",
     [] { return MotionParams(90, 50, 45); }},
    // 63
    {"glassSlide", L"Glass Slide", L"Photographic", 120, 0.5, kPower, 0,
     L"Rounded photographic plates slide across a defocused image with restrained glass reflections.",
     [] { return Photographic({Pct({L"Travel", 0, 200, 100}), Pct({L"Roundness", 0, 200, 100}), Pct({L"Refraction", 0, 200, 100})}); }},
    // 64
    {"glassDissolve", L"Glass Overlap", L"Photographic", 120, 0.5, kPower, 0,
     L"Two rounded glass plates overlap through soft focus and a moving reflection.",
     [] { return Photographic({Pct({L"Travel", 0, 200, 100}), Pct({L"Roundness", 0, 200, 100}), Pct({L"Refraction", 0, 200, 100})}); }},
    // 65
    {"silverBurn", L"Silver Burn", L"Photographic", 120, 0.5, kPower, 0,
     L"The picture turns monochrome as an irregular warm emulsion burn reveals the next scene.",
     [] { return Photographic({Deg({L"Direction", 0, 360, 0}), Pct({L"Burn Width", 10, 250, 100}), Pct({L"Desaturation", 0, 100, 100})}); }},
    // 66
    {"raySweep", L"Ray Sweep", L"Photographic", 120, 0.5, kPower, 0,
     L"A moving fan of warm light rays carries the cut across the picture.",
     [] { return Photographic({Pct({L"Ray Spread", 25, 250, 100}), Pct({L"Ray Length", 10, 300, 100}), Deg({L"Ray Angle", -180, 180, 0})}); }},
    // 67
    {"dvSplice", L"DV Splice", L"Archive", 65, 0.5, kPower, 0,
     L"A brief digital tape splice exchanges offset field blocks with restrained chroma loss.",
     [] { return Archive({Pct({L"Block Size", 10, 200, 100}), Pct({L"Chroma Loss", 0, 200, 100}), Pct({L"Block Offset", 0, 200, 100})}); }},
    // 68
    {"tapeHandoff", L"Tape Handoff", L"Archive", 110, 0.5, kPower, 0,
     L"A soft tracking band carries one tape image into the next.",
     [] { return Archive({Pct({L"Tracking Width", 10, 200, 100}), Pct({L"Tape Slip", 0, 200, 100}), Pct({L"Color Bleed", 0, 200, 100})}); }},
    // 69
    {"phosphorVeil", L"Phosphor Veil", L"Archive", 110, 0.5, kPower, 0,
     L"A fine phosphor raster dissolves through a soft traveling beam.",
     [] { return Archive({Pct({L"Scanlines", 0, 200, 100}), Pct({L"Beam Width", 10, 200, 100}), Pct({L"Phosphor Bloom", 0, 200, 100})}); }},
    // 70
    {"archiveGate", L"Archive Gate", L"Archive", 110, 0.5, kPower, 0,
     L"A muted monochrome print passes through a warm, grainy gate exposure.",
     [] { return Archive({Pct({L"Gate Weave", 0, 200, 100}), Pct({L"Desaturation", 0, 100, 100}), Pct({L"Dust", 0, 200, 100})}); }},
    // 71
    {"projectorAdvance", L"Projector Advance", L"Archive", 100, 0.5, kPower, 0,
     L"A film gate advances through a soft shutter shadow, with fine dust, weave, and warm edge light.",
     [] { return Finish(65, 25, 20, {Pct({L"Film Advance", 0, 250, 100}), Pct({L"Shutter", 0, 200, 100}), Pct({L"Gate Weave", 0, 200, 100})}); }},
    // 72
    {"paperBurn", L"Paper Burn", L"Material Burns", 140, 0.5, kPower, 0,
     L"An irregular paper edge chars away with a faint amber glow and soft drifting embers.",
     [] { return MaterialBurn(Pct({L"Charring", 0, 200, 100})); }},
    // 73
    {"filmBurn", L"Film Burn", L"Material Burns", 140, 0.5, kPower, 0,
     L"A film emulsion edge opens through muted warm exposure bloom and sparse embers.",
     [] { return MaterialBurn(Pct({L"Desaturation", 0, 100, 100})); }},
    // 74
    {"plasticBurn", L"Plastic Burn", L"Material Burns", 140, 0.5, kPower, 0,
     L"A translucent plastic edge softens and refracts before melting into the next picture.",
     [] { return MaterialBurn(Pct({L"Refraction", 0, 200, 100})); }},
};

std::vector<TransitionPackage> BuildCatalog() {
    std::vector<TransitionPackage> catalog;
    catalog.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        TransitionPackage package;
        package.id = row.id;
        package.name = row.name;
        package.category = row.category;
        package.description = row.description;
        package.capabilities = row.capabilities;
        package.preferredDuration = row.centiseconds * vy::kTicksPerSecond / 100;
        package.handover = row.handover;
        package.pairedAudioTransition = row.pairedAudio;
        package.params = {Pct({L"Intensity", 0, 200, 100})};
        for (EffectParam& param : row.params()) package.params.push_back(std::move(param));
        catalog.push_back(std::move(package));
    }
    return catalog;
}

}  // namespace

const std::vector<TransitionPackage>& SmartTransitionCatalog() {
    static const std::vector<TransitionPackage> catalog = BuildCatalog();
    return catalog;
}

}  // namespace kvr::project
