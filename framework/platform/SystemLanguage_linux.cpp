#include <cstdlib>
#include <string_view>

#include "framework/base/Text.h"
#include "framework/platform/SystemLanguage.h"

namespace vy::platform {
namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The user's list of preferred languages, then the locale the messages are shown in.
std::string_view PreferredLanguage() {
    const std::string_view list = Environment("LANGUAGE");
    const std::string_view first = list.substr(0, list.find(':'));
    if (!first.empty()) return first;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view locale = Environment(name);
        if (!locale.empty()) return locale;
    }
    return {};
}

}  // namespace

std::wstring SystemLanguageCode() {
    std::string_view code = PreferredLanguage();
    // language[_territory][.codeset][@modifier], or a tag with '-'.
    code = code.substr(0, code.find_first_of("-_.@"));
    if (code.empty() || code == "C" || code == "POSIX") return L"en";
    return ToLower(ToWide(code));
}

}  // namespace vy::platform
