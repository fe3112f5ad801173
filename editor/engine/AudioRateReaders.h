#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/engine/AudioEffectProcessor.h"
#include "editor/project/Clip.h"
#include "editor/project/MediaItem.h"

namespace kvr::media {
class AudioDecoder;
}

namespace kvr::engine {

// The output frames of one sampling that fall inside the clip, and the timeline frames they cover.
struct AudioRateWindow {
    std::int32_t firstIndex = -1;
    std::int32_t lastIndex = -1;
    std::int64_t lowFrame = 0;
    std::int64_t highFrame = 0;
};

// Reads `frames` output frames of a retimed or reversed clip whose timeline positions start at
// `position` and advance by `step`: each output frame averages the source frames it spans, or
// interpolates between two when it spans less than one. One seek and one read per call. The decoder
// delivers frames at the session rate, so source positions are frames at that rate. Reads run
// `leadFrames` × step ahead of the window, for effects that delay their output. False on a failed seek
// or read, with the decoder's text in `error`.
bool SampleAudioClipAtRate(kvr::media::AudioDecoder& decoder,
                           kvr::project::MediaAudioChannels channelInterpretation,
                           const kvr::project::Clip& clip, int sampleRate, int channels,
                           std::int64_t position, std::int64_t step, std::uint64_t frames, float* out,
                           std::vector<float>& decodeScratch, std::vector<double>& positionScratch,
                           AudioRateWindow& window, std::string& error, std::int64_t leadFrames);

// A clip read at its own speed through its own pitch-preserving tempo stage, streaming as long as
// consecutive reads continue where the last one stopped. Always forward, at step 1.
class AudioTempoReader {
public:
    AudioTempoReader();
    ~AudioTempoReader();
    AudioTempoReader(AudioTempoReader&&) noexcept;
    AudioTempoReader& operator=(AudioTempoReader&&) noexcept;

    bool Read(kvr::media::AudioDecoder& decoder, kvr::project::MediaAudioChannels channelInterpretation,
              const kvr::project::Clip& clip, int sampleRate, int channels, std::int64_t position,
              std::uint64_t frames, float* out, std::vector<float>& decodeScratch, std::string& error);
    void Reset();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The clip keeps its pitch at a speed other than 1.
bool NeedsPitchPreservingTempo(const kvr::project::Clip& clip);

// Runs the effects over the `latencyFrames` frames before the block, read through `read` (which fills
// the buffer it is given and answers false on failure, leaving silence), so that their delay lines are
// full when the block itself arrives.
void PrimeAudioEffects(AudioEffectProcessor& effects, const kvr::project::Clip& clip,
                       const AudioBlockTime& blockTime, int latencyFrames, int channels,
                       std::vector<float>& primeBuffer,
                       const std::function<bool(float*, std::uint64_t)>& read);

}  // namespace kvr::engine
