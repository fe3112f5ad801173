#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "framework/platform/Json.h"

namespace vy::detail {

void AppendUtf8Scalar(std::string& text, unsigned scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = 0xFFFD;
    if (scalar < 0x80) {
        text.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        const char bytes[] = {static_cast<char>(0xC0 | (scalar >> 6)),
                              static_cast<char>(0x80 | (scalar & 0x3F))};
        text.append(bytes, 2);
    } else if (scalar < 0x10000) {
        const char bytes[] = {static_cast<char>(0xE0 | (scalar >> 12)),
                              static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (scalar & 0x3F))};
        text.append(bytes, 3);
    } else {
        const char bytes[] = {
            static_cast<char>(0xF0 | (scalar >> 18)), static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)), static_cast<char>(0x80 | (scalar & 0x3F))};
        text.append(bytes, 4);
    }
}

}  // namespace vy::detail

namespace vy::platform {

namespace {

constexpr size_t kPollInterval = 4096;
constexpr size_t kMaxStringRun = 4096;
constexpr int kMaxDepth = 100;
constexpr size_t kNoPoll = std::numeric_limits<size_t>::max();

// Byte counts put to the admission callback; they approximate what each claim costs in memory.
constexpr size_t kObjectAdmission = 64;
constexpr size_t kMemberAdmission = 120;
constexpr size_t kElementAdmission = 32;
constexpr size_t kArraySlotAdmission = 64;
constexpr size_t kMaxArrayCapacity = size_t{1} << 58;

inline bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Index of the first double quote or backslash in [from, to), or `to`; eight bytes at a time.
inline size_t FindQuoteOrBackslash(const char* text, size_t from, size_t to) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    constexpr uint64_t kQuotes = kOnes * '"';
    constexpr uint64_t kBackslashes = kOnes * '\\';
    size_t at = from;
    while (to - at >= 8) {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        const uint64_t quotes = word ^ kQuotes;
        const uint64_t backslashes = word ^ kBackslashes;
        // The lowest flagged byte is exact: borrows only travel upward from a true zero byte.
        const uint64_t found =
            ((quotes - kOnes) & ~quotes & kHighs) | ((backslashes - kOnes) & ~backslashes & kHighs);
        if (found != 0) return at + static_cast<size_t>(__builtin_ctzll(found) / 8);
        at += 8;
    }
    while (at < to && text[at] != '"' && text[at] != '\\') ++at;
    return at;
}

// The two-byte escapes: each byte and the letter after its backslash.
constexpr std::pair<char, char> kTwoByteEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                                     {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};

// What a two-byte escape stands for, by the letter after the backslash; 0 for no such escape.
constexpr std::array<char, 256> kUnescaped = [] {
    std::array<char, 256> table{};
    for (const auto& [byte, letter] : kTwoByteEscapes) table[static_cast<unsigned char>(letter)] = byte;
    table['/'] = '/';  // read, but never written
    return table;
}();

class Parser {
public:
    Parser(std::string_view text, const std::function<bool()>& cancel,
           const std::function<bool(size_t)>& admit, bool rejectDuplicateKeys)
        : text_(text), cancel_(cancel), admit_(admit), rejectDuplicateKeys_(rejectDuplicateKeys) {
        if (text_.size() >= 3 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.remove_prefix(3);
    }

    bool Run(Json& out) {
        if (cancel_) {
            nextPoll_ = kPollInterval;
            if (cancel_()) return Fail("canceled", 0);
        }
        if (!SkipWhitespace() || !ParseValue(0, out) || !SkipWhitespace()) return false;
        if (pos_ < text_.size()) return Fail("trailing content", pos_);
        return true;
    }

    std::string ErrorText() const {
        return std::string(message_) + " at byte " + std::to_string(errorOffset_);
    }

private:
    bool Fail(const char* message, size_t offset) {
        if (!failed_) {
            failed_ = true;
            message_ = message;
            errorOffset_ = offset;
        }
        return false;
    }

    // Without a cancel callback nextPoll_ never comes within reach, so this is one comparison.
    bool Poll() {
        if (pos_ < nextPoll_) return true;
        nextPoll_ = pos_ + kPollInterval;
        return cancel_() ? Fail("canceled", pos_) : true;
    }

    bool Admit(size_t bytes) { return admit_(bytes) ? true : Fail("storage admission refused", pos_); }

    bool SkipWhitespace() {
        while (pos_ < text_.size() && IsWhitespace(text_[pos_])) {
            if (!Poll()) return false;
            ++pos_;
        }
        return true;
    }

    bool ParseValue(int depth, Json& out) {
        if (failed_ || !Poll()) return false;
        if (depth > kMaxDepth) return Fail("nesting too deep", pos_);
        if (pos_ >= text_.size()) return Fail("unexpected end of input", pos_);
        switch (text_[pos_]) {
            case '"': {
                std::string text;
                if (!ParseString(text)) return false;
                out = Json(std::move(text));
                return true;
            }
            case '[':
                return ParseArray(depth, out);
            case '{':
                return ParseObject(depth, out);
            case 't':
                return ParseLiteral("true", "expected true", Json(true), out);
            case 'f':
                return ParseLiteral("false", "expected false", Json(false), out);
            case 'n':
                return ParseLiteral("null", "expected null", Json(), out);
            default:
                return ParseNumber(out);
        }
    }

    bool ParseLiteral(std::string_view word, const char* message, Json value, Json& out) {
        if (text_.compare(pos_, word.size(), word) != 0) return Fail(message, pos_);
        pos_ += word.size();
        out = std::move(value);
        return true;
    }

    // With an admission callback the parser decides string growth itself, so that each claim can be
    // refused before it happens.
    bool ReserveString(std::string& text, size_t more) {
        if (!admit_ || text.capacity() - text.size() >= more) return true;
        if (more > text.max_size() - text.size()) return Fail("string too large", pos_);
        const size_t grown =
            text.capacity() + std::min(text.capacity() / 2, text.max_size() - text.capacity());
        const size_t capacity = std::max(text.size() + more, grown);
        if (!Admit(capacity + 1)) return false;
        text.reserve(capacity);
        return true;
    }

    // pos_ is at the opening quote.
    bool ParseString(std::string& out) {
        ++pos_;
        const char* bytes = text_.data();
        for (;;) {
            if (!Poll()) return false;
            const size_t runEnd =
                FindQuoteOrBackslash(bytes, pos_, std::min(text_.size(), pos_ + kMaxStringRun));
            if (runEnd > pos_) {
                if (!ReserveString(out, runEnd - pos_)) return false;
                out.append(bytes + pos_, runEnd - pos_);
                pos_ = runEnd;
            }
            if (pos_ >= text_.size()) return Fail("unterminated string", pos_);
            if (bytes[pos_] == '"') {
                ++pos_;
                return true;
            }
            if (bytes[pos_] == '\\' && !ParseEscape(out)) return false;
        }
    }

    bool ReadHexUnit(size_t at, unsigned& unit) {
        if (text_.size() - at < 4) return Fail("bad \\u escape", at);
        unit = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int digit = HexValue(text_[at + i]);
            if (digit < 0) return Fail("bad \\u escape", at);
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        return true;
    }

    // pos_ is at the backslash.
    bool ParseEscape(std::string& out) {
        if (pos_ + 1 >= text_.size()) return Fail("unterminated escape", text_.size());
        const unsigned char kind = static_cast<unsigned char>(text_[pos_ + 1]);
        if (kind == 'u') return ParseUnicodeEscape(out);
        const char plain = kUnescaped[kind];
        if (plain == 0) return Fail("unknown escape", pos_ + 2);
        if (!ReserveString(out, 1)) return false;
        out.push_back(plain);
        pos_ += 2;
        return true;
    }

    bool ParseUnicodeEscape(std::string& out) {
        if (!ReserveString(out, 4)) return false;
        unsigned unit = 0;
        if (!ReadHexUnit(pos_ + 2, unit)) return false;
        pos_ += 6;
        unsigned scalar = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            scalar = 0xFFFD;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            scalar = 0xFFFD;
            if (text_.size() - pos_ >= 2 && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
                unsigned low = 0;
                if (!ReadHexUnit(pos_ + 2, low)) return false;
                pos_ += 6;
                // A second unit that is not a low surrogate is swallowed with the lone high one.
                if (low >= 0xDC00 && low <= 0xDFFF)
                    scalar = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        vy::detail::AppendUtf8Scalar(out, scalar);
        return true;
    }

    bool ScanDigits() {
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            if (!Poll()) return false;
            ++pos_;
        }
        return true;
    }

    bool ParseNumber(Json& out) {
        const char* bytes = text_.data();
        const size_t size = text_.size();
        const size_t start = pos_;
        const bool negative = bytes[pos_] == '-';
        if (negative) ++pos_;
        if (pos_ >= size) return Fail("invalid number", pos_);
        if (bytes[pos_] == '0') {
            if (!Poll()) return false;
            ++pos_;
            if (pos_ < size && IsDigit(bytes[pos_])) return Fail("invalid number", pos_);
        } else if (bytes[pos_] >= '1' && bytes[pos_] <= '9') {
            if (!ScanDigits()) return false;
        } else {
            return Fail("invalid number", pos_);
        }
        const size_t integerEnd = pos_;
        bool integral = true;
        if (pos_ < size && bytes[pos_] == '.') {
            integral = false;
            ++pos_;
            if (pos_ >= size || !IsDigit(bytes[pos_])) return Fail("invalid number", pos_);
            if (!ScanDigits()) return false;
        }
        if (pos_ < size && (bytes[pos_] == 'e' || bytes[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ < size && (bytes[pos_] == '+' || bytes[pos_] == '-')) ++pos_;
            if (pos_ >= size || !IsDigit(bytes[pos_])) return Fail("invalid number", pos_);
            if (!ScanDigits()) return false;
        }

        if (integral) {
            unsigned long long magnitude = 0;
            bool fits = true;
            for (size_t i = start + (negative ? 1 : 0); i < integerEnd && fits; ++i) {
                fits = !__builtin_mul_overflow(magnitude, 10ULL, &magnitude) &&
                       !__builtin_add_overflow(magnitude, static_cast<unsigned long long>(bytes[i] - '0'),
                                               &magnitude);
            }
            constexpr unsigned long long kIntMax = static_cast<unsigned long long>(INT64_MAX);
            if (fits && !negative) {
                out = magnitude <= kIntMax ? Json(static_cast<long long>(magnitude)) : Json(magnitude);
                return true;
            }
            if (fits && magnitude <= kIntMax + 1) {
                // Negating in unsigned arithmetic reaches the least signed value without overflow.
                out = Json(static_cast<long long>(0ULL - magnitude));
                return true;
            }
        }

        const size_t length = pos_ - start;
        if (admit_) {
            if (length > std::numeric_limits<size_t>::max() / 2 - 1)
                return Fail("storage request too large", pos_);
            if (!Admit((length + 1) * 2)) return false;
        }
        double value = 0;
        const auto [end, status] = std::from_chars(bytes + start, bytes + pos_, value);
        if (status != std::errc() || end != bytes + pos_ || !std::isfinite(value))
            return Fail("number out of range", pos_);
        out = Json(value);
        return true;
    }

    // pos_ is at the opening bracket.
    bool ParseArray(int depth, Json& out) {
        ++pos_;
        if (!SkipWhitespace()) return false;
        Json::Array items;
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            out = Json(std::move(items));
            return true;
        }
        for (;;) {
            if (admit_) {
                Json element;
                if (!ParseValue(depth + 1, element) || !AdmitElement(items)) return false;
                items.push_back(std::move(element));
            } else if (!ParseValue(depth + 1, items.emplace_back())) {
                return false;
            }
            const Next next = AfterItem(']', "unterminated array", "expected , or ] in array");
            if (next == Next::Failed || (next == Next::More && !SkipWhitespace())) return false;
            if (next == Next::Closed) {
                out = Json(std::move(items));
                return true;
            }
        }
    }

    enum class Next { More, Closed, Failed };

    // After an element or member: whitespace, then the closing bracket or a comma.
    Next AfterItem(char closer, const char* unterminated, const char* expected) {
        if (!SkipWhitespace()) return Next::Failed;
        if (pos_ >= text_.size()) {
            Fail(unterminated, pos_);
            return Next::Failed;
        }
        const char next = text_[pos_];
        if (next != closer && next != ',') {
            Fail(expected, pos_);
            return Next::Failed;
        }
        ++pos_;
        return next == closer ? Next::Closed : Next::More;
    }

    bool AdmitElement(Json::Array& items) {
        if (items.size() == items.capacity()) {
            const size_t size = items.size();
            const size_t capacity = std::max(size + 1, size + size / 2);
            if (capacity >= kMaxArrayCapacity) return Fail("storage request too large", pos_);
            if (!Admit(kArraySlotAdmission * capacity)) return false;
            items.reserve(capacity);
        }
        return Admit(kElementAdmission);
    }

    // pos_ is at the opening brace.
    bool ParseObject(int depth, Json& out) {
        ++pos_;
        if (admit_ && !Admit(kObjectAdmission)) return false;
        if (!SkipWhitespace()) return false;
        Json::Object members;
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            out = Json(std::move(members));
            return true;
        }
        for (;;) {
            if (!SkipWhitespace()) return false;
            if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a quoted key", pos_);
            std::string key;
            if (!ParseString(key)) return false;
            // Documents this system wrote list their keys in order, so try the end before searching.
            const auto place =
                members.empty() || members.rbegin()->first < key ? members.end() : members.lower_bound(key);
            const bool repeated = place != members.end() && place->first == key;
            if (repeated && rejectDuplicateKeys_) return Fail("duplicate object key", pos_);
            if (!SkipWhitespace()) return false;
            if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected : after key", pos_);
            ++pos_;
            if (!SkipWhitespace()) return false;
            Json value;
            if (!ParseValue(depth + 1, value)) return false;
            if (admit_ && !Admit(kMemberAdmission)) return false;
            // The map is untouched while the value is parsed, so `place` is still the right spot.
            if (repeated) {
                place->second = std::move(value);
            } else {
                members.emplace_hint(place, std::move(key), std::move(value));
            }
            const Next next = AfterItem('}', "unterminated object", "expected , or } in object");
            if (next == Next::Failed) return false;
            if (next == Next::Closed) {
                out = Json(std::move(members));
                return true;
            }
        }
    }

