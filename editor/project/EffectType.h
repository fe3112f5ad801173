#pragma once

#include <cstdint>
#include <string_view>

namespace kvr::project {

// Every effect kind. Stored by key, never by number; the numbers are fixed because payloads, plans and
// renderers index by them.
enum class EffectType : std::uint32_t {
    Transform = 0,
    GaussianBlur = 1,
    BrightnessContrast = 2,
    ColorBalance = 3,
    LumaKey = 4,
    ChromaKey = 5,
    DropShadow = 6,
    Sharpen = 7,
    Stabilize = 8,
    SlowShutter = 9,
    StepRate = 10,
    FrameHold = 11,
    Timecode = 12,
    Vhs = 13,
    OldFilm = 14,
    FilmBurn = 15,
    NightScope = 16,
    ToyCamera = 17,
    Look = 18,
    CelShade = 19,
    InkBleed = 20,
    PaintDrip = 21,
    CrtScanlines = 22,
    PixelGrid = 23,
    SignalTear = 24,
    NeonEdge = 25,
    PlasmaBloom = 26,
    PrismSpin = 27,
    ThermalScan = 28,
    HeatShimmer = 29,
    XRayPulse = 30,
    FilmGrain = 31,
    Dither = 32,
    Halftone = 33,
    Bokeh = 34,
    DustAndScratches = 35,
    LightLeak = 36,
    GradientWash = 37,
    SoftNoise = 38,
    ParticleSystem = 39,
    MusicVisualization = 40,
    Border = 41,
    Gain = 42,
    HighPass = 43,
    LowPass = 44,
    Compressor = 45,
    BackdropDrift = 46,
    BackdropWarp = 47,
    BackdropLiquid = 48,
    BackdropAurora = 49,
    BackdropCaustics = 50,
    BackdropNebula = 51,
    BackdropSmoke = 52,
    BackdropRipples = 53,
    BackdropGridHorizon = 54,
    BackdropStarfield = 55,
    BackdropTunnel = 56,
    BackdropBars = 57,
    BackdropRotozoom = 58,
    BackdropTwister = 59,
    BackdropTruchet = 60,
    BackdropHalftoneWave = 61,
    BackdropMetaballs = 62,
    BackdropEscape = 63,
    BackdropKaleidoscope = 64,
    BackdropVoronoi = 65,
    BackdropFlow = 66,
    BackdropVolume = 67,
    BackdropCorridor = 68,
    BackdropRefract = 69,
    Cutout = 70,
    Denoise = 71,
    BackdropFieldRecorder = 72,
    BackdropLongRangeScope = 73,
    BackdropWatchtower = 74,
    BackdropNeonCircuit = 75,
    BackdropInkNotes = 76,
    BackdropGildedGarden = 77,
    Follow = 78,
    LensAnamorphic = 79,
    LensSwirl = 80,
    LensMist = 81,
    LensOldGlass = 82,
    LensTiltShift = 83,
    PaperTexture = 84,
    ShadowPattern = 85,
    BackdropLightwell = 86,
    BackdropBulletinLayers = 87,
    BackdropElasticBlocks = 88,
    BackdropPaperHills = 89,
    BackdropOffsetPrint = 90,
    BackdropSignalLedger = 91,
    BackdropMorningLinen = 92,
    Bloom = 93,
    Posterize = 94,
    Vignette = 95,
    ChromaticAberration = 96,
    LensDistortion = 97,
    DirectionalBlur = 98,
    RadialBlur = 99,
    ZoomBlur = 100,
    Pixelate = 101,
    EdgeDetect = 102,
    Emboss = 103,
    ToneMap = 104,
    LensFlare = 105,
    LightShafts = 106,
    LensDirt = 107,
    BleachBypass = 108,
    Duotone = 109,
    ColorThreshold = 110,
    ColorInvert = 111,
    Solarize = 112,
    ChannelSplit = 113,
    HeatDistortion = 114,
    ScreenShake = 115,
    DigitalGlitch = 116,
    Kaleidoscope = 117,
    EdgeSmoothing = 118,
    Deband = 119,
    Letterbox = 120,
    CrossProcess = 121,
    ColorIsolation = 122,
    Aperture = 123,
    AnalogTv = 124,
    Captions = 125,
    BackdropPastelTerraces = 126,
    BackdropCloudCushions = 127,
    BackdropCandyMelt = 128,
    BackdropComicSwell = 129,
    BackdropMidnightFacets = 130,
    BackdropNocturneRings = 131,
    BackdropVelvetHearts = 132,
    BackdropPorcelainHearts = 133,
    BackdropMidnightHearts = 134,
    BackdropRosewater = 135,
    BackdropScarletPaper = 136,
    BackdropLoveLetters = 137,
    BackdropInkHearts = 138,
    BackdropBlushStickers = 139,
    BackdropChromaticOrchard = 140,
    BackdropWatchingGarden = 141,
    BackdropMeltedCheckers = 142,
    BackdropLunarInk = 143,
    BackdropMarshmallowParade = 144,
    BackdropSleepyPlanets = 145,
    BackdropJellybeanJumble = 146,
    BackdropWobblyWindows = 147,
    BackdropNoodleDance = 148,
    BackdropBubbleTea = 149,
    BackdropMushroomVillage = 150,
    BackdropSockHop = 151,
    BackdropGummyGears = 152,
    BackdropGooglyPebbles = 153,
    BackdropCozyQuilt = 154,
    BackdropToastyTiles = 155,
    BackdropSquiggleSafari = 156,
    BackdropDaisyDisco = 157,
    BackdropPuddingPeaks = 158,
    BackdropPaperKites = 159,
    BackdropSweaterWeather = 160,
    BackdropRubberRainbows = 161,
    BackdropLavaLounge = 162,
    BackdropMoonlitMobiles = 163,
    BackdropPixelPlasma = 164,
    BackdropCopperCascade = 165,
    BackdropBitplaneTunnel = 166,
    BackdropDisketteRotozoom = 167,
    BackdropRasterRibbons = 168,
    BackdropDotMatrixFlight = 169,
    BackdropInterlaceRings = 170,
    BackdropCheckerOdyssey = 171,
    AnalogFinish = 172,
    Receiver = 173,
    ChromaticZoom = 174,
    PictureTube = 175,
    SwirlBokeh = 176,
};

inline constexpr std::uint32_t kEffectTypeCount = 177;

enum class EffectDomain : std::uint32_t { Video = 0, Audio = 1 };

// The blocks of a clip's effect stack, in stack order.
enum class EffectProgramUnit : std::uint32_t {
    FrameSelection = 0,
    TemporalBlend = 1,
    VideoPixels = 2,
    Placement = 3,
    Audio = 4,
};

// "frame_selection", ..., "audio"; a value outside the enumeration gives "video_pixels".
std::string_view EffectProgramUnitKey(EffectProgramUnit unit);

// The persisted key, static text; a number outside 1 to 176 gives "transform".
const char* EffectTypeKey(EffectType type);
// "filmEmulation", then the current keys, then the retired creative keys, compared exactly; false leaves
// *type untouched, as does a null type.
bool EffectTypeFromKey(std::string_view key, EffectType* type);

// "Effect" for a number outside the table.
std::wstring_view EffectName(EffectType type);
// The effect browser's heading; empty for a number outside the table.
std::wstring_view EffectCategory(EffectType type);
bool IsCategoryCollapsedByDefault(std::wstring_view category);
// Empty for every type without a hint.
std::wstring_view EffectUsageHint(EffectType type);

EffectDomain DomainOf(EffectType type);
// Numbers outside the table count as picture effects.
EffectProgramUnit ProgramUnitOf(EffectType type);

// Family tests; each index is -1 outside its family.
bool IsTapeEffect(EffectType type);
int TapeEffectIndex(EffectType type);
bool IsCreativeEffect(EffectType type);
int CreativeEffectIndex(EffectType type);
bool IsOverlayEffect(EffectType type);
int OverlayEffectIndex(EffectType type);
bool IsLensEffect(EffectType type);
int LensEffectIndex(EffectType type);
bool IsBackdropEffect(EffectType type);
int BackdropEffectIndex(EffectType type);
// The backdrops drawn over the picture rather than instead of it.
bool IsBackdropOverlay(EffectType type);
bool IsPostFxEffect(EffectType type);
int PostFxEffectIndex(EffectType type);

// The types that carry a "Mix" blending their result with their input.
bool EffectHasMix(EffectType type);
// The keyers, which can show their matte instead of the picture.
bool EffectHonorsPreviewView(EffectType type);

}  // namespace kvr::project
