#include "framework/core/TimeBase.h"

#include <cwchar>
#include <cwctype>
#include <limits>

namespace vy {
namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

uint64_t Magnitude(int64_t v) {
    return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

int64_t SignedSaturated(UInt128 magnitude, bool negative) {
    if (negative) {
        constexpr UInt128 kMinMagnitude = UInt128{1} << 63;
        if (magnitude >= kMinMagnitude) return kInt64Min;
        return -static_cast<int64_t>(magnitude);
    }
    if (magnitude > static_cast<UInt128>(kInt64Max)) return kInt64Max;
    return static_cast<int64_t>(magnitude);
}

int64_t MulDiv(int64_t a, int64_t b, int64_t c, bool round) {
    if (c == 0) return 0;
    const UInt128 product = static_cast<UInt128>(Magnitude(a)) * Magnitude(b);
    const UInt128 divisor = Magnitude(c);
    UInt128 quotient = product / divisor;
    if (round && (product % divisor) * 2 >= divisor) ++quotient;
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    return SignedSaturated(quotient, negative);
}

// den * kTicksPerSecond, which frame starts are computed from; false when the rate is unusable.
bool TicksPerRateUnit(const Rational& rate, int64_t* scaled) {
    if (rate.num == 0 || rate.den == 0) return false;
    return !__builtin_mul_overflow(rate.den, kTicksPerSecond, scaled);
}

int64_t TicksPerFrame(const Rational& rate) {
    return detail::MulDivRound(rate.den, kTicksPerSecond, rate.num);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Nominal frames per second: 30 for 30000/1001, 25 for 25/1.
int64_t NominalFramesPerSecond(const Rational& rate) {
    const Int128 n = (static_cast<Int128>(rate.num) + rate.den - 1) / rate.den;
    if (n > kInt64Max) return kInt64Max;
    if (n < kInt64Min) return kInt64Min;
    return static_cast<int64_t>(n);
}

int32_t ClampToInt32(uint64_t v) {
    return v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(v);
}

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) text.remove_suffix(1);
    return text;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool AllDigits(std::wstring_view text) {
    if (text.empty()) return false;
    for (wchar_t c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// A non-empty run of decimal digits that fits a signed 64-bit value.
bool ParseDigits(std::wstring_view text, int64_t* value) {
    if (!AllDigits(text)) return false;
    int64_t v = 0;
    for (wchar_t c : text) {
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, c - L'0', &v)) return false;
    }
    *value = v;
    return true;
}

bool ContainsSeparator(std::wstring_view text) {
    return text.find_first_of(L".:;") != std::wstring_view::npos;
}

// Frame count to ticks, refusing a result that saturates.
bool FrameCountToTicks(int64_t frames, const Rational& rate, int64_t* ticks) {
    const int64_t t = FrameToTicks(frames, rate);
    if (t == kInt64Max || t == kInt64Min) return false;
    *ticks = t;
    return true;
}

// frames + fps * (seconds + 60 * minutes + 3600 * hours), false when it leaves 64 bits.
bool ComposeFrameCount(int64_t hours, int64_t minutes, int64_t seconds, int64_t frames, int64_t fps,
                       int64_t* count) {
    int64_t totalSeconds = 0;
    int64_t part = 0;
    if (__builtin_mul_overflow(hours, 3600, &totalSeconds)) return false;
    if (__builtin_mul_overflow(minutes, 60, &part) ||
        __builtin_add_overflow(totalSeconds, part, &totalSeconds))
        return false;
    if (__builtin_add_overflow(totalSeconds, seconds, &totalSeconds)) return false;
    int64_t result = 0;
    if (__builtin_mul_overflow(totalSeconds, fps, &result) || __builtin_add_overflow(result, frames, &result))
        return false;
    *count = result;
    return true;
}

// Drop-frame skips d labels at the start of every minute except every tenth.
bool SubtractDroppedLabels(int64_t hours, int64_t minutes, int64_t fps, int64_t* count) {
    const int64_t d = fps / 15;
    int64_t totalMinutes = 0;
    if (__builtin_mul_overflow(hours, 60, &totalMinutes) ||
        __builtin_add_overflow(totalMinutes, minutes, &totalMinutes))
        return false;
    int64_t dropped = 0;
    if (__builtin_mul_overflow(d, totalMinutes - totalMinutes / 10, &dropped)) return false;
    return !__builtin_sub_overflow(*count, dropped, count);
}

}  // namespace

namespace detail {

int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
    return MulDiv(a, b, c, true);
}
int64_t MulDivTruncate(int64_t a, int64_t b, int64_t c) {
    return MulDiv(a, b, c, false);
}

}  // namespace detail