    std::string_view text_;
    const std::function<bool()>& cancel_;
    const std::function<bool(size_t)>& admit_;
    const bool rejectDuplicateKeys_;
    size_t pos_ = 0;
    size_t nextPoll_ = kNoPoll;
    bool failed_ = false;
    const char* message_ = "invalid JSON";
    size_t errorOffset_ = 0;
};

// Length of the leading run of `text` that is written without escapes; eight bytes at a time.
inline size_t PlainPrefix(const char* text, size_t length) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    size_t at = 0;
    while (length - at >= 8) {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        const uint64_t quotes = word ^ (kOnes * '"');
        const uint64_t backslashes = word ^ (kOnes * '\\');
        // Each test flags its lowest hit exactly, so the lowest flag of the three is a real one.
        const uint64_t found = ((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes) |
                               ((word - kOnes * 0x20) & ~word);
        if ((found & kHighs) != 0) return at + static_cast<size_t>(__builtin_ctzll(found & kHighs) / 8);
        at += 8;
    }
    while (at < length) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == '"' || c == '\\') break;
        ++at;
    }
    return at;
}

constexpr uint64_t kPowersOf10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

// The 17 significant digits of |value| rounded half to even, with the decimal exponent of the first one,
// computed exactly in 128-bit integers. Covers 1e-6 <= |value| < 1e19, where every double needs at most
// 128 bits; answers false elsewhere.
bool SeventeenDigits(double value, uint64_t& digits, int& exponent) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-6 && magnitude < 1e19)) return false;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t mantissa = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;  // value = mantissa * 2^this
    using Wide = unsigned __int128;
    // floor(log10(2^k)) for the binary exponent k: at most one below the decimal exponent.
    const int binaryMagnitude = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    exponent =
        binaryMagnitude >= 0 ? (binaryMagnitude * 78913) >> 18 : -((-binaryMagnitude * 78913 + 262143) >> 18);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int scale = 16 - exponent;  // digits = |value| * 10^scale
        if (scale > 22 || scale < -4) return false;
        Wide quotient;
        int roundUp;  // remainder against one half: -1 below, 0 a tie, 1 above
        if (scale >= 0) {
            const Wide scaled = static_cast<Wide>(mantissa) * kPowersOf10[std::min(scale, 19)] *
                                (scale > 19 ? kPowersOf10[scale - 19] : 1);
            if (binaryExponent >= 0) {
                if (binaryExponent > 12) return false;
                quotient = scaled << binaryExponent;
                roundUp = -1;
            } else {
                const int shift = -binaryExponent;
                const Wide remainder = scaled & ((static_cast<Wide>(1) << shift) - 1);
                const Wide half = static_cast<Wide>(1) << (shift - 1);
                quotient = scaled >> shift;
                roundUp = remainder < half ? -1 : (remainder == half ? 0 : 1);
            }
        } else {
            if (binaryExponent < 0 || binaryExponent > 11) return false;
            const uint64_t whole = mantissa << binaryExponent;
            const uint64_t divisor = kPowersOf10[-scale];
            quotient = whole / divisor;
            const uint64_t twice = (whole % divisor) * 2;
            roundUp = twice < divisor ? -1 : (twice == divisor ? 0 : 1);
        }
        if (quotient >= kPowersOf10[17]) {
            ++exponent;
            continue;
        }
        if (quotient < kPowersOf10[16]) {
            --exponent;
            continue;
        }
        if (roundUp > 0 || (roundUp == 0 && (quotient & 1) != 0)) ++quotient;
        if (quotient == kPowersOf10[17]) {
            quotient = kPowersOf10[16];
            ++exponent;
        }
        digits = static_cast<uint64_t>(quotient);
        return true;
    }
    return false;
}

