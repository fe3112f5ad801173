#include "editor/media/AnimatedGifInfo.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace kvr::media {

namespace {

class MemorySource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Read(std::uint8_t* out, std::size_t n) {
        if (bytes_.size() - at_ < n) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool Skip(std::size_t n) {
        if (bytes_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

class StreamSource {
public:
    explicit StreamSource(std::istream& stream) : stream_(stream) {}
    bool Read(std::uint8_t* out, std::size_t n) {
        stream_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(stream_.gcount()) == n;
    }
    bool Skip(std::size_t n) {
        stream_.ignore(static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(stream_.gcount()) == n;
    }

private:
    std::istream& stream_;
};

std::int32_t U16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

std::size_t ColorTableBytes(std::uint8_t packed) {
    return 3u * (1u << ((packed & 7) + 1));
}

template <typename Source>
bool SkipSubBlocks(Source& source) {
    for (;;) {
        std::uint8_t length = 0;
        if (!source.Read(&length, 1)) return false;
        if (length == 0) return true;
        if (!source.Skip(length)) return false;
    }
}

template <typename Source>
AnimatedGifInfo Read(Source& source) {
    AnimatedGifInfo failed;
    std::uint8_t header[13];
    if (!source.Read(header, sizeof(header))) return failed;
    if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return failed;
    failed.width = U16(header + 6);
    failed.height = U16(header + 8);
    if (failed.width == 0 || failed.height == 0) return failed;
    if ((header[10] & 0x80) && !source.Skip(ColorTableBytes(header[10]))) return AnimatedGifInfo{};

    AnimatedGifInfo info;
    info.width = failed.width;
    info.height = failed.height;
    std::int32_t pendingDelay = 10;
    for (;;) {
        std::uint8_t introducer = 0;
        if (!source.Read(&introducer, 1)) return AnimatedGifInfo{};
        if (introducer == 0x21) {
            std::uint8_t label = 0;
            if (!source.Read(&label, 1)) return AnimatedGifInfo{};
            if (label == 0xF9) {
                std::uint8_t block[6];
                if (!source.Read(block, sizeof(block)) || block[0] != 4 || block[5] != 0)
                    return AnimatedGifInfo{};
                pendingDelay = U16(block + 2);
            } else if (label == 0xFF) {
                std::uint8_t size = 0;
                std::uint8_t identifier[255];
                if (!source.Read(&size, 1) || !source.Read(identifier, size)) return AnimatedGifInfo{};
                const bool looping = size == 11 && (std::memcmp(identifier, "NETSCAPE2.0", 11) == 0 ||
                                                    std::memcmp(identifier, "ANIMEXTS1.0", 11) == 0);
                std::uint8_t length = 0;
                if (!source.Read(&length, 1)) return AnimatedGifInfo{};
                if (length != 0) {
                    std::uint8_t data[255];
                    if (!source.Read(data, length)) return AnimatedGifInfo{};
                    if (looping && length >= 3 && data[0] == 1) info.loopCount = U16(data + 1);
                    if (!SkipSubBlocks(source)) return AnimatedGifInfo{};
                }
            } else if (!SkipSubBlocks(source)) {
                return AnimatedGifInfo{};
            }
        } else if (introducer == 0x2C) {
            std::uint8_t descriptor[9];
            std::uint8_t minimumCodeSize = 0;
            if (!source.Read(descriptor, sizeof(descriptor)) ||
                ((descriptor[8] & 0x80) && !source.Skip(ColorTableBytes(descriptor[8]))) ||
                !source.Read(&minimumCodeSize, 1) || !SkipSubBlocks(source) ||
                info.frameCount == std::numeric_limits<std::int32_t>::max())
                return AnimatedGifInfo{};
            ++info.frameCount;
            info.delays.push_back(pendingDelay < 1 ? 1 : pendingDelay);
            pendingDelay = 10;
        } else if (introducer == 0x3B) {
            info.valid = info.frameCount > 0;
            return info;
        } else {
            return AnimatedGifInfo{};
        }
    }
}

}  // namespace

std::int64_t AnimatedGifInfo::DurationCentiseconds() const {
    std::int64_t total = 0;
    for (const std::int32_t delay : delays) {
        if (__builtin_add_overflow(total, delay < 1 ? 1 : delay, &total))
            return std::numeric_limits<std::int64_t>::max();
    }
    return total;
}

AnimatedGifInfo ReadAnimatedGifInfo(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return Read(source);
}

AnimatedGifInfo ReadAnimatedGifInfo(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return {};
    StreamSource source(stream);
    return Read(source);
}

}  // namespace kvr::media
