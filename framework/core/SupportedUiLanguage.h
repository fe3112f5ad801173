#pragma once

#include <string>

namespace vy {

// The automatic interface-language resolver the program installs: the system language when the interface
// has a translation for it, else "en".
std::wstring ResolveSupportedUiLanguage();

}  // namespace vy
