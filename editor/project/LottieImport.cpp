#include "editor/project/LottieImport.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace kvr::project {

namespace {

constexpr std::uintmax_t kMaxLottieBytes = 16u * 1024 * 1024;

std::string ReadWholeFile(const std::filesystem::path& path, std::string* error) {
    std::error_code code;
    if (path.empty() || !std::filesystem::is_regular_file(path, code) || code) {
        *error = "The Lottie file was not found or is not a regular file.";
        return {};
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size == 0) {
        *error = "The Lottie file is empty or could not be read.";
        return {};
    }
    if (size > kMaxLottieBytes) {
        *error = "This Lottie is larger than 16 MB. Export a simpler file and import that.";
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream file(path, std::ios::binary);
    if (!file || !file.read(bytes.data(), static_cast<std::streamsize>(size))) {
        *error = "The Lottie file could not be read.";
        return {};
    }
    return bytes;
}

std::string LowerExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

bool LooksLikeLottieJson(std::string_view text) {
    if (text.size() >= 4 && text.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return true;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos || text[first] != '{' || text.size() - first < 8) return false;
    const std::string_view body = text.substr(first);
    const auto has = [body](std::string_view token) { return body.find(token) != std::string_view::npos; };
    return has("\"layers\"") && has("\"fr\"") && (has("\"ip\"") || has("\"op\"") || has("\"w\""));
}

bool LooksLikeLottieFile(const std::filesystem::path& path) {
    const std::string extension = LowerExtension(path);
    if (extension == ".lottie") return true;
    if (extension != ".json") return false;
    std::string error;
    const std::string bytes = ReadWholeFile(path, &error);
    return error.empty() && LooksLikeLottieJson(bytes);
}

LottieImport ImportLottieFile(const std::filesystem::path& path) {
    LottieImport result;
    std::string error;
    ReadWholeFile(path, &error);
    result.error = !error.empty() ? error
                                  : "This build cannot convert Lottie scenes yet. Place the file as a video "
                                    "instead.";
    return result;
}

}  // namespace kvr::project
