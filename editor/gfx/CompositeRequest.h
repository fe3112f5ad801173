#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vy::color {
struct CubeLut;
}

namespace kvr::gfx {

// Encodings; any other value reads as sRGB.
enum class CompositeTransfer : uint32_t { Srgb = 0, Gamma24 = 1, Gamma22 = 2, Linear = 3, Pq = 4, Hlg = 5 };
// Primaries; any other value reads as Rec. 709, the working primaries.
enum class CompositePrimaries : uint32_t { Rec709 = 0, Rec601 = 1, Rec2020 = 2, DciP3 = 3 };
enum class CompositeBlendSpace : uint32_t { Linear = 0, Gamma = 1 };
// 0 none, 1 and 2 wipes, 3 to 42 creative reveals, 43 to 49 box, sphere, card and kinetic projections.
enum class CompositeRevealMode : uint32_t { None = 0 };

inline constexpr int kCompositeEffectMixSlot = 94;
inline constexpr int kCompositeEffectSlots = 128;
inline constexpr int kMaxCompositeEffects = 512;
inline constexpr int kMaxCompositeParticles = 4000;
inline constexpr int kMaxGradientStops = 16;

// Composite effect kinds that the compositor treats specially.
enum CompositeEffectKind : uint32_t {
    kTransformKind = 0,
    kGaussianBlurKind = 1,
    kLumaKeyKind = 4,
    kChromaKeyKind = 5,
    kDropShadowKind = 6,
    kSharpenKind = 7,
    kLookKind = 8,
    kCreativeWarpKind = 9,
    kOverlayKind = 10,
    kTapeKind = 11,
    kStampKind = 12,
    kGeneratedPlateKind = 13,
    kBackdropKind = 14,
    kParticleSystemKind = 15,
    kLensKind = 16,
    kFirstPostEffectKind = 17,
    kLastPostEffectKind = 46,
    kApertureKind = 47,
    kAnalogTvKind = 48,
    kFilmEmulationKind = 49,
    kReceiverKind = 50,
    kChromaticZoomKind = 51,
    kPictureTubeKind = 52,
    kSwirlBokehKind = 53,
    kToneMappingKind = 101,
    kSdrConformKind = 102,
};

// A GPU texture (a vy::gpu::vk::Texture*) and the object that keeps its storage alive; both may be null.
struct CompositeTextureRef {
    void* texture = nullptr;
    std::shared_ptr<void> owner;
};

struct CompositeGradient {
    struct ColorStop {
        float offset = 0;
        std::array<float, 3> color = {0, 0, 0};
        float midpoint = 50;
        int32_t interpolation = 0;
    };
    struct OpacityStop {
        float offset = 0;
        float alpha = 1;
        float midpoint = 50;
        int32_t interpolation = 0;
    };
    int32_t shape = 0;
    int32_t repeat = 0;
    int32_t interpolationSpace = 2;
    bool reverse = false;
    bool dither = true;
    float angle = 0;
    float centerX = 50;
    float centerY = 50;
    float scale = 100;
    float aspect = 100;
    int32_t colorStopCount = 0;
    int32_t opacityStopCount = 0;
    std::array<ColorStop, kMaxGradientStops> colorStops{};
    std::array<OpacityStop, kMaxGradientStops> opacityStops{};
};

// A particle system (kind 15).
struct CompositeParticles {
    int32_t particleCount = 0;
    int32_t loopMode = 0;      // 0 continuous, 1 one burst, 2 burst loop
    int32_t emitterShape = 0;  // 0 point, 1 line, 2 rectangle, 3 ellipse, 4 ring
    int32_t spriteShape = 0;   // 0 soft dot, 1 dot, 2 ring, 3 square, 4 star, 5 streak
    int32_t particleBlendMode = 0;
    float time = 0;
    float life = 0;
    float lifeVariance = 0;
    float seed = 0;
    std::array<float, 4> emitterRect = {0, 0, 0, 0};  // x, y, width, height in percent of the frame
    float emitterAngle = 0;
    float launchDirection = 0;
    std::array<float, 4> launch = {};
    std::array<float, 4> forces0 = {};
    std::array<float, 4> forces1 = {};
    std::array<float, 4> appearance0 = {};
    std::array<float, 4> appearance1 = {};
    std::array<float, 4> appearance2 = {};
    float fadeIn = 0;
    float fadeOut = 0;
    float hueVariance = 0;
    std::array<std::array<float, 4>, 16> colorRamp{};
};

struct CompositeEffect {
    uint32_t kind = 0;
    std::array<float, kCompositeEffectSlots> parameters{};
    CompositeGradient gradient;
    CompositeParticles particles;
};

struct CompositeLayer {
    static constexpr int kMaxTemporalSamples = 16;
    static constexpr int kMaxGeneratedPlates = 4;
    using TemporalSample = CompositeTextureRef;
    using GeneratedPlate = CompositeTextureRef;

