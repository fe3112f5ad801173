#pragma once

namespace vy {

inline constexpr const wchar_t* kUiFontFamily = L"Urbanist";
inline constexpr const wchar_t* kClassicUiFontFamily = L"Silkscreen";
inline constexpr const wchar_t* kDosVgaFontFamily = L"unscii";
inline constexpr const wchar_t* kMonoUiFontFamily = L"JetBrains Mono";

}  // namespace vy
