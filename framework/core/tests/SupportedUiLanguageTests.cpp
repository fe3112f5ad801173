#include "framework/core/SupportedUiLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SupportedUiLanguage, SystemLanguagesWithATranslationAreKeptAndOthersBecomeEnglish) {
    struct Case {
        const char* locale;
        const wchar_t* code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", L"de"}, {"zh_CN.UTF-8", L"zh"}, {"sv_SE", L"sv"}, {"pl_PL", L"pl"},
        {"es_ES.UTF-8", L"en"}, {"uk_UA.UTF-8", L"en"}, {"pt_BR", L"en"}, {"C", L"en"},
    };
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LANG", c.locale, 1);
        EXPECT_EQ(vy::ResolveSupportedUiLanguage(), c.code);
    }
}

}  // namespace
