#include "framework/platform/Base64.h"

#include <array>
#include <cstdint>

namespace vy::platform {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 255;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kBase64[i])] = i;
    return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

uint8_t DecodeChar(char c) {
    return kDecode[static_cast<unsigned char>(c)];
}

}  // namespace

std::string EncodeBase64(const void* data, size_t size) {
    std::string text;
    if (data == nullptr || size == 0) return text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    text.reserve(4 * ((size + 2) / 3));
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        text += kBase64[b0 >> 2];
        text += kBase64[((b0 & 3) << 4) | (b1 >> 4)];
        text += kBase64[((b1 & 15) << 2) | (b2 >> 6)];
        text += kBase64[b2 & 63];
    }
    const size_t rest = size - i;
    if (rest == 2) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1];
        text += kBase64[b0 >> 2];
        text += kBase64[((b0 & 3) << 4) | (b1 >> 4)];
        text += kBase64[(b1 & 15) << 2];
        text += '=';
    } else if (rest == 1) {
        const unsigned b0 = bytes[i];
        text += kBase64[b0 >> 2];
        text += kBase64[(b0 & 3) << 4];
        text += "==";
    }
    return text;
}

bool DecodeBase64(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    if (text.empty()) return true;
    if (text.size() % 4 != 0) return false;
    const size_t wanted = text.size() / 4 + text.size() / 2;
    if (out.capacity() < wanted) out.reserve(wanted);

    const size_t lastGroup = text.size() - 4;
    for (size_t g = 0; g < text.size(); g += 4) {
        const bool last = g == lastGroup;
        const uint8_t v0 = DecodeChar(text[g]);
        const uint8_t v1 = DecodeChar(text[g + 1]);
        uint8_t v2 = DecodeChar(text[g + 2]);
        uint8_t v3 = DecodeChar(text[g + 3]);
        int bytes = 3;
        if (v0 == kInvalid || v1 == kInvalid) {
            out.clear();
            return false;
        }
        if (last && text[g + 2] == '=' && text[g + 3] == '=') {
            v2 = v3 = 0;
            bytes = 1;
        } else if (last && text[g + 3] == '=' && v2 != kInvalid) {
            v3 = 0;
            bytes = 2;
        } else if (v2 == kInvalid || v3 == kInvalid) {
            out.clear();
            return false;
        }
        const uint32_t bits = (uint32_t{v0} << 18) | (uint32_t{v1} << 12) | (uint32_t{v2} << 6) | v3;
        out.push_back(static_cast<unsigned char>(bits >> 16));
        if (bytes > 1) out.push_back(static_cast<unsigned char>((bits >> 8) & 0xFF));
        if (bytes > 2) out.push_back(static_cast<unsigned char>(bits & 0xFF));
    }
    return true;
}

}  // namespace vy::platform
