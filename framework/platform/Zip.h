#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

// One file to store; "/" separates folders inside the archive.
struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// One entry of an archive's central directory.
struct ZipEntryInfo {
    std::string name;
    uint32_t size = 0;
    uint32_t crc32 = 0;
    uint16_t method = 0;
    uint32_t localHeaderOffset = 0;
};

// Returns true to stop; an empty function never stops.
using ZipCancel = std::function<bool()>;

// Stored (uncompressed) entries only, no ZIP64: inputs that would need it are refused.
std::optional<std::vector<uint8_t>> EncodeZip(const std::vector<ZipEntry>& entries, const ZipCancel& cancel);
// Encodes in memory, then creates the file atomically; an existing file stays on any failure.
bool WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
              const ZipCancel& cancel);

// A damaged archive lists the entries read up to the damage.
std::vector<ZipEntryInfo> ListZipEntries(std::span<const uint8_t> archive);
std::vector<ZipEntryInfo> ListZipEntries(const std::filesystem::path& path);
// Only stored entries whose data matches their CRC-32 are read.
std::optional<std::vector<uint8_t>> ReadZipEntry(std::span<const uint8_t> archive, const ZipEntryInfo& info);
std::optional<std::vector<uint8_t>> ReadZipEntry(std::span<const uint8_t> archive, std::string_view name);
std::optional<std::vector<uint8_t>> ReadZipEntry(const std::filesystem::path& path, std::string_view name);

}  // namespace vy::platform
