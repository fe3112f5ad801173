#include <set>
#include <string>

#include "editor/project/TransitionPackage.h"

namespace kvr::project {

namespace {

constexpr std::uint32_t kNeedsHeavy =
    TransitionCapability::Depth | TransitionCapability::Shadow | TransitionCapability::Geometry;

bool Fail(std::string message, std::string* error) {
    if (error) *error = std::move(message);
    return false;
}

// The first rule the package breaks, as the text after "Package <id>"; empty when it keeps them all.
std::string PackageFault(const TransitionPackage& package) {
    if (package.version == 0) return " has version 0.";
    if (package.params.empty() || package.params.front().name != L"Intensity") {
        return " does not carry Intensity as its first parameter.";
    }
    if (!(package.handover > 0 && package.handover < 1)) return " has a handover outside its own span.";
    if (package.preferredDuration < 0) return " has a negative preferred duration.";
    if (package.pairedAudioTransition != TransitionType::ConstantPower &&
        package.pairedAudioTransition != TransitionType::ConstantGain) {
        return " pairs with something that is not an audio transition.";
    }
    const std::uint32_t caps = package.capabilities;
    if ((caps & kNeedsHeavy) != 0 && package.weight != TransitionWeight::Heavy) {
        return " declares geometry, depth, or a shadow but is not classed Heavy.";
    }
    if ((caps & TransitionCapability::Generators) != 0 && package.weight == TransitionWeight::Light) {
        return " declares a generator but is classed Light.";
    }
    if ((caps & TransitionCapability::Shadow) != 0 && (caps & TransitionCapability::Depth) == 0) {
        return " declares a shadow without depth.";
    }
    std::set<std::wstring> names;
    for (const EffectParam& param : package.params) {
        if (param.name.empty()) return " has a parameter with no name.";
        if (!names.insert(param.name).second) return " repeats a parameter name.";
        // Written so that a NaN bound or default fails too: the check exists to prove the default is in
        // range.
        if (!(param.minimum <= param.defaultValue && param.defaultValue <= param.maximum)) {
            return " has a parameter default outside its range.";
        }
    }
    return {};
}

}  // namespace

namespace detail {

bool ValidatePackages(const std::vector<TransitionPackage>& packages, std::string* error) {
    std::set<std::string> ids;
    for (const TransitionPackage& package : packages) {
        if (package.id.empty()) return Fail("A Smart Transition package has no id.", error);
        if (!ids.insert(package.id).second) {
            return Fail("Two Smart Transition packages share the id " + package.id + ".", error);
        }
        if (package.name.empty() || package.category.empty() || package.description.empty()) {
            return Fail("Package " + package.id + " is missing a name, category, or description.", error);
        }
        const std::string fault = PackageFault(package);
        if (!fault.empty()) return Fail("Package " + package.id + fault, error);
    }
    return true;
}

}  // namespace detail

bool ValidateSmartTransitionCatalog(std::string* error) {
    return detail::ValidatePackages(SmartTransitionCatalog(), error);
}

}  // namespace kvr::project