int64_t TicksToFrame(int64_t ticks, const Rational& rate) {
    int64_t scaled = 0;
    if (!TicksPerRateUnit(rate, &scaled)) return 0;
    const int64_t perFrame = TicksPerFrame(rate);
    if (perFrame < 1) return 0;
    return FloorDiv(ticks, perFrame);
}

int64_t FrameToTicks(int64_t frame, const Rational& rate) {
    int64_t scaled = 0;
    if (!TicksPerRateUnit(rate, &scaled)) return 0;
    return detail::MulDivRound(frame, scaled, rate.num);
}

int64_t SnapToFrame(int64_t ticks, const Rational& rate) {
    int64_t scaled = 0;
    if (!TicksPerRateUnit(rate, &scaled)) return 0;
    return FrameToTicks(TicksToFrame(ticks, rate), rate);
}

int64_t SnapToNearestFrame(int64_t ticks, const Rational& rate) {
    int64_t scaled = 0;
    if (!TicksPerRateUnit(rate, &scaled)) return ticks;
    if ((rate.num < 0) != (rate.den < 0)) return ticks;
    const int64_t perFrame = TicksPerFrame(rate);
    if (perFrame < 1) return ticks;
    const int64_t frame = FloorDiv(ticks, perFrame);
    const int64_t begin = FrameToTicks(frame, rate);
    const int64_t end = FrameToTicks(frame + (frame < kInt64Max ? 1 : 0), rate);
    const Int128 twiceOffset = (static_cast<Int128>(ticks) - begin) * 2;
    return twiceOffset < perFrame ? begin : end;
}

int64_t TicksToSamples(int64_t ticks, int32_t sampleRate) {
    if (sampleRate <= 0) return 0;
    return detail::MulDivRound(ticks, sampleRate, kTicksPerSecond);
}

int64_t TicksToStreamTime(int64_t ticks, const Rational& timeBase) {
    if (timeBase.num == 0 || timeBase.den == 0) return 0;
    int64_t scaledNum = 0;
    if (__builtin_mul_overflow(timeBase.num, kTicksPerSecond, &scaledNum)) return 0;
    return detail::MulDivRound(ticks, timeBase.den, scaledNum);
}

bool RateUsesDropFrame(const Rational& rate) {
    if (rate.den == 0 || rate.num == kInt64Min || rate.den == kInt64Min) return false;
    int64_t a = rate.num < 0 ? -rate.num : rate.num;
    int64_t b = rate.den < 0 ? -rate.den : rate.den;
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    int64_t num = rate.num / a;
    int64_t den = rate.den / a;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return den == 1001 && (num == 30000 || num == 60000);
}

