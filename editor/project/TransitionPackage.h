#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Effect.h"
#include "editor/project/TransitionType.h"

namespace kvr::project {

// Rendering facilities a package's program may plan.
struct TransitionCapability {
    static constexpr std::uint32_t Depth = 0x001;
    static constexpr std::uint32_t LightRig = 0x002;
    static constexpr std::uint32_t Shadow = 0x004;  // only with Depth
    static constexpr std::uint32_t Geometry = 0x008;
    static constexpr std::uint32_t Generators = 0x070;  // always tested together
    static constexpr std::uint32_t ExtraInputTimes = 0x080;
};

// The cost class of a package's rendering.
enum class TransitionWeight : std::int32_t { Light = 0, Middle = 1, Heavy = 2 };

// A smart transition's recipe: the program and shader registered under the id draw it.
struct TransitionPackage {
    std::string id;
    std::uint32_t version = 1;
    std::wstring name;
    std::wstring category;
    std::wstring description;
    std::uint32_t capabilities = 0;
    TransitionWeight weight = TransitionWeight::Light;
    std::int64_t preferredDuration = 0;  // ticks; 0 = no preference
    double handover = 0.5;               // where in the span the picture passes to the incoming shot
    TransitionType pairedAudioTransition = TransitionType::ConstantPower;
    std::vector<EffectParam> params;  // "Intensity" first; the order is the order values reach the GPU
};

// Every package, in a fixed order that panels and drag items index into; built once, on first use.
const std::vector<TransitionPackage>& SmartTransitionCatalog();
// Exact, case-sensitive id match; an empty id is null without building the catalogue.
const TransitionPackage* FindSmartTransition(std::string_view id);
// A copy of the package's parameters; empty when the catalogue lacks the id.
std::vector<EffectParam> SmartTransitionParams(std::string_view id);
// The catalogue's self-check: true when every package keeps the rules the rest of the system relies on;
// otherwise false with the first violation as one sentence in *error (left untouched on success).
bool ValidateSmartTransitionCatalog(std::string* error);
// The package's name for a smart transition whose package exists, else the type's name.
std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId);
// The procedural seed every smart transition carries; depends on nothing but its arguments.
std::uint64_t MakeSmartTransitionSeed(std::string_view packageId, std::uint64_t transitionId,
                                      std::int64_t cutPoint);

namespace detail {
// 64-bit FNV-1a of the bytes; the package's share of its seed.
std::uint64_t Fnv1a64(std::string_view bytes);
// The lookup over any package list, by the same rule as FindSmartTransition.
const TransitionPackage* FindPackage(const std::vector<TransitionPackage>& packages, std::string_view id);
// The self-check over any package list, by the same rules as ValidateSmartTransitionCatalog.
bool ValidatePackages(const std::vector<TransitionPackage>& packages, std::string* error);
}  // namespace detail

}  // namespace kvr::project
