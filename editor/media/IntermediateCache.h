#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "framework/platform/FileFacts.h"
#include "framework/platform/LruByteCache.h"

struct AVFormatContext;

namespace kvr::media {

using FileBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Whole media files held in RAM within a byte budget, keyed by path and identity on disk so that a
// changed file is never served. A lease keeps a freshly warmed file alive until its decoder takes it,
// even when the cache evicts it meanwhile. Any thread may call anything.
class IntermediateCache {
public:
    enum class AssetState : std::uint8_t { NotCached = 0, Resident = 1, Leased = 2 };

    struct Stats {
        std::uint64_t budgetBytes = 0;
        std::uint64_t residentBytes = 0;
        std::uint64_t entries = 0;
        std::uint64_t hits = 0;
        std::uint64_t misses = 0;
        std::uint64_t evictions = 0;
    };

    explicit IntermediateCache(std::uint64_t budgetBytes);
    ~IntermediateCache();
    IntermediateCache(const IntermediateCache&) = delete;
    IntermediateCache& operator=(const IntermediateCache&) = delete;

    static std::wstring PathKey(const std::filesystem::path& path);
    static std::wstring Key(const std::filesystem::path& path, const vy::platform::FileIdentity& identity);
    static std::wstring Key(const std::filesystem::path& path);

    // limit 0 reads the whole file into the cache; a smaller limit only reads ahead that many bytes
    // into the system's file cache.
    bool WarmFile(const std::filesystem::path& path, std::uint64_t limitBytes);
    FileBytes WarmAndAcquire(const std::filesystem::path& path, std::uint64_t limitBytes);
    // Takes over the file's lease, if any.
    FileBytes Acquire(const std::filesystem::path& path, AssetState* state = nullptr);
    bool Contains(const std::filesystem::path& path) const;
    void Remove(const std::filesystem::path& path);
    void Clear();

    // Applied by the maintenance thread.
    void SetBudgetBytes(std::uint64_t bytes);
    std::uint64_t BudgetBytes() const { return budget_.load(); }

    void RememberLease(const std::wstring& key, FileBytes bytes);
    void ForgetLease(const std::wstring& key);

    Stats GetStats() const;

private:
    // Requires the byte cache's mutex.
    void ApplyBudgetLocked();
    void Maintain();
    FileBytes TakeLease(const std::wstring& key);

    mutable vy::platform::LruByteCache<std::wstring, FileBytes> cache_;
    mutable std::mutex leaseMutex_;
    std::unordered_map<std::wstring, FileBytes> leases_;
    std::atomic<std::uint64_t> budget_;
    std::mutex maintenanceMutex_;
    std::condition_variable maintenanceWake_;
    bool budgetChanged_ = false;
    bool stop_ = false;
    std::thread maintenance_;
};

// Nothing to do on Linux: a file may be deleted while it is open.
void AllowSourceDeletionWhileReading(AVFormatContext* format);

}  // namespace kvr::media