TimeCode TicksToTimeCode(int64_t ticks, const Rational& rate) {
    TimeCode tc;
    if (rate.num == 0 || rate.den == 0) return tc;
    tc.dropFrame = RateUsesDropFrame(rate);
    tc.negative = ticks < 0;
    const int64_t fps = NominalFramesPerSecond(rate);
    int64_t scaled = 0;
    const int64_t perFrame = TicksPerRateUnit(rate, &scaled) ? TicksPerFrame(rate) : 0;
    const uint64_t n = perFrame < 1 ? 0 : Magnitude(ticks) / static_cast<uint64_t>(perFrame);
    if (fps < 1) return tc;
    const uint64_t N = static_cast<uint64_t>(fps);

    uint64_t totalSeconds = 0;
    uint64_t frames = 0;
    if (!tc.dropFrame) {
        totalSeconds = n / N;
        frames = n % N;
    } else {
        const uint64_t d = N / 15;
        const uint64_t perMinute = 60 * N - d;
        const uint64_t perTenMinutes = 10 * perMinute + d;
        const uint64_t block = n / perTenMinutes;
        const uint64_t m = n % perTenMinutes;
        const uint64_t minute = m < d ? 0 : (m - d) / perMinute;
        const uint64_t label = m - minute * perMinute;
        totalSeconds = (10 * block + minute) * 60 + label / N;
        frames = label % N;
    }
    tc.hours = ClampToInt32(totalSeconds / 3600);
    tc.minutes = static_cast<int32_t>((totalSeconds / 60) % 60);
    tc.seconds = static_cast<int32_t>(totalSeconds % 60);
    tc.frames = ClampToInt32(frames);
    return tc;
}

std::wstring FormatTimeCode(const TimeCode& timeCode) {
    wchar_t buffer[96];
    std::swprintf(buffer, std::size(buffer), L"%ls%02d:%02d:%02d%lc%02d", timeCode.negative ? L"-" : L"",
                  timeCode.hours, timeCode.minutes, timeCode.seconds,
                  static_cast<wint_t>(timeCode.dropFrame ? L';' : L':'), timeCode.frames);
    return buffer;
}

std::wstring FormatTimeCodeCompact(const TimeCode& timeCode) {
    if (timeCode.hours != 0) return FormatTimeCode(timeCode);
    wchar_t buffer[96];
    const wchar_t* sign = timeCode.negative ? L"-" : L"";
    const auto separator = static_cast<wint_t>(timeCode.dropFrame ? L';' : L':');
    if (timeCode.minutes != 0) {
        std::swprintf(buffer, std::size(buffer), L"%ls%02d:%02d%lc%02d", sign, timeCode.minutes,
                      timeCode.seconds, separator, timeCode.frames);
    } else {
        std::swprintf(buffer, std::size(buffer), L"%ls%02d%lc%02d", sign, timeCode.seconds, separator,
                      timeCode.frames);
    }
    return buffer;
}

std::wstring FormatTicks(int64_t ticks, const Rational& rate) {
    return FormatTimeCode(TicksToTimeCode(ticks, rate));
}

std::wstring FormatDurationShort(int64_t ticks) {
    const auto totalSeconds =
        static_cast<long long>(Magnitude(ticks) / static_cast<uint64_t>(kTicksPerSecond));
    const wchar_t* sign = ticks < 0 ? L"-" : L"";
    wchar_t buffer[96];
    if (totalSeconds >= 3600) {
        std::swprintf(buffer, std::size(buffer), L"%ls%lld:%02lld:%02lld", sign, totalSeconds / 3600,
                      (totalSeconds / 60) % 60, totalSeconds % 60);
    } else {
        std::swprintf(buffer, std::size(buffer), L"%ls%lld:%02lld", sign, totalSeconds / 60,
                      totalSeconds % 60);
    }
    return buffer;
}

