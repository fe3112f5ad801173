#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform::search {

// One token of a search line, e.g. `size:10mb`.
struct Term {
    std::wstring text;   // lower-cased, quotes removed, escapes resolved
    std::wstring field;  // before the first colon, when hasField
    std::wstring value;  // after the first colon, possibly empty, when hasField
    bool hasField = false;
};

std::vector<Term> Tokenize(std::wstring_view line);
std::optional<bool> ParseBoolean(std::wstring_view text);
std::optional<double> ParseDurationSeconds(std::wstring text);
std::optional<uint64_t> ParseByteSize(std::wstring text);

// Trimmed, inner white space runs collapsed to one space, lower-cased.
std::wstring NormalizeCommandSearchText(std::wstring_view text);

// Negative means no match; a contiguous match scores 100,000 less length and position penalties,
// far above any scattered match.
int32_t FuzzyCommandScore(std::wstring_view query, std::wstring_view text);
int32_t FuzzyCommandScoreNormalized(std::wstring_view query, std::wstring_view text);
// The query is normalized already; the raw text is folded on the fly in one pass without allocating.
int32_t FuzzyCommandScorePreparedQuery(std::wstring_view query, std::wstring_view text);

// Bits 0-25 for a-z, 26-35 for 0-9. A candidate lacking any bit of the query's mask cannot match.
uint64_t PaletteCharacterMask(std::wstring_view text);

}  // namespace vy::platform::search
