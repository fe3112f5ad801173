// The language state is process-wide; ctest runs every test in its own process, so each starts from the
// initial state ("auto", system "en", no lookup, no pseudo-locale).
#include "framework/base/UiText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const vy::UiTranslation kTestTable[] = {
    {L"File", L"Файл", L"Datei", L"Archivo", L"Fichier", L"文件", L"파일", L"ファイル", L"Файл", L"Archivio",
     L"Plik", L"Bestand", L"Arkiv"},
    {L"Clips", L"Кліпи", L"Clips-de", L"Clips-es", L"Clips-fr", L"Clips-zh", L"Clips-ko", L"Clips-ja",
     L"Clips-ru", L"Clips-it", L"Clips-pl", L"Clips-nl", L"Clips-sv"},
    {L"Open {0}", L"Open {0} uk", L"{0} öffnen", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl",
     L"nl", L"sv"},
    {L"Save", L"Зберегти", L"Speichern", L"Guardar", L"Enregistrer", L"保存", L"저장", L"保存", L"Сохранить",
     L"Salva", L"Zapisz", L"Opslaan", L"Spara"},
    {L"File", L"second uk", L"second de", L"", L"", L"", L"", L"", L"", L"", L"", L"", L""},
};

const vy::ProductUiTranslation kProductTable[] = {
    {L"Export", L"Exportieren", L"Exportar", L"Exporter", L"导出", L"내보내기", L"書き出し", L"Экспорт",
     L"Esporta", L"Eksportuj", L"Exporteren", L"Exportera"},
    {L"Save", L"Sichern", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl", L"nl", L"sv"},
    {L"Export", L"Zweiter", L"", L"", L"", L"", L"", L"", L"", L"", L"", L""},
};

const vy::ProductUiTranslationIndex& ProductIndex() {
    static const vy::ProductUiTranslationIndex index = vy::BuildProductUiTranslationIndex(kProductTable);
    return index;
}

std::wstring ProductLookup(std::wstring_view key) {
    return vy::LookupProductUiText(key, ProductIndex());
}

// Shows exactly which part of a text was looked up.
std::wstring BracketLookup(std::wstring_view key) {
    return L"<" + std::wstring(key) + L">";
}

void UseTestTables() {
    vy::SetFrameworkUiTranslationsForTesting(kTestTable);
    vy::SetUiTranslationLookup(ProductLookup);
}

TEST(UiText, EnglishComesBackUnchangedWithoutAnyLookup) {
    vy::SetUiTranslationLookup(BracketLookup);
    EXPECT_EQ(vy::TranslateUiText(L""), L"");
    for (const wchar_t* text : {L"Save", L"&File\tCtrl+O", L"Clips  (3)", L"Name \u25B2", L"\tTab"}) {
        EXPECT_EQ(vy::TranslateUiText(text), text);
    }
}

TEST(UiText, TextBeginningWithATabIsNeverTranslated) {
    vy::SetUiTranslationLookup(BracketLookup);
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::TranslateUiText(L"\tFile"), L"\tFile");
    vy::SetPseudoLocale(vy::PseudoLocale::Accented);
    EXPECT_EQ(vy::TranslateUiText(L"\tFile"), L"\tFile");
}

TEST(UiText, MnemonicShortcutCountAndSortMarkerPassThrough) {
    vy::SetUiTranslationLookup(BracketLookup);
    vy::SetUiLanguage(L"de");
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"&", L"&<>"},
        {L"&File", L"&<File>"},
        {L"&File\tCtrl+O", L"&<File>\tCtrl+O"},
        {L"Clips  (12)", L"<Clips>  (12)"},
        {L"Clips  (a)", L"<Clips  (a)>"},
        {L"Clips (12)", L"<Clips (12)>"},
        {L"Clips  (a)  (1)", L"<Clips  (a)  (1)>"},
        {L"Clips  (", L"<Clips  (>"},
        {L"Name \u25B2", L"<Name> \u25B2"},
        {L"Name \u25BC", L"<Name> \u25BC"},
        {L"Name\u25B2", L"<Name\u25B2>"},
        {L" \u25B2", L"<> \u25B2"},
        {L"Clips  (3)\tCtrl+1", L"<Clips>  (3)\tCtrl+1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(vy::TranslateUiText(c.text), c.expected);
    }
}

TEST(UiText, GermanTranslatesTheMnemonicMenuText) {
    UseTestTables();
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::TranslateUiText(L"&"), L"&");
    EXPECT_EQ(vy::TranslateUiText(L"&File"), L"&Datei");
    EXPECT_EQ(vy::TranslateUiText(L"Clips  (4)"), L"Clips-de  (4)");
    EXPECT_EQ(vy::TranslateUiText(L"Unknown text"), L"Unknown text");
}

