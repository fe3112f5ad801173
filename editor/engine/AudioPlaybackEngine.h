#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/engine/AudioClipMix.h"
#include "editor/engine/AudioDecoderSource.h"
#include "editor/engine/AudioEffectProcessor.h"
#include "editor/engine/AudioOutputLimiter.h"
#include "editor/engine/AudioPlan.h"
#include "editor/engine/AudioRateReaders.h"
#include "editor/engine/AudioTempoProcessor.h"
#include "editor/engine/LiveMixPatchBank.h"
#include "editor/media/AudioDecoder.h"
#include "framework/audio/AudioDevice.h"
#include "framework/audio/AudioRingBuffer.h"

namespace kvr::project {
class Project;
}

namespace kvr::media {
class IntermediateCache;
}

namespace kvr::engine {

struct AudioPlaybackDiagnostics {
    std::uint64_t generation = 0;
    std::uint64_t startingGeneration = 0;
    std::uint64_t activeGeneration = 0;
    std::uint64_t supersededSessions = 0;
    std::uint64_t canceledDecodes = 0;
    std::uint64_t reusedDecoders = 0;
    std::uint64_t requestPending = 0;
    std::uint64_t sessionStartMicros = 0;
    std::uint64_t planBuildMicros = 0;
    std::uint64_t decoderOpenMicros = 0;
    std::uint64_t prebufferMicros = 0;
    std::uint64_t deviceStartMicros = 0;
    std::uint64_t decoderOpenAttempts = 0;
    std::uint64_t decoderOpensAtStart = 0;
    std::uint64_t liveMixApplied = 0;
    std::uint64_t liveMixMissed = 0;
};

// What the position clock knows of a session.
struct AudioPlaybackClock {
    std::int64_t startTicks = 0;
    std::int32_t sampleRate = 48000;
    std::int64_t startFrame = 0;
    std::int64_t rangeStart = 0;
    std::int64_t rangeEnd = 0;
    bool looping = false;
    double rate = 1.0;
};

// The timeline position after the device has played that many frames: wrapped inside a loop, clamped
// to the range at speeds other than 1, unclamped at speed 1.
std::int64_t AudioClockPositionTicks(const AudioPlaybackClock& clock, std::uint64_t playedFrames);

// The speed a requested rate plays at: 0.25 to below 1 exactly, or a whole number from 1 to 32, in
// either direction; anything else plays at 1.
double AudioPlaybackSpeed(double requested);

// The frames a session plays, on the plan's timeline.
struct AudioSessionRange {
    std::int64_t startFrame = 0;
    std::int64_t rangeStart = 0;
    std::int64_t rangeEnd = 0;
    bool scrub = false;
    bool looping = false;
};

// Plays a sequence's sound through one output device. The interface thread posts commands and reads a
// lock-free position clock; the engine's own render thread plans, decodes and mixes ahead of the device
// into a two-second ring; the device's real-time callback only drains the ring. Every start and stop
// advances a generation, and work of an older generation gives up at its next check.
class AudioPlaybackEngine {
public:
    struct StartRequest {
        std::string device;
        AudioSequencePlan plan{48000, 2, 0, {}, {}};
        std::optional<std::shared_ptr<const kvr::project::Project>> project;
        std::uint64_t sequenceId = 0;
        bool useOriginalMedia = false;
        std::int64_t startTicks = 0;
        std::int64_t grainTicks = 0;
        std::int64_t loopStartTicks = 0;
        std::int64_t loopEndTicks = std::numeric_limits<std::int64_t>::min();
        bool looping = false;
        double rate = 1.0;
    };

    // One per clip of the session's plan, in plan order.
    struct DecoderState {
        AudioClipPlan clipPlan;
        // The clip widened under its crossfades; only its timing and source mapping are used.
        kvr::project::Clip decodeClip;
        kvr::media::AudioDecoder decoder;
        AudioEffectProcessor effects;
        AudioTempoReader tempoReader;
        std::vector<float> primeBuffer;
        AudioDecoderSource source;
        // The timeline frame the decoder delivers next without a seek; −1 makes the next read seek.
        std::int64_t nextFrame = -1;
        bool opened = false;
        bool openAttempted = false;
    };

    static constexpr std::int32_t kChunkFrames = 1024;

    // On the platform's output device.
    AudioPlaybackEngine();
    // A null device plays nothing.
    explicit AudioPlaybackEngine(std::unique_ptr<vy::audio::AudioDevice> device);
    ~AudioPlaybackEngine();
    AudioPlaybackEngine(const AudioPlaybackEngine&) = delete;
    AudioPlaybackEngine& operator=(const AudioPlaybackEngine&) = delete;

    // Once, before any playback.
    void Configure(kvr::media::IntermediateCache* cache);
    // Applied to every later start; empty means the system default.
    void SetPreferredDevice(std::string id);
    bool Idle() const;

