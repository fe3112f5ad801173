#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vy {

enum class ByteSizeReading : int { Compact = 0, Precise = 1 };

// Invalid UTF-8 becomes U+FFFD, one per offending byte; never fails.
std::wstring ToWide(std::string_view utf8);
// Surrogates and values above U+10FFFF are written as U+FFFD.
std::string ToUtf8(std::wstring_view wide);
std::wstring FromUtf16(std::u16string_view utf16);
std::filesystem::path PathFromUtf8(std::string_view utf8);

// ASCII-only case folding: the process runs in the C locale.
std::wstring ToLower(std::wstring text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// Lenient base-10 read (leading space, one sign, trailing junk ignored), clamped to 32 bits.
int32_t ParseInt(std::wstring_view text, int32_t fallback);

std::string FormatByteSizeUtf8(uint64_t bytes, ByteSizeReading reading);

// The three DOS-style bitmap families the system carries, compared ASCII case-insensitively.
bool IsSuiteDosFontFamily(std::wstring_view family);

}  // namespace vy
