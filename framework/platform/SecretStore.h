#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vy::platform {

// Credentials kept in the desktop's secret service, one item per key under the service "Vyntrel".
// Values are bytes (zero bytes allowed). Without a reachable, unlocked service every call fails;
// nothing is ever written anywhere else.
bool WriteSecret(std::string_view key, std::string_view value);
std::optional<std::string> ReadSecret(std::string_view key);
// True when no item of the key remains, including when there was none.
bool DeleteSecret(std::string_view key);

}  // namespace vy::platform