TEST(UiText, ProductTableWinsThenFrameworkThenTheKey) {
    UseTestTables();
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::TranslateUiText(L"Save"), L"Sichern");
    EXPECT_EQ(vy::TranslateUiText(L"Export"), L"Exportieren");
    EXPECT_EQ(vy::TranslateUiText(L"File"), L"Datei");
    EXPECT_EQ(vy::TranslateUiText(L"Nothing"), L"Nothing");
    vy::SetUiLanguage(L"sv");
    EXPECT_EQ(vy::TranslateUiText(L"Export"), L"Exportera");
    EXPECT_EQ(vy::TranslateUiText(L"File"), L"Arkiv");
}

TEST(UiText, UkrainianComesFromTheFrameworkTableOnly) {
    UseTestTables();
    vy::SetUiLanguage(L"uk");
    EXPECT_EQ(vy::TranslateUiText(L"Export"), L"Export");
    EXPECT_EQ(vy::TranslateUiText(L"File"), L"Файл");
    EXPECT_EQ(vy::TranslateUiText(L"Save"), L"Зберегти");
}

TEST(UiText, LanguageWithoutAColumnShowsEnglish) {
    UseTestTables();
    vy::SetUiLanguage(L"pt");
    EXPECT_EQ(vy::RequestedUiLanguage(), L"pt");
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"pt");
    EXPECT_EQ(vy::TranslateUiText(L"File"), L"File");
    EXPECT_EQ(vy::TranslateUiText(L"Export"), L"Export");
    EXPECT_FALSE(vy::IsUiLanguageSupported(L"pt"));
    EXPECT_FALSE(vy::IsUiLanguageSupported(L"uk"));
    EXPECT_TRUE(vy::IsUiLanguageSupported(L"auto"));
    EXPECT_TRUE(vy::IsUiLanguageSupported(L"sv"));
}

TEST(UiText, FirstRecordOfARepeatedKeyWins) {
    vy::SetFrameworkUiTranslationsForTesting(kTestTable);
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::LookupFrameworkUiText(L"File"), L"Datei");
    EXPECT_EQ(vy::LookupProductUiText(L"Export", ProductIndex()), L"Exportieren");
    vy::SetUiLanguage(L"en");
    EXPECT_EQ(vy::LookupFrameworkUiText(L"File"), L"File");
    EXPECT_EQ(vy::LookupProductUiText(L"Export", ProductIndex()), L"Export");
}

TEST(UiText, ShippedFrameworkTableHoldsItsKeysWithEveryCellFilled) {
    ASSERT_EQ(vy::kUiTranslations.size(), 223u);
    std::set<std::wstring> keys;
    for (const auto& record : vy::kUiTranslations) {
        for (const wchar_t* cell :
             {record.key, record.uk, record.de, record.es, record.fr, record.zh, record.ko, record.ja,
              record.ru, record.it, record.pl, record.nl, record.sv}) {
            ASSERT_NE(cell, nullptr);
            EXPECT_NE(*cell, L'\0') << testing::PrintToString(std::wstring(record.key));
        }
        EXPECT_TRUE(keys.insert(record.key).second) << testing::PrintToString(std::wstring(record.key));
    }
    EXPECT_STREQ(vy::kUiTranslations.front().key, L"Save changes to \"{0}\" before closing?");
    EXPECT_STREQ(vy::kUiTranslations[34].key, L"Right-click for options\nDrop folders to watch");
    EXPECT_STREQ(vy::kUiTranslations.back().key, L"Bold Italic");

    vy::SetUiLanguage(L"fr");
    EXPECT_EQ(vy::LookupFrameworkUiText(L"Don't Save"), L"Don't Save");
}

TEST(UiText, LanguageCodesAreStoredLowerCaseAndEmptyMeansAuto) {
    vy::SetUiLanguage(L"DE");
    EXPECT_EQ(vy::RequestedUiLanguage(), L"de");
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"de");
    vy::SetUiLanguage(L"");
    EXPECT_EQ(vy::RequestedUiLanguage(), L"auto");
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"en");
}

TEST(UiText, LanguageChangesNotifyOnlyWhenTheEffectiveLanguageChanges) {
    int notified = 0;
    vy::AddUiLanguageObserver([&] { ++notified; });
    const uint64_t generation = vy::UiTranslationGeneration();
    vy::SetUiLanguage(L"de");
    vy::SetUiLanguage(L"de");
    vy::SetUiLanguage(L"DE");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(vy::UiTranslationGeneration(), generation + 1);
    // The system reports English, so asking for English explicitly and then for "auto" changes nothing shown.
    vy::SetUiLanguage(L"en");
    EXPECT_EQ(notified, 2);
    vy::SetUiLanguage(L"auto");
    EXPECT_EQ(notified, 2);
}

