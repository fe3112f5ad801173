#include "framework/base/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace vy {
namespace {

constexpr size_t kChunk = 1024;
constexpr char32_t kReplacement = 0xFFFD;

bool AllAscii(const unsigned char* p, size_t n) {
    unsigned char acc = 0;
    for (size_t i = 0; i < n; ++i) acc |= p[i];
    return acc < 0x80;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one sequence at p[0..available); returns the bytes consumed (1 on error).
size_t DecodeOne(const unsigned char* p, size_t available, char32_t& out) {
    const unsigned char lead = p[0];
    size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        out = kReplacement;
        return 1;
    }
    if (available < length) {
        out = kReplacement;
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(p[i])) {
            out = kReplacement;
            return 1;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        out = kReplacement;
        return 1;
    }
    out = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::wstring ToWide(std::string_view utf8) {
    std::wstring out;
    if (utf8.empty()) return out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const size_t chunkEnd = std::min(n, i + kChunk);
        if (AllAscii(p + i, chunkEnd - i)) {
            out.append(p + i, p + chunkEnd);
            i = chunkEnd;
            continue;
        }
        while (i < chunkEnd) {
            char32_t c;
            i += DecodeOne(p + i, n - i, c);
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

std::string ToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size() * 2);
    size_t i = 0;
    const size_t n = wide.size();
    while (i < n) {
        const size_t chunkEnd = std::min(n, i + kChunk);
        bool ascii = true;
        for (size_t k = i; k < chunkEnd; ++k) {
            if (static_cast<uint32_t>(wide[k]) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            for (size_t k = i; k < chunkEnd; ++k) out.push_back(static_cast<char>(wide[k]));
        } else {
            for (size_t k = i; k < chunkEnd; ++k) AppendUtf8(out, static_cast<char32_t>(wide[k]));
        }
        i = chunkEnd;
    }
    return out;
}

std::wstring FromUtf16(std::u16string_view utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00)));
                ++i;
            } else {
                out.push_back(static_cast<wchar_t>(kReplacement));
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::wstring ToLower(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y) return false;
    }
    return a.size() == b.size();
}

int32_t ParseInt(std::wstring_view text, int32_t fallback) {
    const std::wstring copy(text);
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(copy.c_str(), &end, 10);
    if (end == copy.c_str()) return fallback;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string FormatByteSizeUtf8(uint64_t bytes, ByteSizeReading reading) {
    char buffer[32];
    const bool precise = reading == ByteSizeReading::Precise;
    const auto ull = static_cast<unsigned long long>(bytes);
    const double d = static_cast<double>(bytes);
    if (bytes < 1024ull) {
        std::snprintf(buffer, sizeof buffer, "%llu B", ull);
    } else if (bytes < 1048576ull) {
        if (precise) std::snprintf(buffer, sizeof buffer, "%.1f KB", d / 1024.0);
        else std::snprintf(buffer, sizeof buffer, "%llu KB", ull / 1024ull);
    } else if (bytes < 1073741824ull) {
        if (precise) std::snprintf(buffer, sizeof buffer, "%.2f MB", d / 1048576.0);
        else std::snprintf(buffer, sizeof buffer, "%llu MB", ull / 1048576ull);
    } else if (bytes < 1099511627776ull) {
        std::snprintf(buffer, sizeof buffer, precise ? "%.2f GB" : "%.1f GB", d / 1073741824.0);
    } else {
        std::snprintf(buffer, sizeof buffer, precise ? "%.2f TB" : "%.1f TB", d / 1099511627776.0);
    }
    return buffer;
}

bool IsSuiteDosFontFamily(std::wstring_view family) {
    if (family.empty()) return false;
    return EqualsNoCase(family, L"unscii") || EqualsNoCase(family, L"Perfect DOS VGA 437 Win") ||
           EqualsNoCase(family, L"PxPlus IBM VGA 8x16");
}

}  // namespace vy