    void Start(AudioSequencePlan plan, std::int64_t startTicks);
    void StartAtRate(AudioSequencePlan plan, std::int64_t startTicks, double rate);
    void StartLooping(AudioSequencePlan plan, std::int64_t startTicks, std::int64_t loopStart,
                      std::int64_t loopEnd);
    void StartLoopingAtRate(AudioSequencePlan plan, std::int64_t startTicks, std::int64_t loopStart,
                            std::int64_t loopEnd, double rate);
    void StartScrubGrain(AudioSequencePlan plan, std::int64_t atTicks, std::int64_t grainTicks);
    void StartProject(std::shared_ptr<const kvr::project::Project> project, std::uint64_t sequenceId,
                      std::int64_t startTicks, bool useOriginalMedia);
    void StartProjectAtRate(std::shared_ptr<const kvr::project::Project> project, std::uint64_t sequenceId,
                            std::int64_t startTicks, bool useOriginalMedia, double rate);
    void StartProjectLooping(std::shared_ptr<const kvr::project::Project> project, std::uint64_t sequenceId,
                             std::int64_t startTicks, std::int64_t loopStart, std::int64_t loopEnd,
                             bool useOriginalMedia);
    void StartProjectLoopingAtRate(std::shared_ptr<const kvr::project::Project> project,
                                   std::uint64_t sequenceId, std::int64_t startTicks, std::int64_t loopStart,
                                   std::int64_t loopEnd, bool useOriginalMedia, double rate);
    void StartProjectScrubGrain(std::shared_ptr<const kvr::project::Project> project,
                                std::uint64_t sequenceId, std::int64_t atTicks, std::int64_t grainTicks);
    void Stop();

    // False: the overlay was not taken; the caller keeps it to publish again.
    bool PublishLiveMix(std::uint64_t clipId, const vy::Curve& gainDb, const vy::Curve& pan,
                        std::int64_t fadeIn, std::int64_t fadeOut);
    void ClearLiveMix();
    const LiveMixPatchBank& LiveMix() const { return liveMix_; }

    // Asks the render thread to close every decoder of the file; IdleForPath turns true once it has.
    void ReleaseDecodersForPath(const std::filesystem::path& path);
    bool IdleForPath(const std::filesystem::path& path) const;

    // Ticks of what the device has actually played; any thread, lock-free.
    std::int64_t PositionTicks() const;
    AudioPlaybackDiagnostics GetDiagnostics() const;
    // The newest error of the current session, once; never waits for the render thread.
    std::optional<std::string> TakeError(bool* deviceLost = nullptr);

    // Read by the application's tick: a session is current when Running() and ActiveGeneration() equals
    // Generation(); the last start has been handled when Generation() is 0 or differs from
    // RequestedGeneration().
    bool Running() const { return running_.load(std::memory_order_acquire); }
    std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }
    std::uint64_t ActiveGeneration() const { return activeGeneration_.load(std::memory_order_acquire); }
    std::uint64_t RequestedGeneration() const { return requestedGeneration_.load(std::memory_order_acquire); }
    std::shared_ptr<const vy::audio::AudioDeviceInfo> ActiveDevice() const;
    // For the meter's levels; null when the engine has no device.
    vy::audio::AudioDevice* Device() const { return device_.get(); }
    // Channels that clipped since the previous take.
    std::uint32_t TakeClippedChannels() { return limiter_.clippedChannels.exchange(0); }

private:
    void QueueStart(StartRequest request);
    void SetActiveDevice(std::shared_ptr<const vy::audio::AudioDeviceInfo> device);
    bool HasWorkLocked() const;
    void Run();
    bool StartSession(StartRequest& request, std::uint64_t generation);
    void StopSession();
    // Everything of a session but its decoders, back to the idle values.
    void ResetSession();
    bool RewindLoop();
    void RetainDecoders();
    void ReleasePaths(const std::vector<std::filesystem::path>& paths);
    void SetError(std::string text, bool deviceLost);
    void ZeroSessionDiagnostics();

    bool SessionSuperseded() const;
    bool AtTimelineBoundary() const;
    bool AtPlaybackBoundary() const;
    std::int64_t RemainingOutputFrames() const;
    std::int64_t SessionOutputFrames() const;
    std::int64_t Step() const;

    bool EnsureDecoderOpen(DecoderState& state);
    std::unique_ptr<DecoderState> TakeRetainedDecoder(const AudioDecoderSource& source);
    bool RenderChunk();
    bool MixDefaultSpeedClip(DecoderState& state, std::int64_t from, std::int64_t to);
    // A failed read silences the clip for the session; false when the chunk must end (canceled or
    // superseded).
    bool ClipReadFailed(DecoderState& state, const std::string& error);
    // Fills the job's container members and live-mix overlay and counts what the overlay lookup found.
    void ApplyLiveMixOverlay(const DecoderState& state, AudioClipMixJob& job);
    bool RenderRateChunk();
    // Mixes one clip of a rate chunk of k output frames; false ends the chunk.
    bool MixRateClip(DecoderState& state, std::int64_t k);
    bool EmitTempoFrames(std::uint64_t frames);
    void ApplyOutputSeam(float* samples, std::uint64_t frames);
    float SeamGain(std::int64_t framesToEnd);
    float ScrubGain(std::int64_t outputIndex) const;