std::wstring g_systemLanguage = L"fr";
std::wstring SystemLanguage() {
    return g_systemLanguage;
}

TEST(UiText, SwitchingToAutoWhenTheSystemAlreadyShowsThatLanguageSendsNothing) {
    vy::SetAutoLanguageResolver(SystemLanguage);
    vy::SetUiLanguage(L"fr");
    int notified = 0;
    vy::AddUiLanguageObserver([&] { ++notified; });
    vy::SetUiLanguage(L"auto");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"fr");
}

TEST(UiText, InstallingTheResolverAdoptsTheSystemLanguage) {
    g_systemLanguage = L"DE";
    int notified = 0;
    vy::AddUiLanguageObserver([&] { ++notified; });
    vy::SetAutoLanguageResolver(SystemLanguage);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"de");
    EXPECT_EQ(vy::RequestedUiLanguage(), L"auto");

    g_systemLanguage = L"";
    vy::RefreshSystemUiLanguage();
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"en");
    vy::RefreshSystemUiLanguage();
    EXPECT_EQ(notified, 2);
}

TEST(UiText, ExplicitLanguageHidesSystemChanges) {
    g_systemLanguage = L"de";
    vy::SetUiLanguage(L"ja");
    int notified = 0;
    vy::AddUiLanguageObserver([&] { ++notified; });
    vy::SetAutoLanguageResolver(SystemLanguage);
    vy::RefreshSystemUiLanguage();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"ja");
    vy::SetUiLanguage(L"auto");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(vy::EffectiveUiLanguage(), L"de");
}

TEST(UiText, ResolverThreadNoticesASystemChangeWithinTheQueryInterval) {
    g_systemLanguage = L"de";
    vy::SetAutoLanguageResolver(SystemLanguage);
    int notified = 0;
    vy::AddUiLanguageObserver([&] { ++notified; });
    g_systemLanguage = L"it";

    // Other threads count their own queries and never ask the system.
    std::thread other([] {
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(vy::EffectiveUiLanguage(), L"de");
    });
    other.join();
    EXPECT_EQ(notified, 0);

    int queries = 0;
    while (vy::EffectiveUiLanguage() == L"de" && queries < 10000) ++queries;
    EXPECT_EQ(queries, 4096);
    EXPECT_EQ(notified, 1);
}

TEST(UiText, ObserversRunInOrderAndChangesDuringANotificationWaitForTheNext) {
    std::vector<int> calls;
    int32_t late = 0;
    const int32_t first = vy::AddUiLanguageObserver([&] {
        calls.push_back(1);
        if (late == 0) late = vy::AddUiLanguageObserver([&] { calls.push_back(3); });
    });
    const int32_t second = vy::AddUiLanguageObserver([&] { calls.push_back(2); });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    vy::SetUiTranslationLookup(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(late, 3);
    calls.clear();
    vy::RemoveUiLanguageObserver(first);
    vy::SetUiTranslationLookup(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));

    EXPECT_EQ(vy::AddUiLanguageObserver(nullptr), 0);
    vy::RemoveUiLanguageObserver(0);
    vy::RemoveUiLanguageObserver(99);
    calls.clear();
    vy::SetUiTranslationLookup(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));
}

TEST(UiText, LookupInstallAndPseudoLocaleChangesAdvanceTheGeneration) {
    EXPECT_EQ(vy::UiTranslationGeneration(), 1u);
    vy::SetUiTranslationLookup(BracketLookup);
    vy::SetUiTranslationLookup(BracketLookup);
    EXPECT_EQ(vy::UiTranslationGeneration(), 3u);
    vy::SetPseudoLocale(vy::PseudoLocale::Expanded);
    vy::SetPseudoLocale(vy::PseudoLocale::Expanded);
    EXPECT_EQ(vy::UiTranslationGeneration(), 4u);
    EXPECT_EQ(vy::ActivePseudoLocale(), vy::PseudoLocale::Expanded);
}

