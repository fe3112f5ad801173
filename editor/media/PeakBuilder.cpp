#include "editor/media/PeakBuilder.h"

#include <cstdio>
#include <vector>

#include "editor/media/AudioDecoder.h"
#include "framework/audio/BandSplitter.h"

namespace kvr::media {

namespace {

constexpr int kPeakSampleRate = 48000;
constexpr std::size_t kBlockFrames = 4096;
constexpr std::uint64_t kProgressFrames = 51200;
constexpr const char* kNoAudio = "The stream produced no audio.";

std::filesystem::path CacheStem(const std::filesystem::path& folder, const kvr::project::MediaItem& media,
                                int stream, const char* extension) {
    return folder / (SourceIdentityStem(media) + "_" + std::to_string(stream) + extension);
}

// Decodes the item's sound as 48 kHz mono in blocks of 4096 frames. consume takes each block and answers
// the frames taken so far; progress runs each time that count passes another 51,200. True at the end of
// the stream; false when cancelled (no error text) or on failure.
bool DecodeMonoBlocks(const kvr::project::MediaItem& media, int stream, const std::atomic<bool>& cancel,
                      std::string* error,
                      const std::function<std::uint64_t(const float*, std::size_t)>& consume,
                      const std::function<void()>& progress) {
    AudioDecoder decoder;
    if (!decoder.Open(media, stream, kPeakSampleRate, 1, nullptr, nullptr)) {
        if (error) *error = decoder.LastError();
        return false;
    }
    std::vector<float> block(kBlockFrames, 0.0f);
    std::uint64_t threshold = kProgressFrames;
    while (true) {
        if (cancel.load(std::memory_order_relaxed)) return false;
        const std::size_t frames = decoder.ReadFrames(block.data(), kBlockFrames);
        if (frames == 0) {
            // A read that failed part-way is not the end of the stream: nothing partial gets cached.
            if (error && !decoder.LastError().empty()) *error = decoder.LastError();
            return decoder.LastError().empty();
        }
        const std::uint64_t total = consume(block.data(), frames);
        if (total >= threshold) {
            progress();
            threshold = total + kProgressFrames;
        }
    }
}

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

}  // namespace

std::string SourceIdentityStem(const kvr::project::MediaItem& media) {
    char name[96];
    std::snprintf(name, sizeof name, "%016llx%016llx_%llu_%016llx_%016llx",
                  static_cast<unsigned long long>(media.identityHigh),
                  static_cast<unsigned long long>(media.identityLow),
                  static_cast<unsigned long long>(media.fileSize),
                  static_cast<unsigned long long>(media.sourceWriteStamp),
                  static_cast<unsigned long long>(media.sourceChangeStamp));
    return name;
}

PeakSourceIdentity PeakSourceIdentity::FromMedia(const kvr::project::MediaItem& item) {
    return PeakSourceIdentity{item.path,     item.identityHigh,     item.identityLow,
                              item.fileSize, item.sourceWriteStamp, item.sourceChangeStamp};
}

std::filesystem::path PeakBuilder::CachePathFor(const std::filesystem::path& folder,
                                                const kvr::project::MediaItem& media, int stream) {
    return CacheStem(folder, media, stream, ".vyp");
}

std::filesystem::path PeakBuilder::BandCachePathFor(const std::filesystem::path& folder,
                                                    const kvr::project::MediaItem& media, int stream) {
    return CacheStem(folder, media, stream, ".vyb");
}

bool PeakBuilder::WriteToDisk(const std::filesystem::path& path, const vy::audio::PeakPyramid& pyramid) {
    return vy::audio::WritePeakFile(path, pyramid);
}

bool PeakBuilder::WriteBandToDisk(const std::filesystem::path& path, const vy::audio::PeakPyramid& pyramid) {
    return vy::audio::WriteBandPeakFile(path, pyramid);
}

std::optional<vy::audio::PeakPyramid> PeakBuilder::LoadFromDisk(const std::filesystem::path& path) {
    return vy::audio::ReadPeakFile(path);
}

std::optional<vy::audio::PeakPyramid> PeakBuilder::LoadBandFromDisk(const std::filesystem::path& path) {
    return vy::audio::ReadBandPeakFile(path);
}

std::optional<vy::audio::PeakPyramid> PeakBuilder::Build(const kvr::project::MediaItem& media, int stream,
                                                         const Progress& progress,
                                                         const std::atomic<bool>& cancel,
                                                         std::string* error) {
    vy::audio::PeakAccumulator accumulator(kPeakSampleRate, 1, vy::audio::kDefaultPeakStrides);
    const bool ended = DecodeMonoBlocks(
        media, stream, cancel, error,
        [&](const float* block, std::size_t frames) {
            accumulator.AppendInterleaved(block, frames);
            return accumulator.Frames();
        },
        [&] {
            if (progress) progress(accumulator.Snapshot(false));
        });
    if (!ended) return std::nullopt;
    vy::audio::PeakPyramid pyramid = accumulator.Snapshot(true);
    if (pyramid.Empty()) {
        SetError(error, kNoAudio);
        return std::nullopt;
    }
    return pyramid;
}

std::optional<PeakBuilder::DualBuild> PeakBuilder::BuildClassicAndBands(
    const kvr::project::MediaItem& media, int stream, const Progress& classicProgress,
    const Progress& bandProgress, const std::atomic<bool>& cancel, std::string* error) {
    vy::audio::PeakAccumulator classic(kPeakSampleRate, 1, vy::audio::kDefaultPeakStrides);
    vy::audio::PeakAccumulator bands(kPeakSampleRate, 3, vy::audio::kDefaultPeakStrides);
    vy::audio::BandSplitter splitter(kPeakSampleRate);
    std::vector<float> split(3 * kBlockFrames, 0.0f);
    const bool ended = DecodeMonoBlocks(
        media, stream, cancel, error,
        [&](const float* block, std::size_t frames) {
            classic.AppendInterleaved(block, frames);
            splitter.ProcessMono(block, frames, split.data());
            bands.AppendInterleaved(split.data(), frames);
            return classic.Frames();
        },
        [&] {
            if (classicProgress) classicProgress(classic.Snapshot(false));
            if (bandProgress) bandProgress(bands.Snapshot(false));
        });
    if (!ended) return std::nullopt;
    DualBuild build{classic.Snapshot(true), bands.Snapshot(true)};
    if (build.classic.Empty() || build.bands.Empty()) {
        SetError(error, kNoAudio);
        return std::nullopt;
    }
    return build;
}

}  // namespace kvr::media
