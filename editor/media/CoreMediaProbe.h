#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/MediaItem.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

struct FFmpegRuntimeInfo {
    std::uint32_t avformatMajor = 0;
    std::uint32_t avcodecMajor = 0;
    std::uint32_t avutilMajor = 0;
    std::string configuration;
    bool supported = false;
    bool gpl = false;
    bool nonfree = false;
};

// The libraries loaded now. A build is supported when it is not nonfree and its libavformat and
// libavcodec majors are the ones this program was compiled against.
FFmpegRuntimeInfo QueryFFmpegRuntime();
// The same decision over given version numbers (as the libraries' version calls return them).
FFmpegRuntimeInfo DescribeFFmpegRuntime(unsigned avformatVersion, unsigned avcodecVersion,
                                        unsigned avutilVersion, const char* configuration);
// Replaces what QueryFFmpegRuntime answers; null restores the real libraries.
void SetFFmpegRuntimeForTesting(const FFmpegRuntimeInfo* info);

// The demuxer's facts about one file.
struct CoreMediaProbeResult {
    std::filesystem::path path;
    std::wstring name;
    std::uint64_t identityHigh = 0;
    std::uint64_t identityLow = 0;
    std::uint64_t fileSize = 0;
    std::int64_t sourceWriteStamp = 0;
    std::int64_t sourceChangeStamp = 0;
    std::int64_t duration = 0;
    std::int64_t videoDuration = 0;
    vy::Rational frameRate{0, 1};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t videoStreams = 0;
    std::int32_t audioStreams = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    std::wstring codec;
    std::wstring pixelFormat;
    std::int32_t videoBitDepth = 0;
    std::int32_t codecProfile = -99;
    std::int32_t codecLevel = -99;
    vy::Rational pixelAspect{1, 1};
    kvr::project::MediaFieldOrder fieldOrder = kvr::project::MediaFieldOrder::Progressive;
    kvr::project::MediaAlphaMode alphaMode = kvr::project::MediaAlphaMode::Straight;
    std::int32_t rotationDegrees = 0;
    kvr::project::ColorInfo color;
    kvr::project::MediaMetadata metadata;  // keywords: one entry holding the whole text, when any
    bool offline = true;
    std::string error;
};

// Blocking, any thread; failures are in error.
CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path);
// Media held in memory; path supplies only the names.
CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path,
                                    std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// FNV-1a over the 32-bit units of a file identity's inode text.
std::uint64_t HashInodeText(std::wstring_view text);

// A probed file's identity: device, inode-text hash, size and stamps; only the size (0 on error) for a
// file without an identity.
struct ProbedFileIdentity {
    std::uint64_t identityHigh = 0;
    std::uint64_t identityLow = 0;
    std::uint64_t fileSize = 0;
    std::int64_t sourceWriteStamp = 0;
    std::int64_t sourceChangeStamp = 0;
};
ProbedFileIdentity ReadProbedFileIdentity(const std::filesystem::path& path);
// Into a probe record or a media item, which name these fields alike.
template <typename Record>
void ApplyProbedFileIdentity(Record& record, const ProbedFileIdentity& identity) {
    record.identityHigh = identity.identityHigh;
    record.identityLow = identity.identityLow;
    record.fileSize = identity.fileSize;
    record.sourceWriteStamp = identity.sourceWriteStamp;
    record.sourceChangeStamp = identity.sourceChangeStamp;
}
// The first non-empty item (or all, joined with ", ") of a Dublin Core list in an XMP packet.
std::wstring XmpListValue(std::string_view xmp, std::string_view name, bool joinAll);

}  // namespace kvr::media
