#include "editor/project/Clip.h"

#include "editor/project/Saturating.h"
#include "editor/project/TokenTable.h"

namespace kvr::project {

const char* BlendModeName(BlendMode mode) {
    static constexpr std::array<const char*, 14> kNames = {
        "Normal",     "Multiply",   "Screen",     "Overlay",    "Darken",    "Lighten", "Color Dodge",
        "Color Burn", "Hard Light", "Soft Light", "Difference", "Exclusion", "Add",     "Subtract",
    };
    return detail::TokenAt(kNames, mode, kNames[0]);
}

std::int64_t Transition::Start() const {
    switch (alignment) {
        case TransitionAlignment::StartAtCut:
            return cutPoint;
        case TransitionAlignment::EndAtCut:
            return detail::SaturatingSub(cutPoint, duration);
        case TransitionAlignment::Centered:
        default:
            return detail::SaturatingSub(cutPoint, duration / 2);
    }
}

Transition MakeTransition(TransitionType type, std::uint64_t id) {
    Transition transition;
    transition.id = id;
    transition.type = type;
    transition.freezePhase = 0.5;
    return transition;
}

const SmartTransitionPackage* FindSmartTransition(std::string_view packageId) {
    // No package ships yet.
    static const std::vector<SmartTransitionPackage> kPackages;
    for (const SmartTransitionPackage& package : kPackages) {
        if (package.id == packageId) return &package;
    }
    return nullptr;
}

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

std::uint64_t SplitMixFinalise(std::uint64_t z) {
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z;
}

}  // namespace

std::uint64_t MakeSmartTransitionSeed(std::string_view packageId, std::uint64_t transitionId,
                                      std::int64_t cutPoint) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : packageId) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    std::uint64_t seed = SplitMixFinalise(transitionId + kGolden) ^ hash;
    seed = SplitMixFinalise(seed + kGolden) ^ static_cast<std::uint64_t>(cutPoint);
    return SplitMixFinalise(seed + kGolden);
}

}  // namespace kvr::project
