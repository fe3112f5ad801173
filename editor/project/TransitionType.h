#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kvr::project {

// Stored by key, never by number.
enum class TransitionType : std::uint32_t {
    CrossDissolve = 0,
    DipToBlack = 1,
    DipToWhite = 2,
    FilmDissolve = 3,
    WipeLeft = 4,
    WipeRight = 5,
    BoxTurn = 6,
    SphereReveal = 7,
    CardFlip = 8,
    KineticZoomIn = 9,
    KineticZoomOut = 10,
    KineticPush = 11,
    KineticSlide = 12,
    KineticWhipPan = 13,
    KineticGlide = 14,
    CartoonPunch = 15,
    AnvilDrop = 16,
    PaintBucketSpill = 17,
    ComicPanelFlip = 18,
    PageRipPortal = 19,
    SlimeWipe = 20,
    FireballPass = 21,
    BurningFilm = 22,
    EmberDisassembly = 23,
    PhoenixBurst = 24,
    PixelBossDefeat = 25,
    LevelComplete = 26,
    WarpPipeDrop = 27,
    InventorySwap = 28,
    RespawnFlash = 29,
    LoadingCorruption = 30,
    GlitchGuillotine = 31,
    SignalHijack = 32,
    CompressionCollapse = 33,
    ScanLineSwap = 34,
    DemosceneTunnel = 35,
    PlasmaDissolve = 36,
    CheckerboardVortex = 37,
    FractalZoom = 38,
    MetaballMerge = 39,
    KaleidoscopeSnap = 40,
    BlackHoleCut = 41,
    GravityFlip = 42,
    GlassMonster = 43,
    ConfettiCannon = 44,
    RubberSheetSlingshot = 45,
    TvChannelSlam = 46,
    StickerPeel = 47,
    CardboardStageChange = 48,
    PortalTeeth = 49,
    EyeballIris = 50,
    DiscoBallWipe = 51,
    WaveformWipeout = 52,
    BeatSmashedCut = 53,
    WrongTransition = 54,
    ConstantPower = 55,  // audio crossfade
    ConstantGain = 56,   // audio crossfade
    SmartTransition = 57,
};

inline constexpr std::uint32_t kTransitionTypeCount = 58;

// The key a type is stored under, static text; values outside the enumeration give "crossDissolve".
const char* TransitionTypeKey(TransitionType type);
// Exact comparison; false leaves *type untouched, as does a null type.
bool TransitionTypeFromKey(std::string_view key, TransitionType* type);
// Values outside the enumeration read "Transition" and "Dissolve".
const wchar_t* TransitionName(TransitionType type);
const wchar_t* TransitionCategory(TransitionType type);

bool IsCreativeTransition(TransitionType type);
int CreativeTransitionIndex(TransitionType type);  // -1 when not creative
bool IsKineticTransition(TransitionType type);
int KineticTransitionIndex(TransitionType type);  // -1 when not kinetic
bool IsAudioCrossfade(TransitionType type);

// The types a user may add, in ascending order; the smart transition is offered by package instead.
const std::vector<TransitionType>& TransitionCatalog();

}  // namespace kvr::project
