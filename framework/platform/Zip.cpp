#include "framework/platform/Zip.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "framework/platform/AtomicFile.h"
#include "framework/platform/Crc32.h"

namespace vy::platform {
namespace {

constexpr size_t kBlockSize = 65536;
constexpr size_t kWritePiece = 1048576;
constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint16_t kVersion = 20;
constexpr uint16_t kUtf8Names = 0x0800;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr size_t kMaxComment = 65535;

struct Central {
    std::string_view name;
    uint32_t crc = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

uint16_t Get16(std::span<const uint8_t> data, size_t at) {
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

uint32_t Get32(std::span<const uint8_t> data, size_t at) {
    return static_cast<uint32_t>(Get16(data, at)) | (static_cast<uint32_t>(Get16(data, at + 2)) << 16);
}

bool Cancelled(const ZipCancel& cancel) {
    return cancel && cancel();
}

// MS-DOS time and date of the local wall clock; years before 1980 clamp to 1980.
void DosTimeAndDate(uint16_t& time, uint16_t& date) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900 < 1980 ? 1980 : local.tm_year + 1900;
    time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    date = static_cast<uint16_t>((year - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeZip(const std::vector<ZipEntry>& entries, const ZipCancel& cancel) {
    if (entries.size() >= 65536) return std::nullopt;
    for (const ZipEntry& entry : entries) {
        if (entry.name.size() > 65535 || entry.data.size() >= kFourGiB) return std::nullopt;
    }
    uint16_t time = 0;
    uint16_t date = 0;
    DosTimeAndDate(time, date);

    std::vector<uint8_t> out;
    std::vector<Central> central;
    central.reserve(entries.size());
    for (const ZipEntry& entry : entries) {
        if (Cancelled(cancel)) return std::nullopt;
        if (out.size() + kLocalHeaderSize + entry.name.size() + entry.data.size() >= kFourGiB)
            return std::nullopt;
        uint32_t crc = 0;
        for (size_t at = 0; at < entry.data.size(); at += kBlockSize) {
            if (Cancelled(cancel)) return std::nullopt;
            crc = Crc32Update(crc, entry.data.data() + at, std::min(kBlockSize, entry.data.size() - at));
        }
        const auto size = static_cast<uint32_t>(entry.data.size());
        central.push_back({entry.name, crc, size, static_cast<uint32_t>(out.size())});

        Put32(out, kLocalSignature);
        Put16(out, kVersion);
        Put16(out, kUtf8Names);
        Put16(out, 0);
        Put16(out, time);
        Put16(out, date);
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(entry.name.size()));
        Put16(out, 0);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        for (size_t at = 0; at < entry.data.size(); at += kBlockSize) {
            if (Cancelled(cancel)) return std::nullopt;
            const auto first = entry.data.begin() + static_cast<std::ptrdiff_t>(at);
            out.insert(out.end(), first,
                       first + static_cast<std::ptrdiff_t>(std::min(kBlockSize, entry.data.size() - at)));
        }
    }

    const size_t directoryOffset = out.size();
    for (const Central& record : central) {
        if (Cancelled(cancel)) return std::nullopt;
        Put32(out, kCentralSignature);
        Put16(out, kVersion);
        Put16(out, kVersion);
        Put16(out, kUtf8Names);
        Put16(out, 0);
        Put16(out, time);
        Put16(out, date);
        Put32(out, record.crc);
        Put32(out, record.size);
        Put32(out, record.size);
        Put16(out, static_cast<uint32_t>(record.name.size()));
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, record.offset);
        out.insert(out.end(), record.name.begin(), record.name.end());
    }
    if (directoryOffset >= kFourGiB) return std::nullopt;
    const size_t directorySize = out.size() - directoryOffset;
    Put32(out, kEndSignature);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(central.size()));
    Put16(out, static_cast<uint32_t>(central.size()));
    Put32(out, static_cast<uint32_t>(directorySize));
    Put32(out, static_cast<uint32_t>(directoryOffset));
    Put16(out, 0);
    if (out.size() >= kFourGiB) return std::nullopt;
    return out;
}

bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
              const ZipCancel& cancel) {
    const std::optional<std::vector<uint8_t>> archive = EncodeZip(entries, cancel);
    if (!archive) return false;
    return CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (size_t at = 0; at < archive->size(); at += kWritePiece) {
            if (Cancelled(cancel)) return false;
            out.write(reinterpret_cast<const char*>(archive->data() + at),
                      static_cast<std::streamsize>(std::min(kWritePiece, archive->size() - at)));
            if (!out) return false;
        }
        out.close();
        return !out.fail();
    });
}