// Writes exactly `count` decimal digits of `value` (zero-padded), two at a time from the right.
char* WriteDigits(char* out, uint64_t value, int count) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* at = out + count;
    while (at - out >= 2) {
        at -= 2;
        std::memcpy(at, kPairs + (value % 100) * 2, 2);
        value /= 100;
    }
    if (at > out) *--at = static_cast<char>('0' + value % 10);
    return out + count;
}

// "%.17g" of a finite double in the C locale. The common range is formatted here from exact digits,
// the rest by the library; both give the same text.
char* WriteDouble(double value, char* out, char* end) {
    uint64_t digits = 0;
    int exponent = 0;
    if (value == 0) {
        if (std::signbit(value)) *out++ = '-';
        *out++ = '0';
        return out;
    }
    if (!SeventeenDigits(value, digits, exponent)) {
        return std::to_chars(out, end, value, std::chars_format::general, 17).ptr;
    }
    int length = 17;
    while (digits % 10 == 0) {  // %g drops trailing zeros
        digits /= 10;
        --length;
    }
    if (value < 0) *out++ = '-';
    if (exponent < -4 || exponent >= 17) {
        const uint64_t scale = kPowersOf10[length - 1];
        *out++ = static_cast<char>('0' + digits / scale);
        if (length > 1) {
            *out++ = '.';
            out = WriteDigits(out, digits % scale, length - 1);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        return WriteDigits(out, static_cast<uint64_t>(exponent < 0 ? -exponent : exponent), 2);
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i) *out++ = '0';
        return WriteDigits(out, digits, length);
    }
    const int whole = exponent + 1;
    if (length <= whole) {
        out = WriteDigits(out, digits, length);
        for (int i = length; i < whole; ++i) *out++ = '0';
        return out;
    }
    const uint64_t scale = kPowersOf10[length - whole];
    out = WriteDigits(out, digits / scale, whole);
    *out++ = '.';
    return WriteDigits(out, digits % scale, length - whole);
}

