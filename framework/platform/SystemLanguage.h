#pragma once

#include <string>

namespace vy::platform {

// The user's preferred interface language as a short lower-case code ("de" for de_AT.UTF-8): the first
// entry of LANGUAGE, else the locale's language from LC_ALL, LC_MESSAGES or LANG; "en" when none names a
// language (unset, "C" or "POSIX"). Never fails.
std::wstring SystemLanguageCode();

}  // namespace vy::platform
