#pragma once

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "editor/project/TransitionPackage.h"
#include "framework/base/Text.h"

namespace kvr::project::testing {

// Whether a parameter applies while the package's driving choice stands at `driverValue`: bit i of its mask
// names option i, the option being the value rounded half up.
inline bool AppliesAt(const EffectParam& param, double driverValue) {
    if (param.extraValue == 0) return true;
    const auto index = static_cast<std::uint64_t>(driverValue + 0.5);
    return index < 64 && ((param.extraValue >> index) & 1) != 0;
}

// The rules every package and its parameters keep, each broken rule as one sentence naming the package.
// They look only at the records, so any package list (shipped or made faulty on purpose) can be checked.
inline std::vector<std::string> PackageProblems(const std::vector<TransitionPackage>& packages) {
    std::vector<std::string> problems;
    std::set<std::string> ids;
    for (const TransitionPackage& p : packages) {
        const std::string who = "Package " + p.id;
        const auto report = [&](const std::string& what) { problems.push_back(who + " " + what + "."); };
        if (p.id.empty()) report("has no id");
        if (!ids.insert(p.id).second) report("repeats an id");
        if (p.name.empty() || p.category.empty() || p.description.empty()) {
            report("is missing a name, category, or description");
        }
        if (p.version == 0) report("has version 0");
        if (p.params.empty() || p.params.front().name != L"Intensity") {
            report("does not carry Intensity as its first parameter");
        }
        if (!(p.handover > 0 && p.handover < 1)) report("has a handover outside its own span");
        if (p.preferredDuration < 0) report("has a negative preferred duration");
        if (p.pairedAudioTransition != TransitionType::ConstantPower &&
            p.pairedAudioTransition != TransitionType::ConstantGain) {
            report("pairs with something that is not an audio transition");
        }
        constexpr std::uint32_t kHeavyOnly =
            TransitionCapability::Depth | TransitionCapability::Shadow | TransitionCapability::Geometry;
        if ((p.capabilities & kHeavyOnly) != 0 && p.weight != TransitionWeight::Heavy) {
            report("declares geometry, depth, or a shadow but is not classed Heavy");
        }
        if ((p.capabilities & TransitionCapability::Generators) != 0 && p.weight == TransitionWeight::Light) {
            report("declares a generator but is classed Light");
        }
        if ((p.capabilities & TransitionCapability::Shadow) != 0 &&
            (p.capabilities & TransitionCapability::Depth) == 0) {
            report("declares a shadow without depth");
        }

        std::set<std::wstring> names;
        int drivers = 0;
        bool masked = false;
        for (const EffectParam& param : p.params) {
            const std::string name = "parameter " + vy::ToUtf8(param.name);
            if (param.name.empty()) report("has a parameter with no name");
            if (!names.insert(param.name).second) report("repeats a parameter name");
            if (param.defaultValue < param.minimum || param.defaultValue > param.maximum) {
                report("has a parameter default outside its range");
            }
            if (param.kind != EffectParamKind::Number && param.kind != EffectParamKind::Choice) {
                report("has " + name + " that is neither a number nor a choice");
            }
            if (!param.value.keys.empty() || param.value.constant != param.defaultValue) {
                report("has " + name + " whose value is not its default");
            }
            if (param.percent && param.degrees)
                report("shows " + name + " both as a percentage and an angle");
            if (param.kind == EffectParamKind::Choice) {
                const bool indexed = param.minimum == 0 && !param.options.empty() &&
                                     param.maximum == static_cast<double>(param.options.size() - 1) &&
                                     param.defaultValue == std::floor(param.defaultValue);
                if (!indexed) report("has choice " + name + " whose range is not its option indexes");
                if (param.percent || param.degrees) report("shows choice " + name + " as a number");
            } else if (!param.options.empty() || param.extraFlag) {
                report("gives number " + name + " options");
            }
            if (param.step <= 0) report("has " + name + " without an inspector step");
            if (!param.unit.empty() || param.toggle || param.frequencyControl || param.angleControl) {
                report("sets a display field of " + name + " that packages leave alone");
            }
            if (param.extraFlag) ++drivers;
            if (param.extraValue != 0) masked = true;
        }
        if (drivers > 1) report("has more than one driving choice");
        if (masked && drivers == 0) report("masks parameters without a driving choice");
    }
    return problems;
}

}  // namespace kvr::project::testing
