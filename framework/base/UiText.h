#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vy {

using UiTextLookup = std::wstring (*)(std::wstring_view key);
using UiLanguageResolver = std::wstring (*)();

// Interface text is English in the code; the English text is the lookup key.
std::wstring TranslateUiText(std::wstring_view text);
// Translates, then replaces "{0}", "{1}", ... with the arguments of those indices.
std::wstring FormatUiText(std::wstring_view text, std::span<const std::wstring_view> arguments);
std::wstring FormatUiText(std::wstring_view text, std::initializer_list<std::wstring_view> arguments);

void SetUiTranslationLookup(UiTextLookup lookup);
void SetAutoLanguageResolver(UiLanguageResolver resolver);
void SetUiLanguage(std::wstring code);
const std::wstring& RequestedUiLanguage();
std::wstring EffectiveUiLanguage();

}  // namespace vy
