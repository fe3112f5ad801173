#pragma once

#include <string>

namespace vy::platform {

// The user's language as a short lower-case code ("de"); "en" when the system names none.
std::wstring SystemLanguageCode();
// The user's first preferred language as the system gives it, region included ("de_AT"); may be empty.
std::wstring SystemLocaleCode();

}  // namespace vy::platform