TEST(UiText, PseudoLocalesAccentAndExpandLetters) {
    EXPECT_EQ(vy::ApplyPseudoLocale(L"Save", vy::PseudoLocale::None), L"Save");
    EXPECT_EQ(vy::ApplyPseudoLocale(L"Save", vy::PseudoLocale::Accented), L"Šàṽé");
    EXPECT_EQ(vy::ApplyPseudoLocale(L"Save", vy::PseudoLocale::Expanded), L"[Šàṽé ··]");
    EXPECT_EQ(vy::ApplyPseudoLocale(L"A", vy::PseudoLocale::Expanded), L"[Å ·]");
    EXPECT_EQ(vy::ApplyPseudoLocale(L"12 !", vy::PseudoLocale::Expanded), L"[12 !]");
    EXPECT_EQ(vy::ApplyPseudoLocale(L"", vy::PseudoLocale::Expanded), L"");
    EXPECT_EQ(vy::ApplyPseudoLocale(L"AZaz", vy::PseudoLocale::Accented), L"ÅŽàž");
}

TEST(UiText, PseudoLocaleAppliesInEnglishToTheBodyOnly) {
    vy::SetPseudoLocale(vy::PseudoLocale::Accented);
    EXPECT_EQ(vy::TranslateUiText(L"&Save\tCtrl+S"), L"&Šàṽé\tCtrl+S");
    EXPECT_EQ(vy::TranslateUiText(L"Save  (2)"), L"Šàṽé  (2)");
}

TEST(UiText, FormatReplacesIndexedPlaceholdersAndKeepsOthers) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring_view> arguments;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"{1} then {0}", {L"a", L"b"}, L"b then a"},
        {L"{0} and {1}", {L"a"}, L"a and {1}"},
        {L"{} {x} {", {L"a"}, L"{} {x} {"},
        {L"{01}", {L"a", L"b"}, L"b"},
        {L"{0", {L"a"}, L"{0"},
        {L"{99999999999999999999999}", {L"a"}, L"{99999999999999999999999}"},
        {L"{0}", {L"{0}"}, L"{0}"},
        {L"{{0}}", {L"a"}, L"{a}"},
        {L"{0}", {}, L"{0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(vy::FormatUiText(c.text, c.arguments), c.expected);
    }
}

TEST(UiText, FormatLooksForPlaceholdersInTheTranslation) {
    UseTestTables();
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::FormatUiText(L"Open {0}", {L"Clips"}), L"Clips öffnen");
}

TEST(UiText, CountedTextUsesTheSingularOnlyForOne) {
    EXPECT_EQ(vy::CountedUiText(0, L"{0} clip", L"{0} clips"), L"0 clips");
    EXPECT_EQ(vy::CountedUiText(1, L"{0} clip", L"{0} clips"), L"1 clip");
    EXPECT_EQ(vy::CountedUiText(18446744073709551615ull, L"one", L"{0} clips"),
              L"18446744073709551615 clips");
}

std::wstring g_lastKey;
std::wstring RecordingLookup(std::wstring_view key) {
    g_lastKey = key;
    return BracketLookup(key);
}

TEST(UiText, PreservedTermsMatchWholeWordsAndTheLongestWins) {
    vy::SetUiTranslationLookup(RecordingLookup);
    vy::SetUiLanguage(L"de");
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring_view> terms;
        const wchar_t* key;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"Open Cat", {L"Cat"}, L"Open {0}", L"<Open Cat>"},
        {L"Open Catalog", {L"Cat"}, L"Open Catalog", L"<Open Catalog>"},
        {L"Open theCat", {L"Cat"}, L"Open theCat", L"<Open theCat>"},
        {L"Clip A.mov", {L"Clip A", L"Clip A.mov"}, L"{0}", L"<Clip A.mov>"},
        {L"Clip A.mov", {L"Clip A.mov", L"Clip A"}, L"{0}", L"<Clip A.mov>"},
        {L"x to y", {L"y", L"x"}, L"{0} to {1}", L"<x to y>"},
        {L"a and a", {L"a"}, L"{0} and {0}", L"<a and a>"},
        {L"(.)", {L"."}, L"({0})", L"<(.)>"},
        {L"a#1x", {L"#1"}, L"a#1x", L"<a#1x>"},
        {L"a #1.", {L"#1"}, L"a {0}.", L"<a #1.>"},
        {L"Save", {L""}, L"Save", L"<Save>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(vy::TranslateUiTextPreservingTerms(c.text, c.terms), c.result);
        EXPECT_EQ(g_lastKey, c.key);
    }
    g_lastKey.clear();
    EXPECT_EQ(vy::TranslateUiTextPreservingTerms(L"", {L"x"}), L"");
    EXPECT_EQ(g_lastKey, L"");
}

TEST(UiText, PreservedTermsKeepTheirTextInsideTheTranslation) {
    UseTestTables();
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::TranslateUiTextPreservingTerms(L"Open Cat.kvrproj", {L"Cat.kvrproj"}),
              L"Cat.kvrproj öffnen");
}

}  // namespace
