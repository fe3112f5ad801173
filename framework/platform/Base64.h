#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

// Standard alphabet with "=" padding, no line breaks; empty for null data or no bytes.
std::string EncodeBase64(const void* data, size_t size);

// Strict: only padded standard Base64 is accepted, as a whole. On refusal out is left empty.
bool DecodeBase64(std::string_view text, std::vector<unsigned char>& out);

}  // namespace vy::platform