// Unbounded output: appends in place.
class StringOutput {
public:
    explicit StringOutput(std::string& text) : text_(text) {}
    void Piece(const char* bytes, size_t length) { text_.append(bytes, length); }
    void Char(char c) { text_.push_back(c); }
    void Spaces(size_t count) { text_.append(count, ' '); }
    void Plain(const char* bytes, size_t length) { text_.append(bytes, length); }

private:
    std::string& text_;
};

// Unwinds the bounded writer from any depth; never leaves WriteBounded.
struct WriteStopped {
    bool canceled;
};

// Checks the limit before every piece, so text beyond the limit is never built.
class BoundedJsonOutput {
public:
    BoundedJsonOutput(size_t limit, const std::function<bool()>& cancel) : limit_(limit), cancel_(cancel) {}

    void Piece(const char* bytes, size_t length) {
        Check(length);
        text_.append(bytes, length);
    }
    void Char(char c) { Piece(&c, 1); }
    void Spaces(size_t count) {
        if (count == 0) return;
        Check(count);
        text_.append(count, ' ');
    }
    // Each plain byte is its own piece; appending in chunks that end at the limit or the next poll
    // behaves the same.
    void Plain(const char* bytes, size_t length) {
        while (length > 0) {
            Check(1);
            size_t chunk = std::min(length, limit_ - text_.size());
            if (cancel_) chunk = std::min(chunk, nextPoll_ - text_.size());
            text_.append(bytes, chunk);
            bytes += chunk;
            length -= chunk;
        }
    }
    void PollNow() {
        if (cancel_ && cancel_()) throw WriteStopped{true};
    }
    std::string& Text() { return text_; }

private:
    void Check(size_t length) {
        if (limit_ - text_.size() < length) throw WriteStopped{false};
        if (cancel_ && text_.size() >= nextPoll_) {
            nextPoll_ = text_.size() + kPollInterval;
            if (cancel_()) throw WriteStopped{true};
        }
    }

