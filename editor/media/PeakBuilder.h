#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "editor/project/MediaItem.h"
#include "framework/audio/PeakPyramid.h"

namespace kvr::media {

// The source a published pyramid was built from.
struct PeakSourceIdentity {
    std::filesystem::path path;
    std::uint64_t identityHigh = 0;
    std::uint64_t identityLow = 0;
    std::uint64_t fileSize = 0;
    std::int64_t sourceWriteStamp = 0;
    std::int64_t sourceChangeStamp = 0;

    static PeakSourceIdentity FromMedia(const kvr::project::MediaItem& item);
    bool operator==(const PeakSourceIdentity&) const = default;
};

// The start of every analysis cache name: the source file's identity words, size and stamps.
std::string SourceIdentityStem(const kvr::project::MediaItem& media);

// Classic (mono mix) and band (low, mid, high) peak pyramids of a media item's audio, decoded as 48 kHz
// mono, and their cache files. Any thread.
class PeakBuilder {
public:
    using Progress = std::function<void(const vy::audio::PeakPyramid&)>;

    struct DualBuild {
        vy::audio::PeakPyramid classic;
        vy::audio::PeakPyramid bands;
    };

    // Named by the source file's identity and the stream only, so a changed file gets new names.
    static std::filesystem::path CachePathFor(const std::filesystem::path& folder,
                                              const kvr::project::MediaItem& media, int stream);
    static std::filesystem::path BandCachePathFor(const std::filesystem::path& folder,
                                                  const kvr::project::MediaItem& media, int stream);
    static bool WriteToDisk(const std::filesystem::path& path, const vy::audio::PeakPyramid& pyramid);
    static bool WriteBandToDisk(const std::filesystem::path& path, const vy::audio::PeakPyramid& pyramid);
    static std::optional<vy::audio::PeakPyramid> LoadFromDisk(const std::filesystem::path& path);
    static std::optional<vy::audio::PeakPyramid> LoadBandFromDisk(const std::filesystem::path& path);

    // None when cancelled (no error text) or on failure (with it). Progress gets partial pyramids about
    // every 51,200 frames.
    static std::optional<vy::audio::PeakPyramid> Build(const kvr::project::MediaItem& media, int stream,
                                                       const Progress& progress,
                                                       const std::atomic<bool>& cancel, std::string* error);
    static std::optional<DualBuild> BuildClassicAndBands(const kvr::project::MediaItem& media, int stream,
                                                         const Progress& classicProgress,
                                                         const Progress& bandProgress,
                                                         const std::atomic<bool>& cancel, std::string* error);
};

}  // namespace kvr::media
