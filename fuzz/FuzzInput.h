#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kvr::fuzz {

// Reads typed values from a fuzzer's bytes; past the end every value reads as zero.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take() {
        T value{};
        const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
        if (n > 0) std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

    bool Bool() { return (Take<std::uint8_t>() & 1) != 0; }

    // A value in [0, bound); 0 when bound is 0.
    std::uint64_t Below(std::uint64_t bound) { return bound == 0 ? 0 : Take<std::uint64_t>() % bound; }

    // A value in [-limit, limit].
    std::int64_t Within(std::int64_t limit) {
        return static_cast<std::int64_t>(Below(2 * static_cast<std::uint64_t>(limit) + 1)) - limit;
    }

    // Mostly ordinary numbers, with the special values and raw bit patterns mixed in.
    double Real() {
        switch (Take<std::uint8_t>() % 8) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            case 2:
                return -std::numeric_limits<double>::infinity();
            case 3:
                return Take<double>();
            default:
                return static_cast<double>(Take<std::int16_t>()) / 1000.0;
        }
    }

    bool Empty() const { return size_ == 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace kvr::fuzz
