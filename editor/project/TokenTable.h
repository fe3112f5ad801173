#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kvr::project::detail {

// Stored tokens and names of an enumeration numbered from 0; values past the table give the fallback.
template <typename Char, typename Enum, std::size_t N>
const Char* TokenAt(const std::array<const Char*, N>& tokens, Enum value, const Char* fallback) {
    const auto index = static_cast<std::make_unsigned_t<std::underlying_type_t<Enum>>>(value);
    return index < N ? tokens[index] : fallback;
}

}  // namespace kvr::project::detail