    mutable std::mutex commandMutex_;
    std::condition_variable commandSignal_;
    std::optional<StartRequest> pendingRequest_;
    std::string preferredDevice_;
    // Guarded by its own mutex, held only to copy the pointer: libstdc++'s atomic shared pointer keeps a
    // lock bit that ThreadSanitizer cannot follow.
    mutable std::mutex activeDeviceMutex_;
    std::shared_ptr<const vy::audio::AudioDeviceInfo> activeDevice_;
    bool stopRequested_ = false;
    std::vector<std::filesystem::path> releaseRequests_;
    std::vector<std::filesystem::path> releasingPaths_;
    bool exiting_ = false;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> requestedGeneration_{0};
    kvr::media::IntermediateCache* cache_ = nullptr;

    // Render thread.
    std::unique_ptr<vy::audio::AudioDevice> device_;
    std::unique_ptr<vy::audio::AudioRingBuffer> ring_;
    std::vector<std::unique_ptr<DecoderState>> decoders_;
    std::vector<std::unique_ptr<DecoderState>> retainedDecoders_;
    std::vector<float> mixBuffer_;
    OverlayScratch overlayScratch_;
    LiveMixPatchBank liveMix_;
    std::atomic<std::uint64_t> liveMixApplied_{0};
    std::atomic<std::uint64_t> liveMixMissed_{0};
    std::vector<float> clipBuffer_;
    std::vector<float> rateBuffer_;
    std::vector<float> tempoOutput_;
    std::vector<double> positionScratch_;
    AudioTempoProcessor tempo_;
    AudioSequencePlan plan_{48000, 2, 0, {}, {}};
    std::int64_t cursor_ = 0;
    std::int64_t rangeEnd_ = 0;
    std::int64_t startFrame_ = 0;
    std::int64_t rangeStart_ = 0;
    const std::int32_t chunkFrames_ = kChunkFrames;
    bool scrub_ = false;
    bool looping_ = false;
    bool rateRender_ = false;
    double rate_ = 1.0;
    bool sessionActive_ = false;
    std::uint64_t sessionGeneration_ = 0;
    std::int64_t fadeFrames_ = 0;
    std::int64_t fadeInRemaining_ = 0;
    std::int32_t emptyTakes_ = 0;
    bool tempoEnded_ = false;
    AudioOutputLimiter limiter_;

    std::atomic<bool> running_{false};
    std::atomic<bool> workerBusy_{false};
    std::atomic<std::uint64_t> startingGeneration_{0};
    std::atomic<std::uint64_t> activeGeneration_{0};
    // Written by the render thread while GetDiagnostics reads them: relaxed atomics.
    std::atomic<std::uint64_t> supersededSessions_{0};
    std::atomic<std::uint64_t> canceledDecodes_{0};
    std::atomic<std::uint64_t> reusedDecoders_{0};
    std::atomic<std::uint64_t> sessionStartMicros_{0};
    std::atomic<std::uint64_t> planBuildMicros_{0};
    std::atomic<std::uint64_t> decoderOpenMicros_{0};
    std::atomic<std::uint64_t> prebufferMicros_{0};
    std::atomic<std::uint64_t> deviceStartMicros_{0};
    std::atomic<std::uint64_t> decoderOpenAttempts_{0};
    std::atomic<std::uint64_t> decoderOpensAtStart_{0};
    std::atomic<std::int64_t> clockStartTicks_{0};
    std::atomic<std::int32_t> clockSampleRate_{48000};
    std::atomic<std::uint64_t> clockPlayedFrames_{0};
    std::atomic<std::int64_t> clockStartFrame_{0};
    std::atomic<std::int64_t> clockRangeStart_{0};
    std::atomic<std::int64_t> clockRangeEnd_{0};
    std::atomic<bool> clockLooping_{false};
    std::atomic<double> clockRate_{1.0};
    std::atomic<std::uint64_t> underruns_{0};
    std::mutex errorMutex_;
    std::string errorText_;
    bool errorDeviceLost_ = false;
    std::uint64_t errorGeneration_ = 0;
    std::atomic<bool> hasError_{false};
    std::thread worker_;
};

// The range of a start at a speed over a plan of totalFrames; false when it is empty. A scrub grain
// plays at speed 1 whatever was asked.
bool PlanAudioSessionRange(const AudioPlaybackEngine::StartRequest& request, std::int32_t sampleRate,
                           std::int64_t totalFrames, double speed, AudioSessionRange* range);

}  // namespace kvr::engine
