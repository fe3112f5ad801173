#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vy::detail {

// Appends the UTF-8 form of one scalar; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8Scalar(std::string& text, unsigned scalar);

}  // namespace vy::detail

namespace vy::platform {

// The one in-memory form of JSON: a plain value that owns and deep-copies everything it holds.
// Reads never fail: a value of another kind answers with the caller's default or a shared empty value,
// so readers of documents of an older, newer or damaged shape fall back member by member.
class Json {
public:
    enum class Kind : uint8_t { Null, Bool, Int, Uint, Double, String, Array, Object };
    using Array = std::vector<Json>;
    // Byte-wise key order; the transparent comparison lets lookups take a string view.
    using Object = std::map<std::string, Json, std::less<>>;

    constexpr Json() noexcept : kind_(Kind::Null), int_(0) {}
    Json(bool value) noexcept : kind_(Kind::Bool), bool_(value) {}
    template <std::signed_integral T>
    Json(T value) noexcept : kind_(Kind::Int), int_(static_cast<long long>(value)) {}
    // bool is an unsigned integral type too; the plain bool constructor wins over this template.
    template <std::unsigned_integral T>
    Json(T value) noexcept : kind_(Kind::Uint), uint_(static_cast<unsigned long long>(value)) {}
    Json(float value) noexcept : kind_(Kind::Double), double_(value) {}
    Json(double value) noexcept : kind_(Kind::Double), double_(value) {}
    Json(std::string value) noexcept : kind_(Kind::String), string_(std::move(value)) {}
    Json(const char* value) : kind_(Kind::String), string_(value != nullptr ? value : "") {}
    Json(Array value) noexcept : kind_(Kind::Array), array_(std::move(value)) {}
    Json(Object value) noexcept : kind_(Kind::Object), object_(std::move(value)) {}

    Json(const Json& other);
    Json(Json&& other) noexcept;
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json() { Destroy(); }

    static Json MakeObject() { return Json(Object()); }
    // Returned by lookups that find nothing; never modified.
    static const Json& NullValue() noexcept;

    Kind GetKind() const noexcept { return kind_; }
    bool IsNull() const noexcept { return kind_ == Kind::Null; }
    bool IsBool() const noexcept { return kind_ == Kind::Bool; }
    bool IsInt() const noexcept { return kind_ == Kind::Int; }
    bool IsUint() const noexcept { return kind_ == Kind::Uint; }
    bool IsDouble() const noexcept { return kind_ == Kind::Double; }
    bool IsNumber() const noexcept { return IsInt() || IsUint() || IsDouble(); }
    bool IsString() const noexcept { return kind_ == Kind::String; }
    bool IsArray() const noexcept { return kind_ == Kind::Array; }
    bool IsObject() const noexcept { return kind_ == Kind::Object; }

    bool AsBool(bool def) const noexcept;
    long long AsInt(long long def) const noexcept;
    unsigned long long AsUint(unsigned long long def) const noexcept;
    double AsDouble(double def) const noexcept;
    std::string AsString(std::string def) const;
    std::wstring AsWide(std::wstring def) const;

    // These stay valid while this value is neither changed nor destroyed.
    const std::string& AsStringRef() const noexcept;
    const Array& AsArray() const noexcept;
    const Object& AsObject() const noexcept;
    const Json& operator[](std::string_view key) const noexcept;
    const Json& operator[](size_t index) const noexcept;
    bool Has(std::string_view key) const noexcept;
    size_t Size() const noexcept;

    // Both turn a value of another kind into an empty object or array first; both return *this to chain.
    Json& Set(std::string key, Json value);
    Json& Push(Json value);

    // One JSON value, optionally inside whitespace and behind a UTF-8 byte-order mark. On failure *out is
    // untouched and *error names the fault and ends in " at byte <offset>". `admit` is asked before
    // memory is claimed, so that a document from an untrusted source can be bounded.
    static bool Parse(std::string_view text, Json* out, std::string* error = nullptr,
                      const std::function<bool()>& cancel = {}, const std::function<bool(size_t)>& admit = {},
                      bool rejectDuplicateKeys = false);
    // Compact for indent 0 or less; otherwise `indent` spaces per level and a final line feed.
    std::string Write(int indent = 0) const;
    // As Write, but never builds more than `limit` bytes and stops when `cancel` asks to.
    bool WriteBounded(std::string* out, size_t limit, std::string* error = nullptr,
                      const std::function<bool()>& cancel = {}, int indent = 0) const;

    // The outcome of reading a durable document with its backup.
    struct Load {
        enum class Status { Missing = 0, Loaded = 1, Recovered = 2, Canceled = 3, Unreadable = 4 };
        Status status = Status::Missing;
        std::string primaryError;  // why the main file was not used
        std::string backupError;   // why the backup was not used
    };

    // Reads and parses a whole file. On failure *out is untouched and *error says why.
    static bool ReadFile(const std::filesystem::path& file, Json* out, std::string* error = nullptr,
                         const std::function<bool()>& cancel = {}, size_t maxBytes = SIZE_MAX);
    // Reads a document that is committed with a backup: falls back to the backup, restores the main file
    // from it, and sets aside once, as ".unreadable", any file that could not be used. `accept` refuses
    // values this version cannot use.
    static Load ReadFileWithBackup(const std::filesystem::path& file, Json* out,
                                   const std::function<bool(const Json&)>& accept = {},
                                   const std::function<bool()>& cancel = {}, size_t maxBytes = SIZE_MAX);
    // Commits the text atomically, keeping the previous version as the backup.
    static bool WriteFile(const std::filesystem::path& file, const Json& value, int indent);

private:
    // True for arrays and objects, the kinds that another value can live inside.
    bool OwnsValues() const noexcept;
    void Destroy() noexcept;
    void MoveFrom(Json& other) noexcept;
    void CopyFrom(const Json& other);
    void CopyScalar(const Json& other) noexcept;

    Kind kind_;
    union {
        bool bool_;
        long long int_;
        unsigned long long uint_;
        double double_;
        std::string string_;
        Array array_;
        Object object_;
    };
};

}  // namespace vy::platform
