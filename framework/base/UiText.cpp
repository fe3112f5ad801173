#include "framework/base/UiText.h"

#include <atomic>
#include <mutex>

namespace vy {
namespace {

struct LanguageState {
    std::mutex mutex;
    std::wstring requested = L"auto";
    std::wstring system = L"en";
    std::atomic<UiTextLookup> lookup{nullptr};
    UiLanguageResolver resolver = nullptr;
};

LanguageState& State() {
    static LanguageState state;
    return state;
}

std::wstring Lowered(std::wstring code) {
    for (auto& c : code) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return code;
}

}  // namespace

std::wstring TranslateUiText(std::wstring_view text) {
    if (UiTextLookup lookup = State().lookup.load(std::memory_order_acquire)) return lookup(text);
    return std::wstring(text);
}

std::wstring FormatUiText(std::wstring_view text, std::span<const std::wstring_view> arguments) {
    const std::wstring pattern = TranslateUiText(text);
    std::wstring out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && pattern[j] >= L'0' && pattern[j] <= L'9' && index < 1000) {
                index = index * 10 + static_cast<size_t>(pattern[j] - L'0');
                digits = true;
                ++j;
            }
            if (digits && j < pattern.size() && pattern[j] == L'}' && index < arguments.size()) {
                out.append(arguments[index]);
                i = j;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

std::wstring FormatUiText(std::wstring_view text, std::initializer_list<std::wstring_view> arguments) {
    return FormatUiText(text, std::span<const std::wstring_view>(arguments.begin(), arguments.size()));
}

void SetUiTranslationLookup(UiTextLookup lookup) { State().lookup.store(lookup, std::memory_order_release); }

void SetAutoLanguageResolver(UiLanguageResolver resolver) {
    auto& s = State();
    std::wstring resolved = resolver ? resolver() : std::wstring();
    std::lock_guard lock(s.mutex);
    s.resolver = resolver;
    s.system = resolved.empty() ? L"en" : Lowered(std::move(resolved));
}

void SetUiLanguage(std::wstring code) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    code = Lowered(std::move(code));
    s.requested = code.empty() ? L"auto" : code;
}

const std::wstring& RequestedUiLanguage() { return State().requested; }

std::wstring EffectiveUiLanguage() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.requested == L"auto" ? s.system : s.requested;
}

}  // namespace vy
