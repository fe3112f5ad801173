#include "framework/audio/CacheFileWriting.h"
#include "framework/audio/FeatureFileFormat.h"
#include "framework/audio/FeatureTrack.h"

namespace vy::audio {

bool WriteFeatureFile(const std::filesystem::path& path, const FeatureTrack& track) {
    if (!track.Valid()) return false;
    const BandLayout layout = FeatureBandLayout();
    return WriteCacheFile(path, [&](std::ostream& out) {
        out.write(detail::kFeatureFileMagic, 4);
        WriteU32(out, detail::kFeatureFileVersion);
        WriteU32(out, track.sampleRate);
        WriteU32(out, kFeatureRowFrames);
        WriteU32(out, kFeatureWindowFrames);
        WriteU32(out, layout.bands);
        WriteF32(out, layout.minHz);
        WriteF32(out, layout.maxHz);
        WriteU32(out, kFeatureWavePoints);
        WriteU32(out, track.channels);
        WriteU32(out, track.complete ? 1 : 0);  // the flags byte and three reserved zero bytes
        WriteU64(out, track.frames);
        WriteU64(out, track.Rows());
        WriteF32(out, track.peakBand);
        WriteF32(out, track.bandP95);
        WriteF32(out, track.peakLevel);
        WriteF32(out, track.levelP95);
        WriteF64(out, track.beatGrid.bpm);
        WriteF64(out, track.beatGrid.confidence);
        WriteU64(out, track.beatGrid.beats.size());
        for (double beat : track.beatGrid.beats) WriteF64(out, beat);
        out.write(reinterpret_cast<const char*>(track.bands.data()),
                  static_cast<std::streamsize>(track.bands.size()));
        out.write(reinterpret_cast<const char*>(track.levels.data()),
                  static_cast<std::streamsize>(track.levels.size()));
        out.write(reinterpret_cast<const char*>(track.peaks.data()),
                  static_cast<std::streamsize>(track.peaks.size()));
        for (std::uint16_t value : track.onset) {
            const char bytes[2] = {static_cast<char>(value), static_cast<char>(value >> 8)};
            out.write(bytes, 2);
        }
        out.write(reinterpret_cast<const char*>(track.wave.data()),
                  static_cast<std::streamsize>(track.wave.size()));
    });
}

}  // namespace vy::audio
