#include "framework/platform/SettingsBinder.h"

#include "framework/base/Text.h"

#include <cstdint>

namespace vy::platform {
namespace {

// Integers outside 32 bits keep their low 32 bits; ranged fields clamp after that.
int Narrow(long long value) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
unsigned int NarrowUnsigned(unsigned long long value) {
    return static_cast<unsigned int>(value);
}

// Also applied when saving, so the live value is clamped before it is written.
template <typename T>
void ClampInPlace(T& value, T min, T max) {
    if (value < min) value = min;
    if (value > max) value = max;
}

}  // namespace

void SettingsBinder::Store(std::string_view key, Json value) {
    target_->Set(std::string(key), std::move(value));
}

SettingsBinder& SettingsBinder::Field(std::string_view key, bool& value, const bool& def) {
    if (source_) value = Member(key).AsBool(def);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, int& value, const int& def) {
    if (source_) value = Narrow(Member(key).AsInt(def));
    if (target_) Store(key, static_cast<long long>(value));
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, int& value, const int& def, int min, int max) {
    if (source_) value = Narrow(Member(key).AsInt(def));
    ClampInPlace(value, min, max);
    if (target_) Store(key, static_cast<long long>(value));
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, unsigned int& value, const unsigned int& def) {
    if (source_) value = NarrowUnsigned(Member(key).AsUint(def));
    if (target_) Store(key, static_cast<unsigned long long>(value));
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, long long& value, const long long& def) {
    if (source_) value = Member(key).AsInt(def);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, unsigned long long& value,
                                      const unsigned long long& def) {
    if (source_) value = Member(key).AsUint(def);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, unsigned long long& value,
                                      const unsigned long long& def, unsigned long long min,
                                      unsigned long long max) {
    if (source_) value = Member(key).AsUint(def);
    ClampInPlace(value, min, max);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, float& value, const float& def, float min,
                                      float max) {
    if (source_) value = static_cast<float>(Member(key).AsDouble(def));
    ClampInPlace(value, min, max);
    if (target_) Store(key, static_cast<double>(value));
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, double& value, const double& def) {
    if (source_) value = Member(key).AsDouble(def);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, double& value, const double& def, double min,
                                      double max) {
    if (source_) value = Member(key).AsDouble(def);
    ClampInPlace(value, min, max);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, std::string& value, const std::string& def) {
    if (source_) value = Member(key).AsString(def);
    if (target_) Store(key, value);
    return *this;
}

SettingsBinder& SettingsBinder::Field(std::string_view key, std::wstring& value, const std::wstring& def) {
    if (source_) value = Member(key).AsWide(def);
    if (target_) Store(key, vy::ToUtf8(value));
    return *this;
}

std::vector<vy::ShortcutOverride> ReadShortcutOverrides(const Json& settings, std::string_view key,
                                                        size_t maxCount) {
    std::vector<vy::ShortcutOverride> overrides;
    const Json& list = settings[key];
    if (!list.IsArray()) return overrides;
    for (const Json& entry : list.AsArray()) {
        if (overrides.size() >= maxCount) break;
        std::wstring command = entry["command"].AsWide(L"");
        if (command.empty()) continue;
        overrides.push_back({std::move(command), entry["shortcut"].AsWide(L"")});
    }
    return overrides;
}

void WriteShortcutOverrides(Json& settings, const std::vector<vy::ShortcutOverride>& overrides,
                            std::string_view key) {
    Json list{Json::Array{}};
    for (const vy::ShortcutOverride& entry : overrides) {
        if (entry.commandId.empty()) continue;
        Json item = Json::MakeObject();
        item.Set("command", vy::ToUtf8(entry.commandId));
        item.Set("shortcut", vy::ToUtf8(entry.shortcut));
        list.Push(std::move(item));
    }
    settings.Set(std::string(key), std::move(list));
}

}  // namespace vy::platform
