#pragma once

#include "framework/base/ShortcutOverride.h"
#include "framework/platform/Json.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

// Binds typed settings fields to members of a JSON object with one list of Field calls: with a source
// each field is read (missing or mistyped members give the default), ranged fields are clamped, and
// with a target each field is written. Neither document is owned.
class SettingsBinder {
public:
    SettingsBinder(const Json* source, Json* target) : source_(source), target_(target) {}

    SettingsBinder& Field(std::string_view key, bool& value, const bool& def);
    SettingsBinder& Field(std::string_view key, int& value, const int& def);
    SettingsBinder& Field(std::string_view key, int& value, const int& def, int min, int max);
    SettingsBinder& Field(std::string_view key, unsigned int& value, const unsigned int& def);
    SettingsBinder& Field(std::string_view key, long long& value, const long long& def);
    SettingsBinder& Field(std::string_view key, unsigned long long& value, const unsigned long long& def);
    SettingsBinder& Field(std::string_view key, unsigned long long& value, const unsigned long long& def,
                          unsigned long long min, unsigned long long max);
    SettingsBinder& Field(std::string_view key, float& value, const float& def, float min, float max);
    SettingsBinder& Field(std::string_view key, double& value, const double& def);
    SettingsBinder& Field(std::string_view key, double& value, const double& def, double min, double max);
    SettingsBinder& Field(std::string_view key, std::string& value, const std::string& def);
    SettingsBinder& Field(std::string_view key, std::wstring& value, const std::wstring& def);

private:
    const Json& Member(std::string_view key) const { return (*source_)[key]; }
    void Store(std::string_view key, Json value);

    const Json* source_ = nullptr;
    Json* target_ = nullptr;
};

// The overrides stored as an array of {"command", "shortcut"} objects; entries without a command are
// skipped, and reading stops after maxCount entries.
std::vector<vy::ShortcutOverride> ReadShortcutOverrides(const Json& settings, std::string_view key,
                                                        size_t maxCount);
// Replaces the whole member, also with an empty array; overrides without a command are left out.
void WriteShortcutOverrides(Json& settings, const std::vector<vy::ShortcutOverride>& overrides,
                            std::string_view key);

}  // namespace vy::platform