    std::string text_;
    size_t limit_;
    size_t nextPoll_ = kPollInterval;
    const std::function<bool()>& cancel_;
};

// The letter after the backslash for bytes written as a two-byte escape; 0 for the rest.
constexpr std::array<char, 256> kShortEscapes = [] {
    std::array<char, 256> table{};
    for (const auto& [byte, letter] : kTwoByteEscapes) table[static_cast<unsigned char>(byte)] = letter;
    return table;
}();

template <typename Output>
void WriteString(Output& output, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    output.Char('"');
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const size_t run = PlainPrefix(at, static_cast<size_t>(end - at));
        if (run > 0) output.Plain(at, run);
        at += run;
        if (at == end) break;
        const unsigned char c = static_cast<unsigned char>(*at++);
        if (kShortEscapes[c] != 0) {
            const char escape[2] = {'\\', kShortEscapes[c]};
            output.Piece(escape, 2);
        } else {
            const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            output.Piece(escape, 6);
        }
    }
    output.Char('"');
}

template <typename Output>
void WriteScalar(Output& output, const Json& value) {
    char buffer[32];
    std::to_chars_result written{buffer, std::errc()};
    switch (value.GetKind()) {
        case Json::Kind::Null:
            output.Piece("null", 4);
            return;
        case Json::Kind::Bool:
            if (value.AsBool(false)) {
                output.Piece("true", 4);
            } else {
                output.Piece("false", 5);
            }
            return;
        case Json::Kind::Int:
            written = std::to_chars(buffer, buffer + sizeof buffer, value.AsInt(0));
            break;
        case Json::Kind::Uint:
            written = std::to_chars(buffer, buffer + sizeof buffer, value.AsUint(0));
            break;
        case Json::Kind::Double: {
            const double number = value.AsDouble(0);
            if (!std::isfinite(number)) {
                output.Piece("0", 1);
                return;
            }
            written.ptr = WriteDouble(number, buffer, buffer + sizeof buffer);
            break;
        }
        default:
            return;
    }
    output.Piece(buffer, static_cast<size_t>(written.ptr - buffer));
}

