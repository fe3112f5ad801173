#include "editor/media/IntermediateCache.h"

#include <fstream>
#include <new>
#include <optional>
#include <system_error>

namespace kvr::media {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadAheadChunk = 262'144;

vy::platform::FileIdentity IdentityWithSize(const fs::path& path, std::uint64_t fileSize) {
    vy::platform::FileIdentity identity = vy::platform::ReadFileIdentity(path);
    if (identity.size == 0) identity.size = fileSize;
    return identity;
}

bool ReadAhead(const fs::path& path, std::uint64_t bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::vector<char> scratch(kReadAheadChunk);
    while (bytes > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, scratch.size()));
        if (!file.read(scratch.data(), static_cast<std::streamsize>(chunk))) return false;
        bytes -= chunk;
    }
    return true;
}

}  // namespace

IntermediateCache::IntermediateCache(std::uint64_t budgetBytes) : cache_(budgetBytes), budget_(budgetBytes) {
    maintenance_ = std::thread([this] { Maintain(); });
}

IntermediateCache::~IntermediateCache() {
    {
        std::lock_guard lock(maintenanceMutex_);
        stop_ = true;
    }
    maintenanceWake_.notify_all();
    maintenance_.join();
}

std::wstring IntermediateCache::PathKey(const fs::path& path) {
    return vy::platform::NormalizePathLexically(path).wstring();
}

std::wstring IntermediateCache::Key(const fs::path& path, const vy::platform::FileIdentity& identity) {
    std::wstring key = PathKey(path);
    key += L"#" + std::to_wstring(identity.size) + L"#" + std::to_wstring(identity.modifiedTimeNs) + L"#" +
           std::to_wstring(identity.changeTimeNs);
    if (!identity.fileId.empty()) key += L"#" + std::to_wstring(identity.device) + L"#" + identity.fileId;
    return key;
}

std::wstring IntermediateCache::Key(const fs::path& path) {
    return Key(path, vy::platform::ReadFileIdentity(path));
}

void IntermediateCache::ApplyBudgetLocked() {
    cache_.capacity = budget_.load();
    while (!cache_.entries.empty() && !cache_.FitsLocked(0)) cache_.EvictOneLocked();
}

bool IntermediateCache::WarmFile(const fs::path& path, std::uint64_t limitBytes) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size == 0) return false;
    {
        std::lock_guard lock(cache_.mutex);
        ApplyBudgetLocked();
    }
    const vy::platform::FileIdentity identity = IdentityWithSize(path, size);
    const std::wstring key = Key(path, identity);
    if (std::optional<FileBytes> cached = cache_.Get(key)) {
        RememberLease(key, *cached);
        return true;
    }

    const std::uint64_t wanted = limitBytes > 0 && limitBytes < size ? limitBytes : size;
    if (wanted < size) return budget_.load() >= wanted && ReadAhead(path, wanted);

    auto reservation = cache_.TryReserve(wanted);
    if (!reservation) return false;
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    try {
        bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
        return false;
    }
    {
        std::ifstream file(path, std::ios::binary);
        if (!file ||
            !file.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(wanted))) {
            return false;
        }
    }
    const vy::platform::FileIdentity after = IdentityWithSize(path, size);
    if (after.size != identity.size || after.modifiedTimeNs != identity.modifiedTimeNs ||
        after.changeTimeNs != identity.changeTimeNs) {
        return false;
    }

    FileBytes appeared;
    {
        std::lock_guard lock(cache_.mutex);
        auto found = cache_.entries.find(key);
        if (found != cache_.entries.end()) appeared = found->second.value;
    }
    if (appeared) {
        RememberLease(key, appeared);
        return true;
    }
    FileBytes shared = std::move(bytes);
    if (!reservation->Commit(key, shared, vy::platform::Retention::Protected)) return false;
    RememberLease(key, shared);
    return true;
}

FileBytes IntermediateCache::WarmAndAcquire(const fs::path& path, std::uint64_t limitBytes) {
    return WarmFile(path, limitBytes) ? Acquire(path) : nullptr;
}

FileBytes IntermediateCache::TakeLease(const std::wstring& key) {
    std::lock_guard lock(leaseMutex_);
    auto found = leases_.find(key);
    if (found == leases_.end()) return nullptr;
    FileBytes bytes = std::move(found->second);
    leases_.erase(found);
    return bytes;
}

FileBytes IntermediateCache::Acquire(const fs::path& path, AssetState* state) {
    const std::wstring key = Key(path);
    if (std::optional<FileBytes> cached = cache_.Get(key)) {
        if (state) *state = AssetState::Resident;
        ForgetLease(key);
        return *cached;
    }
    FileBytes leased = TakeLease(key);
    if (state) *state = leased ? AssetState::Leased : AssetState::NotCached;
    return leased;
}

bool IntermediateCache::Contains(const fs::path& path) const {
    const std::wstring key = Key(path);
    {
        std::lock_guard lock(cache_.mutex);
        if (cache_.entries.count(key)) return true;
    }
    std::lock_guard lock(leaseMutex_);
    return leases_.count(key) != 0;
}

void IntermediateCache::Remove(const fs::path& path) {
    const std::wstring key = Key(path);
    cache_.Remove(key);
    ForgetLease(key);
}

void IntermediateCache::Clear() {
    cache_.Clear();
    std::lock_guard lock(leaseMutex_);
    leases_.clear();
}

void IntermediateCache::SetBudgetBytes(std::uint64_t bytes) {
    budget_.store(bytes);
    {
        std::lock_guard lock(maintenanceMutex_);
        budgetChanged_ = true;
    }
    maintenanceWake_.notify_all();
}

void IntermediateCache::RememberLease(const std::wstring& key, FileBytes bytes) {
    if (!bytes) return;
    std::lock_guard lock(leaseMutex_);
    leases_[key] = std::move(bytes);
}

void IntermediateCache::ForgetLease(const std::wstring& key) {
    std::lock_guard lock(leaseMutex_);
    leases_.erase(key);
}

IntermediateCache::Stats IntermediateCache::GetStats() const {
    Stats stats;
    stats.budgetBytes = budget_.load();
    std::lock_guard lock(cache_.mutex);
    stats.residentBytes = cache_.used;
    stats.entries = cache_.entries.size();
    stats.hits = cache_.hits;
    stats.misses = cache_.misses;
    stats.evictions = cache_.evictions;
    return stats;
}

void IntermediateCache::Maintain() {
    std::unique_lock lock(maintenanceMutex_);
    while (true) {
        maintenanceWake_.wait(lock, [this] { return stop_ || budgetChanged_; });
        if (stop_) return;
        budgetChanged_ = false;
        lock.unlock();
        {
            std::lock_guard cacheLock(cache_.mutex);
            ApplyBudgetLocked();
        }
        lock.lock();
    }
}

void AllowSourceDeletionWhileReading(AVFormatContext*) {}

}  // namespace kvr::media