std::vector<ZipEntryInfo> ListZipEntries(std::span<const uint8_t> archive) {
    std::vector<ZipEntryInfo> entries;
    if (archive.size() < kEndSize) return entries;
    // The end record is the last one within reach of the largest comment.
    const size_t lowest =
        archive.size() > kEndSize + kMaxComment ? archive.size() - kEndSize - kMaxComment : 0;
    std::optional<size_t> end;
    for (size_t p = archive.size() - kEndSize;; --p) {
        if (Get32(archive, p) == kEndSignature) {
            end = p;
            break;
        }
        if (p == lowest) break;
    }
    if (!end) return entries;
    const uint16_t count = Get16(archive, *end + 10);
    const uint32_t directorySize = Get32(archive, *end + 12);
    const uint32_t directoryOffset = Get32(archive, *end + 16);
    if (uint64_t{directoryOffset} + directorySize > archive.size() || count == 0) return entries;

    size_t at = directoryOffset;
    for (uint32_t i = 0; i < count; ++i) {
        if (archive.size() - at < kCentralHeaderSize || Get32(archive, at) != kCentralSignature) break;
        const uint16_t nameLength = Get16(archive, at + 28);
        if (archive.size() - at - kCentralHeaderSize < nameLength) break;
        ZipEntryInfo info;
        info.method = Get16(archive, at + 10);
        info.crc32 = Get32(archive, at + 16);
        info.size = Get32(archive, at + 24);
        info.localHeaderOffset = Get32(archive, at + 42);
        info.name.assign(reinterpret_cast<const char*>(archive.data() + at + kCentralHeaderSize), nameLength);
        entries.push_back(std::move(info));
        const uint64_t next = uint64_t{at} + kCentralHeaderSize + nameLength + Get16(archive, at + 30) +
                              Get16(archive, at + 32);
        if (next > archive.size()) break;
        at = static_cast<size_t>(next);
    }
    return entries;
}

std::vector<ZipEntryInfo> ListZipEntries(const std::filesystem::path& path) {
    const std::optional<std::vector<uint8_t>> archive = ReadWholeFile(path);
    return archive ? ListZipEntries(*archive) : std::vector<ZipEntryInfo>();
}

std::optional<std::vector<uint8_t>> ReadZipEntry(std::span<const uint8_t> archive, const ZipEntryInfo& info) {
    const uint64_t header = info.localHeaderOffset;
    if (info.method != 0 || header + kLocalHeaderSize > archive.size() ||
        Get32(archive, static_cast<size_t>(header)) != kLocalSignature) {
        return std::nullopt;
    }
    const uint64_t start = header + kLocalHeaderSize + Get16(archive, static_cast<size_t>(header) + 26) +
                           Get16(archive, static_cast<size_t>(header) + 28);
    if (start + info.size > archive.size()) return std::nullopt;
    const std::span<const uint8_t> data = archive.subspan(static_cast<size_t>(start), info.size);
    if (data.empty()) {
        if (info.crc32 != 0) return std::nullopt;
        return std::vector<uint8_t>();
    }
    if (Crc32(data.data(), data.size()) != info.crc32) return std::nullopt;
    return std::vector<uint8_t>(data.begin(), data.end());
}

std::optional<std::vector<uint8_t>> ReadZipEntry(std::span<const uint8_t> archive, std::string_view name) {
    for (const ZipEntryInfo& info : ListZipEntries(archive)) {
        if (info.name == name) return ReadZipEntry(archive, info);
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadZipEntry(const std::filesystem::path& path, std::string_view name) {
    const std::optional<std::vector<uint8_t>> archive = ReadWholeFile(path);
    return archive ? ReadZipEntry(*archive, name) : std::nullopt;
}

}  // namespace vy::platform
