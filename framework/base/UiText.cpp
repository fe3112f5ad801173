#include "framework/base/UiText.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <thread>
#include <utility>

#include "framework/base/Text.h"

namespace vy {
namespace {

// How many language queries a thread makes before the resolver thread asks the system again.
constexpr int32_t kResolveInterval = 4096;

struct LanguageState {
    std::wstring requested = L"auto";
    std::atomic<bool> explicitLanguage{false};
    std::wstring system = L"en";
    UiLanguageResolver resolver = nullptr;
    std::atomic<bool> resolverInstalled{false};
    std::thread::id resolverThread;
    std::atomic<UiTextLookup> lookup{nullptr};
    std::atomic<PseudoLocale> pseudoLocale{PseudoLocale::None};
    std::atomic<uint64_t> generation{1};
    std::vector<std::pair<int32_t, std::function<void()>>> observers;
    int32_t nextObserverToken = 1;
};

// Never destroyed: threads may still translate text while the process exits.
LanguageState& State() {
    static LanguageState* state = new LanguageState;
    return *state;
}

thread_local int32_t t_resolveCountdown = kResolveInterval;

void NotifyLanguageChanged() {
    auto& s = State();
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    const auto observers = s.observers;
    for (const auto& [token, callback] : observers) {
        if (callback) callback();
    }
}

// True when the system language changed.
bool ResolveSystemLanguage() {
    auto& s = State();
    std::wstring resolved = s.resolver ? s.resolver() : std::wstring();
    resolved = resolved.empty() ? std::wstring(L"en") : ToLower(std::move(resolved));
    if (resolved == s.system) return false;
    s.system = std::move(resolved);
    return true;
}

const std::wstring& QueryEffectiveLanguage() {
    auto& s = State();
    if (s.explicitLanguage.load(std::memory_order_relaxed)) return s.requested;
    if (t_resolveCountdown > 0) {
        --t_resolveCountdown;
    } else {
        t_resolveCountdown = kResolveInterval;
        if (s.resolverInstalled.load(std::memory_order_relaxed) &&
            std::this_thread::get_id() == s.resolverThread && ResolveSystemLanguage()) {
            NotifyLanguageChanged();
        }
    }
    return s.system;
}

// The column of a record for a language code, or null when the table has none.
template <class Record>
const wchar_t* LanguageCell(const Record& record, std::wstring_view language) {
    if constexpr (requires { &Record::uk; }) {
        if (language == L"uk") return record.uk;
    }
    const std::pair<const wchar_t*, const wchar_t * Record::*> columns[] = {
        {L"de", &Record::de}, {L"es", &Record::es}, {L"fr", &Record::fr}, {L"zh", &Record::zh},
        {L"ko", &Record::ko}, {L"ja", &Record::ja}, {L"ru", &Record::ru}, {L"it", &Record::it},
        {L"pl", &Record::pl}, {L"nl", &Record::nl}, {L"sv", &Record::sv},
    };
    for (const auto& [code, member] : columns) {
        if (language == code) return record.*member;
    }
    return nullptr;
}

template <class Record>
std::unordered_map<std::wstring_view, const Record*> BuildIndex(std::span<const Record> table) {
    std::unordered_map<std::wstring_view, const Record*> index;
    index.reserve(table.size());
    for (const Record& record : table) index.emplace(record.key, &record);
    return index;
}

using FrameworkIndex = std::unordered_map<std::wstring_view, const UiTranslation*>;

std::atomic<const FrameworkIndex*> g_frameworkIndexForTesting{nullptr};

const FrameworkIndex& ShippedFrameworkIndex() {
    static const FrameworkIndex index = BuildIndex<UiTranslation>(kUiTranslations);
    return index;
}

const FrameworkIndex& ActiveFrameworkIndex() {
    const FrameworkIndex* replaced = g_frameworkIndexForTesting.load(std::memory_order_acquire);
    return replaced ? *replaced : ShippedFrameworkIndex();
}

std::wstring FrameworkLookup(std::wstring_view key, const std::wstring& language) {
    const FrameworkIndex& index = ActiveFrameworkIndex();
    const auto it = index.find(key);
    if (it == index.end()) return std::wstring(key);
    const wchar_t* cell = LanguageCell(*it->second, language);
    return cell ? std::wstring(cell) : std::wstring(key);
}

bool IsAsciiDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
bool IsWordCharacter(wchar_t c) {
    return c == L'_' || std::iswalnum(static_cast<wint_t>(c));
}

// The body of a text (after any "&" and before any tab) without its count suffix or sort marker, and
// what follows it unchanged.
std::wstring TranslateHead(std::wstring_view head) {
    const size_t counter = head.find(L"  (");
    if (counter != std::wstring_view::npos && counter + 3 < head.size() && IsAsciiDigit(head[counter + 3])) {
        return TranslateUiCore(head.substr(0, counter)).append(head.substr(counter));
    }
    if (head.size() >= 2 && head[head.size() - 2] == L' ' &&
        (head.back() == L'\u25B2' || head.back() == L'\u25BC')) {
        return TranslateUiCore(head.substr(0, head.size() - 2)).append(head.substr(head.size() - 2));
    }
    return TranslateUiCore(head);
}

}  // namespace

ProductUiTranslationIndex BuildProductUiTranslationIndex(std::span<const ProductUiTranslation> table) {
    return BuildIndex(table);
}

void SetAutoLanguageResolver(UiLanguageResolver resolver) {
    auto& s = State();
    s.resolver = resolver;
    s.resolverThread = std::this_thread::get_id();
    s.resolverInstalled.store(true, std::memory_order_relaxed);
    t_resolveCountdown = kResolveInterval;
    if (ResolveSystemLanguage() && !s.explicitLanguage.load(std::memory_order_relaxed))
        NotifyLanguageChanged();
}

void SetUiTranslationLookup(UiTextLookup lookup) {
    State().lookup.store(lookup, std::memory_order_release);
    NotifyLanguageChanged();
}

void SetUiLanguage(std::wstring code) {
    auto& s = State();
    code = ToLower(std::move(code));
    if (code.empty()) code = L"auto";
    if (code == s.requested) return;
    const std::wstring before = QueryEffectiveLanguage();
    s.requested = std::move(code);
    if (s.requested != L"auto") {
        s.explicitLanguage.store(true, std::memory_order_relaxed);
    } else {
        s.explicitLanguage.store(false, std::memory_order_relaxed);
        t_resolveCountdown = kResolveInterval;
        ResolveSystemLanguage();
    }
    if (QueryEffectiveLanguage() != before) NotifyLanguageChanged();
}

const std::wstring& RequestedUiLanguage() {
    return State().requested;
}

std::wstring EffectiveUiLanguage() {
    return QueryEffectiveLanguage();
}

void RefreshSystemUiLanguage() {
    auto& s = State();
    t_resolveCountdown = kResolveInterval;
    if (ResolveSystemLanguage() && !s.explicitLanguage.load(std::memory_order_relaxed))
        NotifyLanguageChanged();
}

const std::vector<UiLanguageOption>& SupportedUiLanguages() {
    static const std::vector<UiLanguageOption> languages = {
        {L"auto", L"System Default", L"System Default"},
        {L"en", L"English", L"English"},
        {L"zh", L"Chinese", L"中文"},
        {L"fr", L"French", L"Français"},
        {L"ru", L"Russian", L"Русский"},
        {L"de", L"German", L"Deutsch"},
        {L"ja", L"Japanese", L"日本語"},
        {L"ko", L"Korean", L"한국어"},
        {L"it", L"Italian", L"Italiano"},
        {L"pl", L"Polish", L"Polski"},
        {L"nl", L"Dutch", L"Nederlands"},
        {L"sv", L"Swedish", L"Svenska"},
    };
    return languages;
}

bool IsUiLanguageSupported(std::wstring_view code) {
    const auto& languages = SupportedUiLanguages();
    return std::any_of(languages.begin(), languages.end(),
                       [&](const UiLanguageOption& option) { return code == option.code; });
}

uint64_t UiTranslationGeneration() {
    return State().generation.load(std::memory_order_acquire);
}

int32_t AddUiLanguageObserver(std::function<void()> callback) {
    if (!callback) return 0;
    auto& s = State();
    const int32_t token = s.nextObserverToken++;
    s.observers.emplace_back(token, std::move(callback));
    return token;
}

void RemoveUiLanguageObserver(int32_t token) {
    if (token == 0) return;
    auto& observers = State().observers;
    const auto it = std::find_if(observers.begin(), observers.end(),
                                 [token](const auto& entry) { return entry.first == token; });
    if (it != observers.end()) observers.erase(it);
}

void SetPseudoLocale(PseudoLocale mode) {
    if (State().pseudoLocale.exchange(mode, std::memory_order_acq_rel) != mode) NotifyLanguageChanged();
}

PseudoLocale ActivePseudoLocale() {
    return State().pseudoLocale.load(std::memory_order_acquire);
}

std::wstring ApplyPseudoLocale(std::wstring_view text, PseudoLocale mode) {
    if (mode == PseudoLocale::None || text.empty()) return std::wstring(text);
    static constexpr std::wstring_view kCapitals = L"ÅƁÇĎÉƑĞĤÎĴĶĻḾÑÖÞǪŘŠŢÛṼŴẊÝŽ";
    static constexpr std::wstring_view kSmall = L"àƀçðéƒğĥîĵķļḿñöþǫřšţûṽŵẋýž";
    static_assert(kCapitals.size() == 26 && kSmall.size() == 26);
    std::wstring out;
    out.reserve(text.size() + 8);
    size_t letters = 0;
    for (wchar_t c : text) {
        if (IsAsciiLetter(c)) ++letters;
        if (c >= L'A' && c <= L'Z') {
            out.push_back(kCapitals[static_cast<size_t>(c - L'A')]);
        } else if (c >= L'a' && c <= L'z') {
            out.push_back(kSmall[static_cast<size_t>(c - L'a')]);
        } else {
            out.push_back(c);
        }
    }
    if (mode == PseudoLocale::Accented) return out;
    // Expanded: pad by about 40% so layouts are tested against longer languages.
    if (letters > 0) {
        out.push_back(L' ');
        out.append(std::max<size_t>(1, (2 * letters + 4) / 5), L'\u00B7');
    }
    return L"[" + out + L"]";
}

std::wstring LookupFrameworkUiText(std::wstring_view key) {
    const std::wstring& language = QueryEffectiveLanguage();
    if (language == L"en") return std::wstring(key);
    return FrameworkLookup(key, language);
}

std::wstring LookupProductUiText(std::wstring_view key, const ProductUiTranslationIndex& index) {
    const std::wstring& language = QueryEffectiveLanguage();
    if (language == L"en") return std::wstring(key);
    const auto it = index.find(key);
    if (it != index.end()) {
        if (const wchar_t* cell = LanguageCell(*it->second, language)) return cell;
    }
    return FrameworkLookup(key, language);
}

std::wstring TranslateUiCore(std::wstring_view text) {
    const UiTextLookup lookup = State().lookup.load(std::memory_order_acquire);
    const std::wstring found = lookup ? lookup(text) : std::wstring(text);
    return ApplyPseudoLocale(found, ActivePseudoLocale());
}

std::wstring TranslateUiText(std::wstring_view text) {
    if (text.empty()) return {};
    if (ActivePseudoLocale() == PseudoLocale::None && QueryEffectiveLanguage() == L"en") {
        return std::wstring(text);
    }
    const size_t tab = text.find(L'\t');
    if (tab == 0) return std::wstring(text);
    std::wstring_view head = text.substr(0, tab);
    const std::wstring_view tail = tab == std::wstring_view::npos ? std::wstring_view() : text.substr(tab);
    const bool mnemonic = head.front() == L'&';
    if (mnemonic) head.remove_prefix(1);
    std::wstring out = mnemonic ? std::wstring(L"&") : std::wstring();
    out += TranslateHead(head);
    out += tail;
    return out;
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
            // Stop accumulating once the index can no longer name an argument, so long runs cannot overflow.
            while (j < pattern.size() && IsAsciiDigit(pattern[j]) && index < arguments.size()) {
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

std::wstring CountedUiText(uint64_t count, std::wstring_view singular, std::wstring_view plural) {
    const std::wstring number = std::to_wstring(count);
    return FormatUiText(count == 1 ? singular : plural, {std::wstring_view(number)});
}

std::wstring TranslateUiTextPreservingTerms(std::wstring_view text,
                                            std::span<const std::wstring_view> terms) {
    if (text.empty()) return {};
    std::vector<std::wstring_view> matched;
    std::wstring pattern;
    size_t position = 0;
    while (position < text.size()) {
        const std::wstring_view rest = text.substr(position);
        const std::wstring_view* best = nullptr;
        for (const std::wstring_view& term : terms) {
            if (term.empty() || term.size() > rest.size() || rest.substr(0, term.size()) != term) continue;
            if (IsWordCharacter(term.front()) && position > 0 && IsWordCharacter(text[position - 1]))
                continue;
            const size_t after = position + term.size();
            if (IsWordCharacter(term.back()) && after < text.size() && IsWordCharacter(text[after])) continue;
            if (best == nullptr || term.size() > best->size()) best = &term;
        }
        if (best == nullptr) {
            pattern.push_back(text[position++]);
            continue;
        }
        auto slot = std::find(matched.begin(), matched.end(), *best);
        if (slot == matched.end()) slot = matched.insert(matched.end(), *best);
        pattern += L"{" + std::to_wstring(slot - matched.begin()) + L"}";
        position += best->size();
    }
    if (matched.empty()) return TranslateUiText(text);
    return FormatUiText(pattern, matched);
}

std::wstring TranslateUiTextPreservingTerms(std::wstring_view text,
                                            std::initializer_list<std::wstring_view> terms) {
    return TranslateUiTextPreservingTerms(text,
                                          std::span<const std::wstring_view>(terms.begin(), terms.size()));
}

void SetFrameworkUiTranslationsForTesting(std::span<const UiTranslation> table) {
    // Intentionally leaked: lookups on other threads may still hold the previous index.
    const FrameworkIndex* index = table.empty() ? nullptr : new FrameworkIndex(BuildIndex(table));
    g_frameworkIndexForTesting.store(index, std::memory_order_release);
}

}  // namespace vy
