#include "framework/platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "testing/ScopedEnv.h"

namespace {

using kvr::testing::ScopedEnv;

struct LanguageCase {
    const char* label;
    std::optional<std::string> language, lcAll, lcMessages, lang;
    const wchar_t* code;
    const wchar_t* locale;
};

TEST(SystemLanguage, CodesFollowTheStrongestLanguageVariable) {
    const LanguageCase cases[] = {
        {"language and region", {}, {}, {}, "de_AT.UTF-8", L"de", L"de_AT"},
        {"hyphenated region", {}, {}, {}, "pt-BR", L"pt", L"pt-BR"},
        {"capitals are lowered in the code only", "FR_CA:en", {}, {}, "de_DE", L"fr", L"FR_CA"},
        {"preference list wins over the locale", "sv:de", {}, {}, "en_US.UTF-8", L"sv", L"sv"},
        {"empty entries of the list are skipped", ":it", {}, {}, {}, L"it", L"it"},
        {"nothing set", {}, {}, {}, {}, L"en", L""},
        {"C locale names no language", {}, {}, {}, "C", L"en", L""},
        {"LC_ALL overrides LANG even when it is C", {}, "C.UTF-8", {}, "de_DE", L"en", L""},
        {"LC_MESSAGES before LANG", {}, {}, "nl_BE.UTF-8@euro", "de_DE", L"nl", L"nl_BE"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(vy::platform::SystemLanguageCode(), c.code);
        EXPECT_EQ(vy::platform::SystemLocaleCode(), c.locale);
    }
}

}  // namespace
