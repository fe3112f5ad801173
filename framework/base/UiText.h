#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vy {

// Interface text is written in English in the code and translated when shown; the English text is the key.
//
// The language state is process-wide and belongs to the interface thread: it takes no locks, is changed
// only there, and is read from any thread that shows or formats text.

using UiTextLookup = std::wstring (*)(std::wstring_view key);
using UiLanguageResolver = std::wstring (*)();

// One record of the framework table. Every cell is present; a translation may equal its key.
struct UiTranslation {
    const wchar_t* key;
    const wchar_t* uk;
    const wchar_t* de;
    const wchar_t* es;
    const wchar_t* fr;
    const wchar_t* zh;
    const wchar_t* ko;
    const wchar_t* ja;
    const wchar_t* ru;
    const wchar_t* it;
    const wchar_t* pl;
    const wchar_t* nl;
    const wchar_t* sv;
};

// One record of a product's table; products have no Ukrainian column.
struct ProductUiTranslation {
    const wchar_t* key;
    const wchar_t* de;
    const wchar_t* es;
    const wchar_t* fr;
    const wchar_t* zh;
    const wchar_t* ko;
    const wchar_t* ja;
    const wchar_t* ru;
    const wchar_t* it;
    const wchar_t* pl;
    const wchar_t* nl;
    const wchar_t* sv;
};

inline constexpr size_t kUiTranslationCount = 223;
extern const std::array<UiTranslation, kUiTranslationCount> kUiTranslations;

// English key (a view into the table) to its record; the first record of a repeated key wins.
using ProductUiTranslationIndex = std::unordered_map<std::wstring_view, const ProductUiTranslation*>;
ProductUiTranslationIndex BuildProductUiTranslationIndex(std::span<const ProductUiTranslation> table);

struct UiLanguageOption {
    const wchar_t* code;
    const wchar_t* englishName;
    const wchar_t* nativeName;
};

enum class PseudoLocale : int { None = 0, Accented = 1, Expanded = 2 };

// Language state.
void SetAutoLanguageResolver(UiLanguageResolver resolver);
// Always notifies: every cached translation is stale once the lookup changes.
void SetUiTranslationLookup(UiTextLookup lookup);
// Lower-cased; empty means "auto". Any code is kept; one without a column shows English.
void SetUiLanguage(std::wstring code);
const std::wstring& RequestedUiLanguage();
std::wstring EffectiveUiLanguage();
void RefreshSystemUiLanguage();
const std::vector<UiLanguageOption>& SupportedUiLanguages();
bool IsUiLanguageSupported(std::wstring_view code);
// Caches of translated or measured text keep this and rebuild when it differs.
uint64_t UiTranslationGeneration();
// Observers run synchronously, in registration order, on the thread that changed the language. An empty
// callback is not registered and yields 0.
int32_t AddUiLanguageObserver(std::function<void()> callback);
void RemoveUiLanguageObserver(int32_t token);
void SetPseudoLocale(PseudoLocale mode);
PseudoLocale ActivePseudoLocale();
std::wstring ApplyPseudoLocale(std::wstring_view text, PseudoLocale mode);

// Lookups.
std::wstring LookupFrameworkUiText(std::wstring_view key);
// The product's table first, then the framework table, then the key.
std::wstring LookupProductUiText(std::wstring_view key, const ProductUiTranslationIndex& index);

// A leading "&", a tab with its shortcut, a two-space "(count)" suffix and a " ▲"/" ▼" sort marker pass
// through unchanged; only the words are looked up.
std::wstring TranslateUiText(std::wstring_view text);
// Translates, then replaces "{0}", "{1}", ... with the arguments of those indices, verbatim.
std::wstring FormatUiText(std::wstring_view text, std::span<const std::wstring_view> arguments);
std::wstring FormatUiText(std::wstring_view text, std::initializer_list<std::wstring_view> arguments);
// The singular form for exactly 1, else the plural; "{0}" shows the count.
std::wstring CountedUiText(uint64_t count, std::wstring_view singular, std::wstring_view plural);
// Keeps the terms (names, file names, ...) out of the lookup: the key carries "{0}", "{1}", ... in their
// places.
std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::span<const std::wstring_view> terms);
std::wstring TranslateUiTextPreservingTerms(std::wstring_view text,
                                            std::initializer_list<std::wstring_view> terms);
// The lookup and pseudo-locale step applied to the translatable body of a text.
std::wstring TranslateUiCore(std::wstring_view text);

// Replaces the framework table for the rest of the process, so the lookup can be tested with real
// translations; an empty span restores the shipped table.
void SetFrameworkUiTranslationsForTesting(std::span<const UiTranslation> table);

}  // namespace vy
