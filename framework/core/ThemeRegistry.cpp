#include "framework/core/ThemeRegistry.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "framework/base/FontFamilies.h"
#include "framework/core/FactoryThemes.h"
#include "framework/core/ThemeAccents.h"

namespace vy {
namespace {

constexpr std::wstring_view kDefaultMonoFamily = L"SF Mono";

std::vector<NamedTheme>& Registry() {
    static std::vector<NamedTheme> registry = detail::FactoryThemeEntries();
    return registry;
}

struct ThemeState {
    Theme base;
    Theme active;
    std::string accentId{kThemeAccentPresetId};
    uint64_t generation = 1;
    float scale = 1.0f;
    bool highContrast = false;
    bool motionEnabled = true;
    std::vector<std::pair<int, std::function<void()>>> observers;
    int nextObserverId = 1;
    std::wstring_view uiFamilyOverride;
    std::wstring_view monoFamilyOverride;
    bool bareDockTabStrip = false;
    bool dockGutters = true;
};

ThemeState& State() {
    static ThemeState state = [] {
        ThemeState s;
        s.base = Registry().front().theme;
        s.active = s.base;
        return s;
    }();
    return state;
}

// Keeps override families alive for the whole run, since themes only hold views of them.
std::wstring_view StoreFontFamily(std::wstring_view family) {
    static std::set<std::wstring, std::less<>> families;
    if (family.empty()) return {};
    return *families.emplace(family).first;
}

const NamedTheme* FindEntry(std::string_view id) {
    for (const NamedTheme& entry : Registry()) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Only the framework's own default families give way to the application's choice.
void ReplaceDefaultFamilies(std::wstring_view& ui, std::wstring_view& mono) {
    const ThemeState& s = State();
    if (!s.uiFamilyOverride.empty() && ui == kUiFontFamily) ui = s.uiFamilyOverride;
    if (!s.monoFamilyOverride.empty() && mono == kDefaultMonoFamily) mono = s.monoFamilyOverride;
}

void NotifyObservers() {
    ThemeState& s = State();
    ++s.generation;
    // A copy, so observers may add or remove observers while being called.
    const auto observers = s.observers;
    for (const auto& [id, callback] : observers) callback();
}

void RebuildActiveTheme() {
    ThemeState& s = State();
    s.active = s.base;
    detail::ScaleTheme(s.base, s.scale, s.active);
    if (s.highContrast) detail::ApplyHighContrast(s.active);
}

void ApplyBaseTheme(Theme theme) {
    ReplaceDefaultFamilies(theme.uiFontFamily, theme.monoFontFamily);
    State().base = theme;
    RebuildActiveTheme();
    NotifyObservers();
}

}  // namespace

const Theme& GetTheme() {
    return State().active;
}
const Theme& BaseTheme() {
    return State().base;
}
uint64_t ThemeGeneration() {
    return State().generation;
}

std::span<const NamedTheme> RegisteredThemes() {
    return Registry();
}

bool RegisterTheme(NamedTheme entry) {
    if (entry.id.empty() || entry.name.empty()) return false;
    auto& registry = Registry();
    auto it =
        std::find_if(registry.begin(), registry.end(), [&](const NamedTheme& e) { return e.id == entry.id; });
    if (it == registry.end()) {
        registry.push_back(std::move(entry));
        return true;
    }
    *it = std::move(entry);
    if (it->id == SelectedThemeId()) ApplyBaseTheme(it->theme);
    return true;
}

bool SelectTheme(std::string_view id) {
    const NamedTheme* entry = FindEntry(id);
    if (!entry) return false;
    if (id == SelectedThemeId()) return true;
    SetSelectedThemeId(std::string(id));
    State().accentId = kThemeAccentPresetId;
    ApplyBaseTheme(entry->theme);
    return true;
}

std::string FactoryThemeId(std::string_view id) {
    return id.empty() ? std::string("default") : std::string(id);
}

void SetBaseTheme(const Theme& theme) {
    SetSelectedThemeId({});
    State().accentId = kThemeAccentPresetId;
    ApplyBaseTheme(theme);
}

bool SelectedWindowChrome() {
    const NamedTheme* entry = FindEntry(SelectedThemeId());
    return entry && entry->desktopChrome;
}

int AddThemeObserver(std::function<void()> callback) {
    if (!callback) return 0;
    ThemeState& s = State();
    const int id = s.nextObserverId++;
    s.observers.emplace_back(id, std::move(callback));
    return id;
}

void RemoveThemeObserver(int id) {
    if (id == 0) return;
    auto& observers = State().observers;
    std::erase_if(observers, [id](const auto& observer) { return observer.first == id; });
}

void SetApplicationFontFamilies(std::wstring_view ui, std::wstring_view mono) {
    ThemeState& s = State();
    s.uiFamilyOverride = StoreFontFamily(ui);
    s.monoFamilyOverride = StoreFontFamily(mono);
    std::wstring_view uiFamily = kUiFontFamily;
    std::wstring_view monoFamily = kDefaultMonoFamily;
    if (const NamedTheme* entry = FindEntry(SelectedThemeId())) {
        uiFamily = entry->theme.uiFontFamily;
        monoFamily = entry->theme.monoFontFamily;
    }
    ReplaceDefaultFamilies(uiFamily, monoFamily);
    s.base.uiFontFamily = s.active.uiFontFamily = uiFamily;
    s.base.monoFontFamily = s.active.monoFontFamily = monoFamily;
    NotifyObservers();
}

std::wstring_view ApplicationUiFontFamily() {
    return State().uiFamilyOverride;
}
std::wstring_view ApplicationMonoFontFamily() {
    return State().monoFamilyOverride;
}

void SetBareDockTabStrip(bool bare) {
    State().bareDockTabStrip = bare;
}
bool BareDockTabStripPreference() {
    return State().bareDockTabStrip;
}
void SetDockGutters(bool gutters) {
    State().dockGutters = gutters;
}
bool DockGuttersPreference() {
    return State().dockGutters;
}

bool SelectThemeAccent(std::string_view accentId) {
    const std::string& themeId = SelectedThemeId();
    if (themeId.empty()) return false;
    const NamedTheme* entry = FindEntry(themeId);
    if (!entry) return false;
    for (const ThemeAccentChoice& choice : ThemeAccentChoicesFor(themeId)) {
        if (choice.id != accentId) continue;
        Theme theme = entry->theme;
        if (choice.id != kThemeAccentPresetId) theme = detail::ThemeWithAccent(theme, choice.color);
        State().accentId = accentId;
        ApplyBaseTheme(theme);
        return true;
    }
    return false;
}

const std::string& SelectedThemeAccentId() {
    return State().accentId;
}

float UiScale() {
    return State().scale;
}

void SetUiScale(float scale) {
    ThemeState& s = State();
    s.scale = std::isnan(scale) ? kMaxUiScale : std::clamp(scale, kMinUiScale, kMaxUiScale);
    detail::ScaleTheme(s.base, s.scale, s.active);
}

void SetSystemAccessibilityState(bool highContrast, bool motionEnabled) {
    ThemeState& s = State();
    s.highContrast = highContrast;
    s.motionEnabled = motionEnabled;
    RefreshSystemAccessibilitySettings();
}

void RefreshSystemAccessibilitySettings() {
    RebuildActiveTheme();
    NotifyObservers();
}

bool SystemHighContrast() {
    return State().highContrast;
}
bool SystemMotionEnabled() {
    return State().motionEnabled;
}

}  // namespace vy