template <typename Output>
void WriteValue(Output& output, const Json& value, size_t indent, size_t depth) {
    switch (value.GetKind()) {
        case Json::Kind::String:
            WriteString(output, value.AsStringRef());
            return;
        case Json::Kind::Array: {
            const Json::Array& items = value.AsArray();
            output.Char('[');
            bool first = true;
            for (const Json& item : items) {
                if (!first) output.Char(',');
                first = false;
                if (indent > 0) {
                    output.Char('\n');
                    output.Spaces(indent * (depth + 1));
                }
                WriteValue(output, item, indent, depth + 1);
            }
            if (indent > 0 && !items.empty()) {
                output.Char('\n');
                output.Spaces(indent * depth);
            }
            output.Char(']');
            return;
        }
        case Json::Kind::Object: {
            const Json::Object& members = value.AsObject();
            output.Char('{');
            bool first = true;
            for (const auto& [key, member] : members) {
                if (!first) output.Char(',');
                first = false;
                if (indent > 0) {
                    output.Char('\n');
                    output.Spaces(indent * (depth + 1));
                }
                WriteString(output, key);
                output.Char(':');
                if (indent > 0) output.Char(' ');
                WriteValue(output, member, indent, depth + 1);
            }
            if (indent > 0 && !members.empty()) {
                output.Char('\n');
                output.Spaces(indent * depth);
            }
            output.Char('}');
            return;
        }
        default:
            WriteScalar(output, value);
            return;
    }
}

}  // namespace

