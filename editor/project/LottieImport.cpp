#include "editor/project/LottieImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "framework/base/Text.h"
#include "framework/platform/Json.h"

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

// A continued-fraction expansion of the rate within fr x 1e-12, both parts at most 2^31 - 1.
bool FrameRateFraction(double fr, vy::Rational* rate) {
    constexpr std::int64_t kLimit = 2'147'483'647;
    std::int64_t p2 = 0, p1 = 1, q2 = 1, q1 = 0;
    double x = fr;
    const double tolerance = fr * 1e-12;
    for (int term = 0; term < 64; ++term) {
        const double a = std::floor(x);
        if (!std::isfinite(a) || a > static_cast<double>(kLimit)) return false;
        const auto whole = static_cast<std::int64_t>(a);
        if ((p1 != 0 && (kLimit - p2) / p1 < whole) || (q1 != 0 && (kLimit - q2) / q1 < whole)) return false;
        const std::int64_t p = whole * p1 + p2;
        const std::int64_t q = whole * q1 + q2;
        if (p >= 1 && q >= 1 &&
            std::fabs(static_cast<double>(p) / static_cast<double>(q) - fr) <= tolerance) {
            *rate = {p, q};
            return true;
        }
        if (!(x - a > 0)) return false;
        p2 = p1;
        p1 = p;
        q2 = q1;
        q1 = q;
        x = 1 / (x - a);
    }
    return false;
}

LottieProbe ProbeComposition(std::string bytes, const std::wstring& name) {
    LottieProbe probe;
    if (bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0) {
        probe.error =
            "This build cannot read dotLottie archives yet. Export the animation as Lottie JSON and "
            "import that.";
        return probe;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    if (bytes.empty()) {
        probe.error = "The Lottie file is empty.";
        return probe;
    }
    vy::platform::Json document;
    std::string parseError;
    if (!vy::platform::Json::Parse(bytes, &document, &parseError) || !document.IsObject()) {
        probe.error = !parseError.empty() ? parseError : "KVR could not parse this Lottie JSON.";
        return probe;
    }
    for (const char* key : {"w", "h", "fr", "ip", "op"}) {
        if (std::string_view(key) == "ip" && !document.Has(key)) continue;
        if (!document[key].IsNumber()) {
            probe.error = std::string("The Lottie composition's ") + key + " value must be numeric.";
            return probe;
        }
    }
    if (!document["layers"].IsArray()) {
        probe.error = "The Lottie composition's layers member must be an array.";
        return probe;
    }
    const double fr = document["fr"].AsDouble(0);
    const double ip = document.Has("ip") ? document["ip"].AsDouble(0) : 0;
    const double op = document["op"].AsDouble(ip);
    const double w = document["w"].AsDouble(0);
    const double h = document["h"].AsDouble(0);
    const auto side = [](double v) { return std::isfinite(v) && v >= 1 && v <= 16384 && v == std::floor(v); };
    const double ticks = (op - ip) / fr * static_cast<double>(vy::kTicksPerSecond);
    if (!(std::isfinite(fr) && fr > 0) || !std::isfinite(ip) || !std::isfinite(op) || !side(w) || !side(h) ||
        !(op > ip) || !std::isfinite(ticks) || !(ticks < 9.223372036854772e18)) {
        probe.error = "This Lottie's canvas, frame rate, or duration is invalid or exceeds supported limits.";
        return probe;
    }
    vy::Rational rate;
    if (!FrameRateFraction(fr, &rate)) {
        probe.error = "The Lottie frame rate cannot be represented within supported precision.";
        return probe;
    }
    probe.width = static_cast<std::int32_t>(w);
    probe.height = static_cast<std::int32_t>(h);
    probe.frameRate = rate;
    probe.duration = std::max<std::int64_t>(static_cast<std::int64_t>(std::round(ticks)), 1);
    const vy::platform::Json& nm = document["nm"];
    probe.name = !name.empty()                                ? name
                 : nm.IsString() && !nm.AsStringRef().empty() ? vy::ToWide(nm.AsStringRef())
                                                              : L"Lottie";
    return probe;
}

}  // namespace

LottieProbe ProbeLottieBytes(std::string bytes, const std::wstring& name) {
    return ProbeComposition(std::move(bytes), name);
}

LottieProbe ProbeLottieFile(const std::filesystem::path& path) {
    std::string error;
    std::string bytes = ReadWholeFile(path, &error);
    if (!error.empty()) {
        LottieProbe probe;
        probe.error = std::move(error);
        return probe;
    }
    return ProbeComposition(std::move(bytes), path.stem().wstring());
}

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
