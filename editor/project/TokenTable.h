#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kvr::project::detail {

// Stored tokens and names of an enumeration numbered from 0, or of a plain number that holds one; values
// past the table give the fallback.
template <typename Char, typename Enum, std::size_t N>
const Char* TokenAt(const std::array<const Char*, N>& tokens, Enum value, const Char* fallback) {
    using Underlying = typename std::conditional_t<std::is_enum_v<Enum>, std::underlying_type<Enum>,
                                                   std::type_identity<Enum>>::type;
    const auto index = static_cast<std::make_unsigned_t<Underlying>>(value);
    return index < N ? tokens[index] : fallback;
}

// The enumeration value whose stored token is the text; false leaves *out untouched.
template <typename Enum, std::size_t N>
bool ReadToken(const std::array<const char*, N>& tokens, std::string_view text, Enum* out) {
    if (!out) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (text == tokens[i]) {
            *out = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

}  // namespace kvr::project::detail