bool Json::Parse(std::string_view text, Json* out, std::string* error, const std::function<bool()>& cancel,
                 const std::function<bool(size_t)>& admit, bool rejectDuplicateKeys) {
    if (out == nullptr) return false;
    Parser parser(text, cancel, admit, rejectDuplicateKeys);
    Json value;
    if (!parser.Run(value)) {
        if (error != nullptr) *error = parser.ErrorText();
        return false;
    }
    *out = std::move(value);
    return true;
}

std::string Json::Write(int indent) const {
    std::string text;
    text.reserve(256);
    StringOutput output(text);
    const size_t step = indent > 0 ? static_cast<size_t>(indent) : 0;
    WriteValue(output, *this, step, 0);
    if (step > 0) text.push_back('\n');
    return text;
}

bool Json::WriteBounded(std::string* out, size_t limit, std::string* error,
                        const std::function<bool()>& cancel, int indent) const {
    if (out == nullptr) {
        if (error != nullptr) *error = "no JSON byte destination was provided";
        return false;
    }
    BoundedJsonOutput output(limit, cancel);
    const size_t step = indent > 0 ? static_cast<size_t>(indent) : 0;
    try {
        output.PollNow();
        WriteValue(output, *this, step, 0);
        if (step > 0) output.Char('\n');
        output.PollNow();
    } catch (const WriteStopped& stop) {
        if (error != nullptr)
            *error = stop.canceled ? "JSON write canceled" : "JSON exceeds the write size limit";
        return false;
    }
    *out = std::move(output.Text());
    if (error != nullptr) error->clear();
    return true;
}

}  // namespace vy::platform
