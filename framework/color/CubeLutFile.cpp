#include "framework/color/CubeLut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>

namespace vy::color {

namespace {

// A 65-point cube is about 10 MB of text; anything far larger is not a table.
constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

constexpr std::string_view kSpace = " \t\n\v\f\r";
constexpr std::string_view kSizeMessage = "LUT size must appear once and be from 2 through 65.";
constexpr std::string_view kIncomplete =
    "The LUT must contain one complete 1D or cubic 3D table with a valid domain.";

using Triple = std::array<float, 3>;

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The rest of the line when it opens with the keyword followed by white space or its end.
std::optional<std::string_view> AfterKeyword(std::string_view line, std::string_view keyword) {
    if (!line.starts_with(keyword)) return std::nullopt;
    const std::string_view rest = line.substr(keyword.size());
    if (!rest.empty() && kSpace.find(rest.front()) == std::string_view::npos) return std::nullopt;
    return Trim(rest);
}

std::optional<float> Number(std::string_view token) {
    if (token.starts_with('+')) {
        token.remove_prefix(1);
        if (token.starts_with('-') || token.starts_with('+')) return std::nullopt;
    }
    float value = 0;
    const char* end = token.data() + token.size();
    const auto [at, code] = std::from_chars(token.data(), end, value);
    if (code != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Exactly three finite numbers separated by white space.
std::optional<Triple> ParseTriple(std::string_view text) {
    Triple triple{};
    for (float& value : triple) {
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string_view::npos) return std::nullopt;
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find_first_of(" \t\n\r"), text.size());
        const auto number = Number(text.substr(0, end));
        if (!number) return std::nullopt;
        value = *number;
        text.remove_prefix(end);
    }
    if (!Trim(text).empty()) return std::nullopt;
    return triple;
}

std::optional<std::int32_t> ParseSize(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() == '+') return std::nullopt;
    const auto [at, code] = std::from_chars(text.data(), end, value);
    if (code != std::errc() || at != end || value < 2 || value > 65) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::size_t Expected(const CubeLut& lut) {
    const auto n = static_cast<std::size_t>(lut.size);
    return lut.kind == 0 ? n : n * n * n;
}

bool Fail(std::string_view message, std::string* error) {
    if (error) *error = message;
    return false;
}

float Lerp(float a, float b, float t) {
    return std::fma(b - a, t, a);
}

struct Axis {
    std::uint32_t i0 = 0;
    std::uint32_t i1 = 0;
    float f = 0;
};

Axis Locate(const CubeLut& lut, int c, float value) {
    const float span = lut.domainMax[c] - lut.domainMin[c];
    float t = span > 0 ? (value - lut.domainMin[c]) / span : 0.0f;
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float s = t * static_cast<float>(lut.size - 1);
    Axis axis;
    const auto top = static_cast<std::uint32_t>(lut.size - 1);
    axis.i0 = std::min(static_cast<std::uint32_t>(s), top);
    const bool last = axis.i0 == top;
    axis.i1 = last ? axis.i0 : axis.i0 + 1;
    axis.f = last ? 0.0f : s - static_cast<float>(axis.i0);
    return axis;
}

}  // namespace

bool ParseCubeLut(std::string_view text, CubeLut* out, std::string* error) {
    if (!out) return Fail("No LUT destination was provided.", error);
    CubeLut lut;
    bool sizeSeen = false;
    bool minSeen = false;
    bool maxSeen = false;
    std::size_t lineNumber = 0;
    const auto lineError = [&](std::string_view message) {
        return Fail("Line " + std::to_string(lineNumber) + ": " + std::string(message), error);
    };
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        std::string_view line = text.substr(0, end);
        std::size_t next = end;
        if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        text.remove_prefix(next);
        ++lineNumber;
        line = Trim(line.substr(0, std::min(line.find('#'), line.size())));
        if (line.empty()) continue;
        if (const auto title = AfterKeyword(line, "TITLE")) {
            if (title->size() < 2 || title->front() != '"' || title->back() != '"') {
                return lineError("TITLE must be quoted.");
            }
            continue;
        }
        const auto size1 = AfterKeyword(line, "LUT_1D_SIZE");
        const auto size3 = AfterKeyword(line, "LUT_3D_SIZE");
        if (size1 || size3) {
            const auto size = sizeSeen ? std::nullopt : ParseSize(size1 ? *size1 : *size3);
            if (!size) return lineError(kSizeMessage);
            lut.size = *size;
            lut.kind = size1 ? 0 : 1;
            sizeSeen = true;
            continue;
        }
        const auto domainMin = AfterKeyword(line, "DOMAIN_MIN");
        const auto domainMax = AfterKeyword(line, "DOMAIN_MAX");
        if (domainMin || domainMax) {
            bool& seen = domainMin ? minSeen : maxSeen;
            const auto triple = seen || !lut.entries.empty()
                                    ? std::nullopt
                                    : ParseTriple(domainMin ? *domainMin : *domainMax);
            if (!triple) {
                return lineError(domainMin ? "DOMAIN_MIN must contain three finite values before LUT rows."
                                           : "DOMAIN_MAX must contain three finite values before LUT rows.");
            }
            (domainMin ? lut.domainMin : lut.domainMax) = *triple;
            seen = true;
            continue;
        }
        if (!sizeSeen) return lineError("A LUT size must precede data rows.");
        const auto row = ParseTriple(line);
        if (!row) return lineError("A LUT row must contain exactly three finite values.");
        if (lut.entries.size() >= Expected(lut))
            return lineError("The LUT contains more rows than its declared size.");
        lut.entries.push_back(*row);
    }
    if (!lut.IsValid()) return Fail(kIncomplete, error);
    *out = std::move(lut);
    return true;
}

