#include "editor/project/TransitionPackage.h"

namespace kvr::project {
namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

std::uint64_t Mix(std::uint64_t z) {
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ULL;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z;
}

}  // namespace

namespace detail {

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ULL;
    }
    return h;
}

const TransitionPackage* FindPackage(const std::vector<TransitionPackage>& packages, std::string_view id) {
    if (id.empty()) return nullptr;
    for (const TransitionPackage& package : packages) {
        if (package.id == id) return &package;  // lengths first, then bytes
    }
    return nullptr;
}

}  // namespace detail

const TransitionPackage* FindSmartTransition(std::string_view id) {
    if (id.empty()) return nullptr;
    return detail::FindPackage(SmartTransitionCatalog(), id);
}

std::vector<EffectParam> SmartTransitionParams(std::string_view id) {
    const TransitionPackage* package = FindSmartTransition(id);
    return package ? package->params : std::vector<EffectParam>{};
}

std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId) {
    if (type == TransitionType::SmartTransition) {
        if (const TransitionPackage* package = FindSmartTransition(packageId)) return package->name;
    }
    return TransitionName(type);
}

std::uint64_t MakeSmartTransitionSeed(std::string_view packageId, std::uint64_t transitionId,
                                      std::int64_t cutPoint) {
    std::uint64_t s = Mix(transitionId + kGolden) ^ detail::Fnv1a64(packageId);
    s = Mix(s + kGolden) ^ static_cast<std::uint64_t>(cutPoint);
    return Mix(s + kGolden);
}

}  // namespace kvr::project
