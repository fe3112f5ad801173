#include "editor/project/TransitionType.h"

#include <array>

namespace kvr::project {
namespace {

struct TypeText {
    const char* token;
    const wchar_t* name;
};

constexpr std::array<TypeText, kTransitionTypeCount> kTypes = {{
    {"crossDissolve", L"Dissolve"},
    {"dipToBlack", L"Fade to Black"},
    {"dipToWhite", L"Fade to White"},
    {"filmDissolve", L"Optical Dissolve"},
    {"wipeLeft", L"Wipe Left"},
    {"wipeRight", L"Wipe Right"},
    {"boxTurn", L"Box Turn"},
    {"sphereReveal", L"Sphere Reveal"},
    {"cardFlip", L"Card Flip"},
    {"kineticZoomIn", L"Dolly In"},
    {"kineticZoomOut", L"Dolly Out"},
    {"kineticPush", L"Push"},
    {"kineticSlide", L"Slide Over"},
    {"kineticWhipPan", L"Whip Pan"},
    {"kineticGlide", L"Glide"},
    {"cartoonPunch", L"Cartoon Punch"},
    {"anvilDrop", L"Anvil Drop"},
    {"paintBucketSpill", L"Paint Bucket Spill"},
    {"comicPanelFlip", L"Comic Panel Flip"},
    {"pageRipPortal", L"Page Rip Portal"},
    {"slimeWipe", L"Slime Wipe"},
    {"fireballPass", L"Fireball Pass"},
    {"burningFilm", L"Burning Film"},
    {"emberDisassembly", L"Ember Disassembly"},
    {"phoenixBurst", L"Phoenix Burst"},
    {"pixelBossDefeat", L"Pixel Boss Defeat"},
    {"levelComplete", L"Level Complete"},
    {"warpPipeDrop", L"Pipe Drop"},
    {"inventorySwap", L"Inventory Swap"},
    {"respawnFlash", L"Respawn Flash"},
    {"loadingCorruption", L"Loading Corruption"},
    {"glitchGuillotine", L"Glitch Guillotine"},
    {"signalHijack", L"Signal Hijack"},
    {"compressionCollapse", L"Compression Collapse"},
    {"scanLineSwap", L"Scan-Line Swap"},
    {"demosceneTunnel", L"Demoscene Tunnel"},
    {"plasmaDissolve", L"Plasma Dissolve"},
    {"checkerboardVortex", L"Checkerboard Vortex"},
    {"fractalZoom", L"Fractal Zoom"},
    {"metaballMerge", L"Metaball Merge"},
    {"kaleidoscopeSnap", L"Kaleidoscope Snap"},
    {"blackHoleCut", L"Black Hole Cut"},
    {"gravityFlip", L"Gravity Flip"},
    {"glassMonster", L"Glass Monster"},
    {"confettiCannon", L"Confetti Cannon"},
    {"rubberSheetSlingshot", L"Rubber Sheet Slingshot"},
    {"tvChannelSlam", L"TV Channel Slam"},
    {"stickerPeel", L"Sticker Peel"},
    {"cardboardStageChange", L"Cardboard Stage Change"},
    {"portalTeeth", L"Portal Teeth"},
    {"eyeballIris", L"Eyeball Iris"},
    {"discoBallWipe", L"Disco Ball Wipe"},
    {"waveformWipeout", L"Waveform Wipeout"},
    {"beatSmashedCut", L"Beat-Smashed Cut"},
    {"wrongTransition", L"Wrong Transition"},
    {"constantPower", L"Equal Power"},
    {"constantGain", L"Linear Fade"},
    {"smartTransition", L"Smart Transition"},
}};

constexpr std::uint32_t kFirstKinetic = 9;
constexpr std::uint32_t kLastKinetic = 14;
constexpr std::uint32_t kFirstCreative = 15;
constexpr std::uint32_t kLastCreative = 54;

std::uint32_t Value(TransitionType type) {
    return static_cast<std::uint32_t>(type);
}

}  // namespace

const char* TransitionTypeKey(TransitionType type) {
    return Value(type) < kTypes.size() ? kTypes[Value(type)].token : kTypes[0].token;
}

bool TransitionTypeFromKey(std::string_view key, TransitionType* type) {
    if (!type) return false;
    for (std::uint32_t value = 0; value < kTypes.size(); ++value) {
        if (key == kTypes[value].token) {
            *type = static_cast<TransitionType>(value);
            return true;
        }
    }
    return false;
}

const wchar_t* TransitionName(TransitionType type) {
    return Value(type) < kTypes.size() ? kTypes[Value(type)].name : L"Transition";
}

const wchar_t* TransitionCategory(TransitionType type) {
    const std::uint32_t value = Value(type);
    if (value == 4 || value == 5) return L"Wipe";
    if (value >= 6 && value <= 8) return L"3D";
    if (IsKineticTransition(type)) return L"Kinetic";
    if (IsCreativeTransition(type)) return L"Stylize";
    if (IsAudioCrossfade(type)) return L"Crossfade";
    if (type == TransitionType::SmartTransition) return L"Smart";
    return L"Dissolve";
}

bool IsCreativeTransition(TransitionType type) {
    return Value(type) >= kFirstCreative && Value(type) <= kLastCreative;
}

int CreativeTransitionIndex(TransitionType type) {
    return IsCreativeTransition(type) ? static_cast<int>(Value(type) - kFirstCreative) : -1;
}

bool IsKineticTransition(TransitionType type) {
    return Value(type) >= kFirstKinetic && Value(type) <= kLastKinetic;
}

int KineticTransitionIndex(TransitionType type) {
    return IsKineticTransition(type) ? static_cast<int>(Value(type) - kFirstKinetic) : -1;
}

bool IsAudioCrossfade(TransitionType type) {
    return type == TransitionType::ConstantPower || type == TransitionType::ConstantGain;
}

const std::vector<TransitionType>& TransitionCatalog() {
    static const std::vector<TransitionType> catalog = [] {
        std::vector<TransitionType> types;
        for (std::uint32_t value = 0; value < Value(TransitionType::SmartTransition); ++value) {
            types.push_back(static_cast<TransitionType>(value));
        }
        return types;
    }();
    return catalog;
}

}  // namespace kvr::project
