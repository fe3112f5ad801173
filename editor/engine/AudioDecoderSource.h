#pragma once

#include <cstdint>
#include <filesystem>

#include "editor/project/Clip.h"
#include "editor/project/MediaItem.h"

namespace kvr::media {
class IntermediateCache;
}

namespace kvr::engine {

// What a playback decoder was opened on. Only a decoder whose source equals the wanted one is reused,
// so a changed file, another stream, rate, channel count or cache always opens afresh.
struct AudioDecoderSource {
    std::filesystem::path path;
    std::int32_t streamIndex = -1;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::uint64_t identityHigh = 0;
    std::uint64_t identityLow = 0;
    std::uint64_t fileSize = 0;
    std::int64_t sourceWriteStamp = 0;
    std::int64_t sourceChangeStamp = 0;
    std::int64_t duration = 0;
    kvr::media::IntermediateCache* cache = nullptr;

    bool operator==(const AudioDecoderSource&) const = default;
};

// The file decoded is the optimized copy when it is ready, else the item's own file.
AudioDecoderSource DescribeAudioDecoderSource(const kvr::project::MediaItem& media,
                                              const kvr::project::Clip& clip, int sampleRate, int channels,
                                              kvr::media::IntermediateCache* cache);

}  // namespace kvr::engine
