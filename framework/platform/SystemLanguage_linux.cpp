#include "framework/platform/SystemLanguage.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/base/Text.h"

namespace vy::platform {
namespace {

std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The C and POSIX locales name no language, so they fall through to the next source.
bool NamesLanguage(std::string_view value) {
    return !value.empty() && value != "C" && value != "POSIX" && value.substr(0, 2) != "C.";
}

// Linux keeps the user's languages in the gettext variables, strongest first. LANGUAGE is a
// colon-separated preference list; the locale variables hold one name with codeset and modifier.
std::string FirstPreferredLanguage() {
    std::string_view list = Env("LANGUAGE");
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (NamesLanguage(entry)) return std::string(entry.substr(0, entry.find_first_of(".@")));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view value = Env(name);
        if (value.empty()) continue;
        // The first set variable decides, as it does for the C library.
        if (!NamesLanguage(value)) return {};
        value = value.substr(0, value.find_first_of(".@"));
        return std::string(value);
    }
    return {};
}

}  // namespace

std::wstring SystemLanguageCode() {
    const std::string preferred = FirstPreferredLanguage();
    if (preferred.empty()) return L"en";
    std::string language = preferred.substr(0, preferred.find_first_of("-_"));
    if (language.empty()) language = "en";
    return vy::ToLower(vy::ToWide(language));
}

std::wstring SystemLocaleCode() {
    return vy::ToWide(FirstPreferredLanguage());
}

}  // namespace vy::platform