bool LoadCubeLut(const std::filesystem::path& path, CubeLut* out, std::string* error) {
    if (path.empty()) return Fail("No LUT file was selected.", error);
    constexpr std::string_view kUnopened = "The LUT file could not be opened.";
    // Non-blocking, so a FIFO named .cube cannot hang the caller; only a regular file of bounded size is
    // read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(kUnopened, error);
    struct stat facts {};
    std::string text;
    bool ok = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) &&
              static_cast<std::uint64_t>(facts.st_size) <= kMaxFileBytes;
    if (ok) {
        text.resize(static_cast<std::size_t>(facts.st_size));
        std::size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) continue;
            ok = got > 0;
            if (ok) done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    if (!ok) return Fail(kUnopened, error);
    return ParseCubeLut(text, out, error);
}

bool SampleCubeLut(const CubeLut& lut, const float* in, float* out) {
    if (!in || !out || !lut.IsValid()) return false;
    const Axis r = Locate(lut, 0, in[0]);
    const Axis g = Locate(lut, 1, in[1]);
    const Axis b = Locate(lut, 2, in[2]);
    if (lut.kind == 0) {
        const Axis axes[3] = {r, g, b};
        float result[3];
        for (int c = 0; c < 3; ++c)
            result[c] = Lerp(lut.entries[axes[c].i0][c], lut.entries[axes[c].i1][c], axes[c].f);
        std::copy(result, result + 3, out);
        return true;
    }
    const auto n = static_cast<std::size_t>(lut.size);
    const auto at = [&](std::uint32_t ri, std::uint32_t gi, std::uint32_t bi) -> const Triple& {
        return lut.entries[ri + n * (gi + n * bi)];
    };
    float result[3];
    for (int c = 0; c < 3; ++c) {
        const float c00 = Lerp(at(r.i0, g.i0, b.i0)[c], at(r.i1, g.i0, b.i0)[c], r.f);
        const float c10 = Lerp(at(r.i0, g.i1, b.i0)[c], at(r.i1, g.i1, b.i0)[c], r.f);
        const float c01 = Lerp(at(r.i0, g.i0, b.i1)[c], at(r.i1, g.i0, b.i1)[c], r.f);
        const float c11 = Lerp(at(r.i0, g.i1, b.i1)[c], at(r.i1, g.i1, b.i1)[c], r.f);
        result[c] = Lerp(Lerp(c00, c10, g.f), Lerp(c01, c11, g.f), b.f);
    }
    std::copy(result, result + 3, out);
    return true;
}

void ApplyCubeLutRgb16(const CubeLut& lut, std::uint16_t* pixels, std::size_t count, float amount) {
    if (!pixels || count == 0 || !lut.IsValid()) return;
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t* pixel = pixels + 3 * i;
        float x[3];
        float sample[3];
        for (int c = 0; c < 3; ++c) x[c] = static_cast<float>(pixel[c]) / 65535.0f;
        SampleCubeLut(lut, x, sample);
        for (int c = 0; c < 3; ++c) {
            const float y = std::clamp(std::fma(sample[c] - x[c], amount, x[c]), 0.0f, 1.0f);
            pixel[c] = static_cast<std::uint16_t>(std::lround(y * 65535.0f));
        }
    }
}

}  // namespace vy::color
