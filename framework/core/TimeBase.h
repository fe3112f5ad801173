#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vy {

// 2^12 * 3^4 * 5^6 * 7^2: every common frame rate and sample rate divides a second exactly.
inline constexpr int64_t kTicksPerSecond = 254'016'000'000;

// A frame rate (num/den frames per second) or a stream time base (num/den seconds per unit).
// Never reduced when stored; a zero num or den means "no rate".
struct Rational {
    int64_t num = 0;
    int64_t den = 0;

    bool operator==(const Rational&) const = default;
};

// a.num/a.den == b.num/b.den, compared as 128-bit products so no value overflows.
inline bool SameRatio(const Rational& a, const Rational& b) {
    return static_cast<__int128>(a.num) * b.den == static_cast<__int128>(b.num) * a.den;
}

// The broken-down form of a time at a frame rate; the numbers describe the magnitude.
struct TimeCode {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    bool negative = false;
    bool dropFrame = false;

    bool operator==(const TimeCode&) const = default;
};

namespace detail {

// a*b/c through a 128-bit product, rounded to nearest with halves away from zero; saturates; c == 0 gives 0.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c);
// As MulDivRound, truncated toward zero.
int64_t MulDivTruncate(int64_t a, int64_t b, int64_t c);

}  // namespace detail

// Every conversion treats a zero num or den as "no rate" and returns its fallback. A rate whose den is so
// large that den * kTicksPerSecond leaves 64 bits (above 36,310,201) is treated the same way.

// The index of the frame that contains the time, rounding toward minus infinity.
int64_t TicksToFrame(int64_t ticks, const Rational& rate);
int64_t FrameToTicks(int64_t frame, const Rational& rate);
int64_t SnapToFrame(int64_t ticks, const Rational& rate);
// An exact half goes to the later frame; the input comes back when the rate is unusable.
int64_t SnapToNearestFrame(int64_t ticks, const Rational& rate);
int64_t TicksToSamples(int64_t ticks, int32_t sampleRate);
int64_t TicksToStreamTime(int64_t ticks, const Rational& timeBase);

// True for 30000/1001 and 60000/1001 in any unreduced form.
bool RateUsesDropFrame(const Rational& rate);
TimeCode TicksToTimeCode(int64_t ticks, const Rational& rate);
std::wstring FormatTimeCode(const TimeCode& timeCode);
// Leaves out zero hours, then zero minutes; the time ruler labels with it.
std::wstring FormatTimeCodeCompact(const TimeCode& timeCode);
std::wstring FormatTicks(int64_t ticks, const Rational& rate);
std::wstring FormatDurationShort(int64_t ticks);

// Timecode text ("[-]HH:MM:SS:FF", fewer groups, '.', ':' and ';' mixed) to ticks. On refusal returns false
// and leaves *out untouched.
bool ParseTimeCode(std::wstring_view text, const Rational& rate, int64_t* out);
// What a user types into a timecode field: relative frames ("+10"), an absolute frame (".12"), seconds,
// minutes or hours ("5.", "2..", "1..."), a timecode, or packed digits ("1000" is 10 s).
bool ParseTimeCodeEntry(std::wstring_view text, const Rational& rate, int64_t currentTime, int64_t* out);

}  // namespace vy
