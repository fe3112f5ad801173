#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace vy::platform {

// Normal entries are evicted first; Protected ones only once no Normal entry is left.
enum class Retention : uint32_t { Normal = 0, Protected = 1 };

// A thread-safe map budgeted in bytes the caller declares per entry, evicting the least recently used.
// Eviction scans for the oldest stamp, which suits a few thousand large entries.
template <typename Key, typename Value, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class LruByteCache {
public:
    struct Entry {
        Value value;
        uint64_t bytes = 0;
        uint64_t lastUse = 0;
        Retention retention = Retention::Normal;
    };

    // Bytes promised by TryReserve; given back when dropped without a commit. The cache must outlive it.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept
            : cache_(std::exchange(other.cache_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
        Reservation& operator=(Reservation&& other) noexcept {
            if (this != &other) {
                Drop();
                cache_ = std::exchange(other.cache_, nullptr);
                bytes_ = std::exchange(other.bytes_, 0);
            }
            return *this;
        }
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation() { Drop(); }

        uint64_t Bytes() const { return bytes_; }

        bool Commit(Key key, Value value, Retention retention) {
            if (!cache_) return false;
            LruByteCache* cache = std::exchange(cache_, nullptr);
            const uint64_t bytes = std::exchange(bytes_, 0);
            return cache->CommitReserved(std::move(key), std::move(value), bytes, retention);
        }

    private:
        friend class LruByteCache;
        Reservation(LruByteCache* cache, uint64_t bytes) : cache_(cache), bytes_(bytes) {}

        void Drop() {
            if (!cache_) return;
            std::lock_guard lock(cache_->mutex);
            cache_->reserved -= std::min(cache_->reserved, bytes_);
            cache_ = nullptr;
            bytes_ = 0;
        }

        LruByteCache* cache_ = nullptr;
        uint64_t bytes_ = 0;
    };

    explicit LruByteCache(uint64_t capacityBytes) : capacity(capacityBytes) { entries.max_load_factor(1.0f); }
    LruByteCache(const LruByteCache&) = delete;
    LruByteCache& operator=(const LruByteCache&) = delete;

    bool Put(Key key, Value value, uint64_t bytes, Retention retention) {
        std::lock_guard lock(mutex);
        return PutLocked(std::move(key), std::move(value), bytes, retention);
    }

    std::optional<Value> Get(const Key& key) {
        std::lock_guard lock(mutex);
        auto found = entries.find(key);
        if (found == entries.end()) {
            ++misses;
            return std::nullopt;
        }
        found->second.lastUse = ++useClock;
        ++hits;
        return found->second.value;
    }

    bool Touch(const Key& key) {
        std::lock_guard lock(mutex);
        auto found = entries.find(key);
        if (found == entries.end()) return false;
        found->second.lastUse = ++useClock;
        return true;
    }

    bool Remove(const Key& key) {
        std::lock_guard lock(mutex);
        auto found = entries.find(key);
        if (found == entries.end()) return false;
        Forget(found->second);
        entries.erase(found);
        return true;
    }

    void Clear() {
        std::lock_guard lock(mutex);
        entries.clear();
        used = 0;
        normalCount = 0;
        normalBytes = 0;
    }

    std::optional<Reservation> TryReserve(uint64_t bytes) {
        std::lock_guard lock(mutex);
        if (bytes == 0 || bytes > capacity) return std::nullopt;
        while (!entries.empty() && !FitsLocked(bytes)) EvictOneLocked();
        if (!FitsLocked(bytes)) return std::nullopt;
        reserved += bytes;
        return Reservation(this, bytes);
    }

    bool CommitReserved(Key key, Value value, uint64_t bytes, Retention retention) {
        std::lock_guard lock(mutex);
        if (reserved < bytes) return false;
        reserved -= bytes;
        return PutLocked(std::move(key), std::move(value), bytes, retention);
    }

    // Requires the mutex. Returns true even when the trim that follows the store evicted the new entry.
    bool PutLocked(Key key, Value value, uint64_t bytes, Retention retention) {
        if (bytes == 0 || bytes > capacity) return false;
        auto found = entries.find(key);
        if (found != entries.end()) {
            if (found->second.retention == Retention::Protected) retention = Retention::Protected;
            Forget(found->second);
            entries.erase(found);
        }
        while (!entries.empty() && !FitsLocked(bytes)) EvictOneLocked();
        if (!FitsLocked(bytes)) return false;
        used += bytes;
        if (retention == Retention::Normal) {
            ++normalCount;
            normalBytes += bytes;
        }
        entries.insert_or_assign(std::move(key), Entry{std::move(value), bytes, ++useClock, retention});
        while (!entries.empty() && !(FitsLocked(0) && (entryLimit == 0 || entries.size() <= entryLimit))) {
            EvictOneLocked();
        }
        return true;
    }

    // Requires the mutex.
    void EvictOneLocked() {
        if (entries.empty()) return;
        const bool normalOnly = normalCount > 0;
        auto victim = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (normalOnly && it->second.retention != Retention::Normal) continue;
            if (victim == entries.end() || it->second.lastUse < victim->second.lastUse) victim = it;
        }
        if (victim->second.retention == Retention::Normal) ++normalEvictions;
        Forget(victim->second);
        entries.erase(victim);
        ++evictions;
    }

    // Room for n more bytes, computed so that no sum can overflow.
    bool FitsLocked(uint64_t n) const {
        return capacity != 0 && capacity >= reserved && capacity - reserved >= n &&
               capacity - reserved - n >= used;
    }

    // Owners read the statistics and change the capacity or entry limit under this mutex, then call
    // EvictOneLocked until the cache fits again.
    std::mutex mutex;
    std::unordered_map<Key, Entry, Hash, Equal> entries;
    uint64_t capacity = 0;
    uint64_t used = 0;
    uint64_t reserved = 0;
    uint64_t entryLimit = 0;
    uint64_t useClock = 0;
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t evictions = 0;
    uint64_t normalCount = 0;
    uint64_t normalBytes = 0;
    uint64_t normalEvictions = 0;

private:
    void Forget(const Entry& entry) {
        used -= entry.bytes;
        if (entry.retention == Retention::Normal) {
            --normalCount;
            normalBytes -= entry.bytes;
        }
    }
};

}  // namespace vy::platform
