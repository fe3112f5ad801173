#include "framework/platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Environment {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
};

void Apply(const Environment& env) {
    const std::pair<const char*, const char*> variables[] = {{"LANGUAGE", env.language},
                                                             {"LC_ALL", env.lcAll},
                                                             {"LC_MESSAGES", env.lcMessages},
                                                             {"LANG", env.lang}};
    for (const auto& [name, value] : variables) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
}

TEST(SystemLanguage, CodeIsTheLowerCaseLanguageOfTheFirstPreference) {
    struct Case {
        Environment env;
        const wchar_t* code;
    };
    const Case cases[] = {
        {{"de_AT:fr", "ja_JP.UTF-8", nullptr, nullptr}, L"de"},
        {{"pt-BR", nullptr, nullptr, nullptr}, L"pt"},
        {{"", "ja_JP.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}, L"ja"},
        {{nullptr, nullptr, "fr_FR.UTF-8", "ru_RU.UTF-8"}, L"fr"},
        {{nullptr, nullptr, nullptr, "SV_SE.UTF-8"}, L"sv"},
        {{nullptr, nullptr, nullptr, "nl.UTF-8"}, L"nl"},
        {{nullptr, nullptr, nullptr, "sr@latin"}, L"sr"},
        {{":it", nullptr, nullptr, "ko_KR"}, L"ko"},
        {{nullptr, nullptr, nullptr, "C.UTF-8"}, L"en"},
        {{nullptr, "POSIX", nullptr, nullptr}, L"en"},
        {{nullptr, nullptr, nullptr, nullptr}, L"en"},
        {{nullptr, nullptr, nullptr, "_US"}, L"en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.env.language ? c.env.language : "-") << " " << (c.env.lcAll ? c.env.lcAll : "-")
                     << " " << (c.env.lcMessages ? c.env.lcMessages : "-") << " "
                     << (c.env.lang ? c.env.lang : "-"));
        Apply(c.env);
        EXPECT_EQ(vy::platform::SystemLanguageCode(), c.code);
    }
}

}  // namespace
