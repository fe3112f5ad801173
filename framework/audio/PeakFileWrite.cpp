#include "framework/audio/BandSplitter.h"
#include "framework/audio/CacheFileWriting.h"
#include "framework/audio/PeakFileFormat.h"

namespace vy::audio {

namespace detail {

bool WritePyramidFile(const std::filesystem::path& path, const PeakPyramid& pyramid,
                      const PeakFileLayout& layout) {
    if (!IsValidPeakPyramid(pyramid, layout.channelsExactly)) return false;
    return WriteCacheFile(path, [&](std::ostream& out) {
        out.write(layout.magic, 4);
        WriteU32(out, kFileVersion);
        WriteU32(out, pyramid.sampleRate);
        WriteU32(out, pyramid.channels);
        WriteU64(out, pyramid.frames);
        WriteU32(out, static_cast<std::uint32_t>(pyramid.levels.size()));
        WriteU32(out, pyramid.complete ? 1 : 0);  // the flags byte and three reserved zero bytes
        if (layout.crossovers) {
            WriteF32(out, kBandLowMidCrossoverHz);
            WriteF32(out, kBandMidHighCrossoverHz);
        }
        for (const PeakLevel& level : pyramid.levels) {
            WriteU32(out, level.framesPerBin);
            WriteU32(out, 0);
            WriteU64(out, pyramid.channels == 0 ? 0 : level.bins.size() / pyramid.channels);
            for (const PeakBin& bin : level.bins) {
                WriteF32(out, bin.min);
                WriteF32(out, bin.max);
                WriteF32(out, bin.rms);
            }
        }
    });
}

}  // namespace detail

bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
    return detail::WritePyramidFile(path, pyramid, detail::kPeakFileLayout);
}

bool WriteBandPeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
    return detail::WritePyramidFile(path, pyramid, detail::kBandPeakFileLayout);
}

}  // namespace vy::audio