    CompositeTextureRef alphaMask;
    std::string error;
    CompositeTextureRef source;
    CompositeTextureRef frameBlend;
    float frameBlendWeight = 0;
    std::array<TemporalSample, kMaxTemporalSamples> temporalSamples{};
    uint32_t temporalSampleCount = 0;
    float temporalMix = 1;
    float temporalGlow = 0;
    // Carried for the planners; the compositor copies it and never reads it.
    uint32_t plannerTag = 0;
    CompositeTextureRef stamp;
    uint64_t plannerStampKey = 0;
    std::array<GeneratedPlate, kMaxGeneratedPlates> generatedPlates{};
    int32_t generatedPlateCount = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    CompositeTransfer sourceTransfer = CompositeTransfer::Srgb;
    CompositePrimaries sourcePrimaries = CompositePrimaries::Rec709;
    bool solid = false;
    bool adjustment = false;
    std::array<float, 4> solidColor = {0, 0, 0, 1};
    bool sourcePremultiplied = false;
    bool ignoreSourceAlpha = false;
    uint32_t sourceFieldOrder = 0;  // 0 progressive, 1 top field first, 2 bottom field first
    uint32_t sampling = 0;          // 0 automatic, 1 high quality, 2 nearest
    std::array<float, 3> backgroundColor = {0, 0, 0};
    float backgroundAlpha = 0;
    std::vector<CompositeEffect> effects;
    std::array<float, 2> position = {0, 0};
    std::array<float, 2> anchor = {0, 0};
    std::array<float, 2> scale = {1, 1};
    float rotation = 0;
    std::array<float, 4> crop = {0, 0, 0, 0};
    bool uvEnabled = false;
    std::array<float, 4> uvOffsetTile = {0, 0, 1, 1};
    float uvRotation = 0;
    uint32_t uvWrap = 0;
    bool borderEnabled = false;
    bool borderInset = false;
    bool borderShadowInside = false;
    float borderThickness = 0;
    float borderRadius = 0;
    float borderFeather = 1;
    float borderOffset = 0;
    float borderOpacity = 1;
    std::array<float, 3> borderColor = {1, 1, 1};
    float borderShadowDistance = 0;
    float borderShadowAngle = 135;
    float borderShadowBlur = 0;
    float borderShadowSpread = 0;
    float borderShadowOpacity = 0;
    float opacity = 1;
    uint32_t blendMode = 0;
    CompositeRevealMode revealMode = CompositeRevealMode::None;
    float revealProgress = 1;
    int32_t revealVariant = 0;
    float revealAmount = 0;
    float revealDirection = 0;
    float revealMotionBlur = 0;
};

struct CompositeRequest {
    int32_t width = 0;
    int32_t height = 0;
    bool transparentBackground = false;
    float ditherSeed = 0;
    CompositeTransfer outputTransfer = CompositeTransfer::Srgb;
    CompositePrimaries outputPrimaries = CompositePrimaries::Rec709;
    CompositeBlendSpace blendSpace = CompositeBlendSpace::Linear;
    bool highQualityResampling = false;
    int32_t toneMappingMethod = 0;
    float toneMappingExposure = 0;
    float toneMappingHighlightSaturation = 0;
    float toneMappingKnee = 0;
    bool toneMappingEnabled = false;
    CompositeEffect outputLook{kLookKind, {}, {}, {}};
    bool outputLookEnabled = false;
    std::shared_ptr<const vy::color::CubeLut> outputLut;
    float sdrConformBrightness = 0;
    float sdrConformContrast = 0;
    float sdrConformSoftKnee = 0;
    bool sdrConformEnabled = false;
    uint64_t outputEffectBoundary = 0;
    int32_t outputBitDepth = 8;
    std::vector<CompositeLayer> layers;
};

// A finished picture: while any copy of lifetime lives, its output slot is not reused.
struct CompositeSurface {
    void* texture = nullptr;
    std::shared_ptr<void> lifetime;
    int32_t width = 0;
    int32_t height = 0;
};

// The held-backdrop plate cache: hits and misses so far, bytes and number of the entries holding a plate.
struct BackdropCacheTelemetryRecord {
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t bytes = 0;
    uint64_t entries = 0;
};

// 8 below 10, 10 from 10 to 15, 16 from 16 up.
int NormalizeOutputBitDepth(int32_t depth);

}  // namespace kvr::gfx
