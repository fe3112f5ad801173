#include "framework/platform/CommandSearch.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

namespace vy::platform::search {
namespace {

constexpr int32_t kContiguousBase = 100000;

wchar_t Lower(wchar_t c) {
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}
bool IsSpace(wchar_t c) {
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

wchar_t Fold(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
    if (static_cast<uint32_t>(c) >= 0x80) return Lower(c);
    return c;
}

bool IsSeparator(wchar_t c) {
    switch (c) {
        case L'\t':
        case L'\n':
        case L'\r':
        case L' ':
        case L'-':
        case L'/':
        case L':':
        case L'_':
            return true;
        default:
            return static_cast<uint32_t>(c) > 0x7F && IsSpace(c);
    }
}

std::wstring LowerAll(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = Lower(c);
    return out;
}

void EndToken(std::wstring& token, std::vector<Term>& terms) {
    if (token.empty()) return;
    Term term;
    const size_t colon = token.find(L':');
    if (colon != std::wstring::npos && colon >= 1) {
        term.field = token.substr(0, colon);
        term.value = token.substr(colon + 1);
        term.hasField = true;
    }
    term.text = std::move(token);
    token.clear();
    terms.push_back(std::move(term));
}

// A number read from the start by the C library, and the rest lower-cased as its unit.
bool SplitNumber(const std::wstring& text, double& number, std::wstring& unit) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    number = std::wcstod(begin, &end);
    if (end == begin) return false;
    unit = LowerAll(std::wstring_view(end, static_cast<size_t>(text.c_str() + text.size() - end)));
    return true;
}

// The scattered half of the score: each query character matched at its earliest place, in order.
struct Scatter {
    int32_t score = 0;
    size_t matched = 0;
    int32_t streak = 0;
    std::optional<size_t> first;
    size_t last = 0;

    void Start(bool firstMatches) {
        if (!firstMatches) return;
        score = 35;
        matched = 1;
        streak = 1;
        first = 0;
        last = 0;
    }
    void Step(wchar_t c, wchar_t wanted, wchar_t previous, size_t j) {
        if (c != wanted) {
            streak = 0;
            return;
        }
        score += 5 * streak + 17;
        if (IsSeparator(previous)) score += 18;
        last = j;
        if (!first) first = j;
        ++matched;
        ++streak;
    }
    int32_t Finish(size_t m, size_t n) const {
        if (matched < m || !first) return -1;
        const size_t span = last - *first + 1;
        if (span > 3 * m + 8) return -1;
        return score - static_cast<int32_t>((n - m) / 2) - static_cast<int32_t>(*first);
    }
};

int32_t Contiguous(size_t m, size_t n, size_t index) {
    return kContiguousBase + static_cast<int32_t>(m) - static_cast<int32_t>(n) -
           3 * static_cast<int32_t>(index);
}

}  // namespace

std::vector<Term> Tokenize(std::wstring_view line) {
    const std::wstring lowered = LowerAll(line);
    std::vector<Term> terms;
    std::wstring token;
    bool quoted = false;
    bool escape = false;
    for (wchar_t c : lowered) {
        if (escape) {
            token.push_back(c);
            escape = false;
        } else if (c == L'\\' && quoted) {
            escape = true;
        } else if (c == L'"') {
            quoted = !quoted;
        } else if (!quoted && IsSpace(c)) {
            EndToken(token, terms);
        } else {
            token.push_back(c);
        }
    }
    if (escape) token.push_back(L'\\');
    EndToken(token, terms);
    return terms;
}

std::optional<bool> ParseBoolean(std::wstring_view text) {
    if (text == L"1" || text == L"yes" || text == L"true") return true;
    if (text == L"0" || text == L"no" || text == L"false") return false;
    return std::nullopt;
}

std::optional<double> ParseDurationSeconds(std::wstring text) {
    double number = 0;
    std::wstring unit;
    if (!SplitNumber(text, number, unit)) return std::nullopt;
    if (unit.empty() || unit == L"s") return number;
    if (unit == L"ms") return number / 1000.0;
    if (unit == L"m" || unit == L"min") return number * 60.0;
    return std::nullopt;
}

std::optional<uint64_t> ParseByteSize(std::wstring text) {
    double number = 0;
    std::wstring unit;
    if (!SplitNumber(text, number, unit) || number < 0) return std::nullopt;
    double scale;
    if (unit == L"k" || unit == L"kb") {
        scale = 1024.0;
    } else if (unit == L"m" || unit == L"mb") {
        scale = 1048576.0;
    } else if (unit == L"g" || unit == L"gb") {
        scale = 1073741824.0;
    } else if (unit.empty() || unit == L"b") {
        scale = 1.0;
    } else {
        return std::nullopt;
    }
    const double product = number * scale;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (!std::isfinite(product) || product > kTwoTo64) return std::nullopt;
    if (product >= kTwoTo64) return UINT64_MAX;
    return static_cast<uint64_t>(product);
}

std::wstring NormalizeCommandSearchText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (wchar_t c : text) {
        if (IsSpace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out.push_back(L' ');
        pendingSpace = false;
        out.push_back(Lower(c));
    }
    return out;
}

int32_t FuzzyCommandScore(std::wstring_view query, std::wstring_view text) {
    return FuzzyCommandScoreNormalized(NormalizeCommandSearchText(query), NormalizeCommandSearchText(text));
}

int32_t FuzzyCommandScoreNormalized(std::wstring_view query, std::wstring_view text) {
    const size_t m = query.size();
    const size_t n = text.size();
    if (m == 0) return 1;
    if (n < m) return -1;
    const size_t at = text.find(query);
    if (at != std::wstring_view::npos) return Contiguous(m, n, at);
    Scatter scatter;
    scatter.Start(text[0] == query[0]);
    for (size_t j = 1; j < n && scatter.matched < m; ++j) {
        scatter.Step(text[j], query[scatter.matched], text[j - 1], j);
    }
    return scatter.Finish(m, n);
}

int32_t FuzzyCommandScorePreparedQuery(std::wstring_view query, std::wstring_view text) {
    const size_t m = query.size();
    const size_t n = text.size();
    if (m == 0) return 1;
    if (n == 0) return -1;
    Scatter scatter;
    size_t runStart = 0;
    size_t runLength = 0;
    if (Fold(text[0]) == query[0]) {
        if (m == 1) return Contiguous(1, n, 0);
        scatter.Start(true);
        runLength = 1;
    }
    for (size_t j = 1; j < n && scatter.matched < m; ++j) {
        const wchar_t c = Fold(text[j]);
        if (c == query[runLength]) {
            if (runLength == 0) runStart = j;
            if (++runLength == m) return Contiguous(m, n, runStart);
        } else if (c == query[0]) {
            runStart = j;
            runLength = 1;
        } else {
            runLength = 0;
        }
        scatter.Step(c, query[scatter.matched], text[j - 1], j);
    }
    return scatter.Finish(m, n);
}

uint64_t PaletteCharacterMask(std::wstring_view text) {
    uint64_t mask = 0;
    for (wchar_t raw : text) {
        const wchar_t c = Fold(raw);
        if (c >= L'a' && c <= L'z') {
            mask |= uint64_t{1} << (c - L'a');
        } else if (c >= L'0' && c <= L'9') {
            mask |= uint64_t{1} << (c - L'0' + 26);
        }
    }
    return mask;
}

}  // namespace vy::platform::search