bool ParseTimeCode(std::wstring_view text, const Rational& rate, int64_t* out) {
    if (out == nullptr || rate.num == 0 || rate.den == 0) return false;
    text = Trimmed(text);
    if (text.empty()) return false;
    const bool negative = text.front() == L'-';
    if (negative) {
        text.remove_prefix(1);
        if (text.empty()) return false;
    }

    constexpr int64_t kMaxGroupValue = 1'000'000;
    int64_t groups[4] = {};
    int groupCount = 0;
    bool sawSemicolon = false;
    size_t start = 0;
    while (true) {
        const size_t end = text.find_first_of(L".:;", start);
        const std::wstring_view group =
            text.substr(start, end == std::wstring_view::npos ? text.npos : end - start);
        int64_t value = 0;
        if (groupCount == 4 || !ParseDigits(group, &value) || value > kMaxGroupValue) return false;
        groups[groupCount++] = value;
        if (end == std::wstring_view::npos) break;
        sawSemicolon = sawSemicolon || text[end] == L';';
        start = end + 1;
    }

    const int64_t fps = NominalFramesPerSecond(rate);
    if (fps < 1) return false;

    int64_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    frames = groups[groupCount - 1];
    if (groupCount >= 2) seconds = groups[groupCount - 2];
    if (groupCount >= 3) minutes = groups[groupCount - 3];
    if (groupCount == 4) hours = groups[0];
    if (groupCount >= 2 && (frames >= fps || seconds > 59 || minutes > 59)) return false;

    int64_t count = 0;
    if (!ComposeFrameCount(hours, minutes, seconds, frames, fps, &count)) return false;
    if (sawSemicolon && RateUsesDropFrame(rate) && !SubtractDroppedLabels(hours, minutes, fps, &count))
        return false;

    int64_t ticks = 0;
    if (!FrameCountToTicks(count, rate, &ticks)) return false;
    *out = negative ? -ticks : ticks;
    return true;
}

bool ParseTimeCodeEntry(std::wstring_view text, const Rational& rate, int64_t currentTime, int64_t* out) {
    if (out == nullptr || rate.num == 0 || rate.den == 0) return false;
    text = Trimmed(text);
    if (text.empty()) return false;
    const wchar_t first = text.front();

    if (first == L'+' || first == L'-') {
        const std::wstring_view rest = text.substr(1);
        if (rest.empty()) return false;
        if (AllDigits(rest)) {
            int64_t frames = 0;
            int64_t delta = 0;
            if (!ParseDigits(rest, &frames) || !FrameCountToTicks(frames, rate, &delta)) return false;
            if (first == L'-') delta = -delta;
            int64_t sum = 0;
            if (__builtin_add_overflow(currentTime, delta, &sum)) return false;
            *out = sum;
            return true;
        }
        // Only a minus sign may lead an absolute time.
        if (first == L'+' && ContainsSeparator(rest)) return false;
    }

    if (first == L'.') {
        int64_t frames = 0;
        int64_t ticks = 0;
        if (!ParseDigits(text.substr(1), &frames) || !FrameCountToTicks(frames, rate, &ticks)) return false;
        *out = ticks;
        return true;
    }

    const int64_t fps = NominalFramesPerSecond(rate);
    if (text.back() == L'.') {
        const size_t lastNonDot = text.find_last_not_of(L'.');
        if (lastNonDot == std::wstring_view::npos) return false;
        const size_t dots = text.size() - lastNonDot - 1;
        if (dots > 3 || fps < 1) return false;
        int64_t count = 0;
        if (!ParseDigits(text.substr(0, lastNonDot + 1), &count)) return false;
        static constexpr int64_t kSecondsPerUnit[] = {1, 60, 3600};
        int64_t frames = 0;
        int64_t ticks = 0;
        if (__builtin_mul_overflow(count, kSecondsPerUnit[dots - 1], &frames) ||
            __builtin_mul_overflow(frames, fps, &frames) || !FrameCountToTicks(frames, rate, &ticks))
            return false;
        *out = ticks;
        return true;
    }

    if (ContainsSeparator(text)) return ParseTimeCode(text, rate, out);

    int64_t packed = 0;
    if (fps < 1 || !ParseDigits(text, &packed)) return false;
    const int64_t frames = packed % 100;
    const int64_t seconds = (packed / 100) % 100;
    const int64_t minutes = (packed / 10'000) % 100;
    const int64_t hours = packed / 1'000'000;
    int64_t count = 0;
    if (!ComposeFrameCount(hours, minutes, seconds, frames, fps, &count)) return false;
    if (RateUsesDropFrame(rate) && minutes < 60 && seconds < 60 && frames < fps) {
        if (!SubtractDroppedLabels(hours, minutes, fps, &count) || count < 0) return false;
    }
    int64_t ticks = 0;
    if (!FrameCountToTicks(count, rate, &ticks)) return false;
    *out = ticks;
    return true;
}

}  // namespace vy
