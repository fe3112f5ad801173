#include "framework/platform/Json.h"

#include <cmath>
#include <new>
#include <utility>

#include "framework/base/Text.h"

namespace vy::platform {

namespace {

constinit const Json kNullValue;
// Both are constant-initialised, so they exist before any other static initialiser can read them.
constinit const std::string kEmptyString;
constinit const Json::Array kEmptyArray;

const Json::Object& EmptyObject() {
    // The map cannot be constant-initialised; the function-local static is safe when threads race to it.
    static const Json::Object empty;
    return empty;
}

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

}  // namespace

Json::Json(const Json& other) : kind_(Kind::Null), int_(0) {
    CopyFrom(other);
}

Json::Json(Json&& other) noexcept : kind_(Kind::Null), int_(0) {
    MoveFrom(other);
}

bool Json::OwnsValues() const noexcept {
    return kind_ == Kind::Array || kind_ == Kind::Object;
}

Json& Json::operator=(const Json& other) {
    if (this == &other) return *this;
    if (!OwnsValues()) {
        Destroy();
        CopyFrom(other);
        return *this;
    }
    // Copy first: `other` may live inside this value.
    Json copy(other);
    Destroy();
    MoveFrom(copy);
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this == &other) return *this;
    if (!OwnsValues()) {
        Destroy();
        MoveFrom(other);
        return *this;
    }
    Json taken(std::move(other));
    Destroy();
    MoveFrom(taken);
    return *this;
}

void Json::Destroy() noexcept {
    switch (kind_) {
        case Kind::String:
            string_.~basic_string();
            break;
        case Kind::Array:
            array_.~Array();
            break;
        case Kind::Object:
            object_.~Object();
            break;
        default:
            break;
    }
    kind_ = Kind::Null;
    int_ = 0;
}

// Expects this value to be null; leaves `other` null.
void Json::MoveFrom(Json& other) noexcept {
    switch (other.kind_) {
        case Kind::String:
            new (&string_) std::string(std::move(other.string_));
            break;
        case Kind::Array:
            new (&array_) Array(std::move(other.array_));
            break;
        case Kind::Object:
            new (&object_) Object(std::move(other.object_));
            break;
        default:
            CopyScalar(other);
            break;
    }
    kind_ = other.kind_;
    other.Destroy();
}

// Expects this value to be null.
void Json::CopyFrom(const Json& other) {
    switch (other.kind_) {
        case Kind::String:
            new (&string_) std::string(other.string_);
            break;
        case Kind::Array:
            new (&array_) Array(other.array_);
            break;
        case Kind::Object:
            new (&object_) Object(other.object_);
            break;
        default:
            CopyScalar(other);
            break;
    }
    kind_ = other.kind_;
}

void Json::CopyScalar(const Json& other) noexcept {
    switch (other.kind_) {
        case Kind::Bool:
            bool_ = other.bool_;
            break;
        case Kind::Int:
            int_ = other.int_;
            break;
        case Kind::Uint:
            uint_ = other.uint_;
            break;
        case Kind::Double:
            double_ = other.double_;
            break;
        default:
            break;
    }
}

const Json& Json::NullValue() noexcept {
    return kNullValue;
}

bool Json::AsBool(bool def) const noexcept {
    switch (kind_) {
        case Kind::Bool:
            return bool_;
        case Kind::Int:
            return int_ != 0;
        case Kind::Uint:
            return uint_ != 0;
        default:
            return def;
    }
}

long long Json::AsInt(long long def) const noexcept {
    switch (kind_) {
        case Kind::Bool:
            return bool_ ? 1 : 0;
        case Kind::Int:
            return int_;
        case Kind::Uint:
            return uint_ <= static_cast<unsigned long long>(INT64_MAX) ? static_cast<long long>(uint_) : def;
        case Kind::Double: {
            const double value = double_;
            if (std::isnan(value)) return 0;
            // Halves round away from zero; the addition itself may round up (0.49999999999999994 gives 1).
            const double rounded = value >= 0 ? value + 0.5 : value - 0.5;
            if (rounded >= kTwoTo63) return INT64_MAX;
            if (rounded <= -kTwoTo63) return INT64_MIN;
            return static_cast<long long>(rounded);
        }
        default:
            return def;
    }
}

unsigned long long Json::AsUint(unsigned long long def) const noexcept {
    switch (kind_) {
        case Kind::Bool:
            return bool_ ? 1 : 0;
        case Kind::Int:
            return int_ >= 0 ? static_cast<unsigned long long>(int_) : def;
        case Kind::Uint:
            return uint_;
        case Kind::Double: {
            const double value = double_;
            // NaN fails both comparisons and so falls through to 0.
            if (value < 0 || value > kTwoTo64) return def;
            if (std::isnan(value)) return 0;
            const double rounded = value + 0.5;
            if (rounded >= kTwoTo64) return UINT64_MAX;
            return static_cast<unsigned long long>(rounded);
        }
        default:
            return def;
    }
}

double Json::AsDouble(double def) const noexcept {
    switch (kind_) {
        case Kind::Bool:
            return bool_ ? 1.0 : 0.0;
        case Kind::Int:
            return static_cast<double>(int_);
        case Kind::Uint:
            return static_cast<double>(uint_);
        case Kind::Double:
            return double_;
        default:
            return def;
    }
}

std::string Json::AsString(std::string def) const {
    return kind_ == Kind::String ? string_ : def;
}

std::wstring Json::AsWide(std::wstring def) const {
    return kind_ == Kind::String ? vy::ToWide(string_) : def;
}

const std::string& Json::AsStringRef() const noexcept {
    return kind_ == Kind::String ? string_ : kEmptyString;
}

const Json::Array& Json::AsArray() const noexcept {
    return kind_ == Kind::Array ? array_ : kEmptyArray;
}

const Json::Object& Json::AsObject() const noexcept {
    return kind_ == Kind::Object ? object_ : EmptyObject();
}

const Json& Json::operator[](std::string_view key) const noexcept {
    if (kind_ != Kind::Object) return kNullValue;
    const auto found = object_.find(key);
    return found != object_.end() ? found->second : kNullValue;
}

const Json& Json::operator[](size_t index) const noexcept {
    return kind_ == Kind::Array && index < array_.size() ? array_[index] : kNullValue;
}

bool Json::Has(std::string_view key) const noexcept {
    return kind_ == Kind::Object && object_.find(key) != object_.end();
}

size_t Json::Size() const noexcept {
    switch (kind_) {
        case Kind::Array:
            return array_.size();
        case Kind::Object:
            return object_.size();
        default:
            return 0;
    }
}

Json& Json::Set(std::string key, Json value) {
    if (kind_ != Kind::Object) {
        Destroy();
        new (&object_) Object();
        kind_ = Kind::Object;
    }
    object_.insert_or_assign(std::move(key), std::move(value));
    return *this;
}

Json& Json::Push(Json value) {
    if (kind_ != Kind::Array) {
        Destroy();
        new (&array_) Array();
        kind_ = Kind::Array;
    }
    array_.push_back(std::move(value));
    return *this;
}

}  // namespace vy::platform
