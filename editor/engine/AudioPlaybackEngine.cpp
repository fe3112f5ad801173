#include "editor/engine/AudioPlaybackEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "editor/engine/AudioTransitions.h"
#include "editor/project/Project.h"
#include "editor/project/Saturating.h"
#include "framework/core/TimeBase.h"

namespace kvr::engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kMinSampleRate = 8000;
constexpr std::int32_t kMaxChannels = 8;
constexpr double kMinSpeed = 0.25;
constexpr double kMaxSpeed = 32.0;
constexpr auto kIdlePoll = std::chrono::nanoseconds(2'000'000);
constexpr auto kRetainedLifetime = std::chrono::nanoseconds(5'000'000'000);
constexpr std::int32_t kMaxEmptyTakes = 8;
constexpr const char* kMissingSequence = "The requested audio sequence no longer exists.";
constexpr const char* kWrongOutput = "The selected audio output could not be opened.";
constexpr const char* kNoOutput = "The audio output could not be opened.";
constexpr const char* kDeviceStopped = "The audio output device stopped.";
constexpr const char* kReconnect = " Reconnect the device and press Play to try again.";

std::uint64_t MicrosSince(Clock::time_point start) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return static_cast<std::uint64_t>(std::max<std::int64_t>(ns, 0)) / 1000;
}

std::int64_t FrameToTicks(std::int64_t frame, std::int32_t sampleRate) {
    return sampleRate < 1 ? 0 : vy::detail::MulDivRound(frame, vy::kTicksPerSecond, sampleRate);
}

// sin² of a quarter turn scaled by x in 0 … 1: the seam fades.
double QuarterSineSquared(double x) {
    const double s = std::sin(std::min(x, 1.0) * std::numbers::pi / 2.0);
    return s * s;
}

bool ClipIsRetimed(const kvr::project::Clip& clip) {
    return clip.rate.num != clip.rate.den || clip.reverse;
}

std::int64_t ClipStartFrame(const kvr::project::Clip& clip, std::int32_t sampleRate) {
    return vy::TicksToSamples(clip.timelineStart, sampleRate);
}

std::int64_t ClipEndFrame(const kvr::project::Clip& clip, std::int32_t sampleRate) {
    return vy::TicksToSamples(kvr::project::detail::SaturatingAdd(clip.timelineStart, clip.timelineDuration),
                              sampleRate);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

using StartRequest = AudioPlaybackEngine::StartRequest;

StartRequest ForPlan(AudioSequencePlan plan) {
    StartRequest request;
    request.plan = std::move(plan);
    return request;
}

StartRequest ForProject(std::shared_ptr<const kvr::project::Project> project, std::uint64_t sequenceId,
                        bool useOriginalMedia) {
    StartRequest request;
    request.project = std::move(project);
    request.sequenceId = sequenceId;
    request.useOriginalMedia = useOriginalMedia;
    return request;
}

StartRequest Once(StartRequest request, std::int64_t startTicks, double rate) {
    request.startTicks = std::max<std::int64_t>(startTicks, 0);
    request.rate = rate;
    return request;
}

// The start is passed on unclamped: the session clamps it into the loop.
StartRequest Looping(StartRequest request, std::int64_t startTicks, std::int64_t loopStart,
                     std::int64_t loopEnd, double rate) {
    request.startTicks = startTicks;
    request.loopStartTicks = loopStart;
    request.loopEndTicks = loopEnd;
    request.looping = true;
    request.rate = rate;
    return request;
}

StartRequest Grain(StartRequest request, std::int64_t atTicks, std::int64_t grainTicks) {
    request.startTicks = std::max<std::int64_t>(atTicks, 0);
    request.grainTicks = std::max<std::int64_t>(grainTicks, 1);
    return request;
}

}  // namespace

double AudioPlaybackSpeed(double requested) {
    if (!std::isfinite(requested) || std::fabs(requested) < kMinSpeed) return 1.0;
    double s = std::min(std::fabs(requested), kMaxSpeed);
    if (s >= 1.0) s = std::max(std::round(s), 1.0);
    return std::copysign(s, requested);
}

std::int64_t AudioClockPositionTicks(const AudioPlaybackClock& clock, std::uint64_t playedFrames) {
    const std::int32_t sr = clock.sampleRate;
    const auto covered =
        static_cast<std::int64_t>(std::round(std::fabs(clock.rate) * static_cast<double>(playedFrames)));
    if (clock.looping) {
        const std::int64_t length = std::max<std::int64_t>(clock.rangeEnd - clock.rangeStart, 1);
        std::int64_t frame = 0;
        if (clock.rate >= 0) {
            const std::int64_t toEnd = std::max<std::int64_t>(clock.rangeEnd - clock.startFrame, 0);
            frame =
                covered < toEnd ? clock.startFrame + covered : clock.rangeStart + (covered - toEnd) % length;
        } else {
            const std::int64_t toStart = std::max<std::int64_t>(clock.startFrame - clock.rangeStart, 0);
            frame = covered < toStart ? clock.startFrame - covered
                                      : clock.rangeEnd - (covered - toStart) % length;
        }
        return FrameToTicks(frame, sr);
    }
    if (clock.rate == 1.0)
        return clock.startTicks + FrameToTicks(static_cast<std::int64_t>(playedFrames), sr);
    const std::int64_t frame = clock.rate >= 0 ? std::min(clock.startFrame + covered, clock.rangeEnd)
                                               : std::max(clock.startFrame - covered, clock.rangeStart);
    return FrameToTicks(frame, sr);
}

bool PlanAudioSessionRange(const AudioPlaybackEngine::StartRequest& request, std::int32_t sampleRate,
                           std::int64_t totalFrames, double speed, AudioSessionRange* range) {
    AudioSessionRange r;
    const std::int64_t start = vy::TicksToSamples(request.startTicks, sampleRate);
    if (request.grainTicks >= 1) {
        const std::int64_t grain = std::min(
            std::max<std::int64_t>(vy::TicksToSamples(request.grainTicks, sampleRate), 1), totalFrames);
        r.startFrame =
            std::clamp<std::int64_t>(start - grain / 2, 0, std::max<std::int64_t>(totalFrames - grain, 0));
        r.rangeStart = r.startFrame;
        r.rangeEnd = r.startFrame + grain;
        r.scrub = true;
    } else if (request.looping) {
        r.rangeStart =
            std::clamp<std::int64_t>(vy::TicksToSamples(request.loopStartTicks, sampleRate), 0, totalFrames);
        r.rangeEnd =
            std::clamp<std::int64_t>(vy::TicksToSamples(request.loopEndTicks, sampleRate), 0, totalFrames);
        if (r.rangeStart >= r.rangeEnd) return false;
        r.startFrame = std::clamp<std::int64_t>(start, r.rangeStart, r.rangeEnd);
        if (speed >= 0 && r.startFrame == r.rangeEnd) r.startFrame = r.rangeStart;
        if (speed < 0 && r.startFrame == r.rangeStart) r.startFrame = r.rangeEnd;
        r.looping = true;
    } else {
        r.startFrame = std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(totalFrames, 0));
        r.rangeEnd = totalFrames;
    }
    if (range != nullptr) *range = r;
    return r.rangeStart < r.rangeEnd;
}

AudioPlaybackEngine::AudioPlaybackEngine() : AudioPlaybackEngine(vy::audio::AudioDevice::Create()) {}

AudioPlaybackEngine::AudioPlaybackEngine(std::unique_ptr<vy::audio::AudioDevice> device)
    : device_(std::move(device)) {
    worker_ = std::thread([this] { Run(); });
}

AudioPlaybackEngine::~AudioPlaybackEngine() {
    {
        std::lock_guard lock(commandMutex_);
        exiting_ = true;
        pendingRequest_.reset();
        stopRequested_ = true;
        generation_.fetch_add(1);
    }
    commandSignal_.notify_all();
    worker_.join();
}

void AudioPlaybackEngine::Configure(kvr::media::IntermediateCache* cache) {
    std::lock_guard lock(commandMutex_);
    cache_ = cache;
}

void AudioPlaybackEngine::SetPreferredDevice(std::string id) {
    std::lock_guard lock(commandMutex_);
    preferredDevice_ = std::move(id);
}

bool AudioPlaybackEngine::Idle() const {
    std::lock_guard lock(commandMutex_);
    if (pendingRequest_ || stopRequested_ || workerBusy_.load() || startingGeneration_.load() != 0)
        return false;
    return !running_.load();
}

void AudioPlaybackEngine::QueueStart(StartRequest request) {
    {
        std::lock_guard lock(commandMutex_);
        request.device = preferredDevice_;
        pendingRequest_ = std::move(request);
        stopRequested_ = false;
        requestedGeneration_.store(generation_.fetch_add(1) + 1);
    }
    commandSignal_.notify_one();
}

void AudioPlaybackEngine::Start(AudioSequencePlan plan, std::int64_t startTicks) {
    StartAtRate(std::move(plan), startTicks, 1.0);
}

void AudioPlaybackEngine::StartAtRate(AudioSequencePlan plan, std::int64_t startTicks, double rate) {
    QueueStart(Once(ForPlan(std::move(plan)), startTicks, rate));
}

void AudioPlaybackEngine::StartLooping(AudioSequencePlan plan, std::int64_t startTicks,
                                       std::int64_t loopStart, std::int64_t loopEnd) {
    StartLoopingAtRate(std::move(plan), startTicks, loopStart, loopEnd, 1.0);
}

void AudioPlaybackEngine::StartLoopingAtRate(AudioSequencePlan plan, std::int64_t startTicks,
                                             std::int64_t loopStart, std::int64_t loopEnd, double rate) {
    QueueStart(Looping(ForPlan(std::move(plan)), startTicks, loopStart, loopEnd, rate));
}

void AudioPlaybackEngine::StartScrubGrain(AudioSequencePlan plan, std::int64_t atTicks,
                                          std::int64_t grainTicks) {
    QueueStart(Grain(ForPlan(std::move(plan)), atTicks, grainTicks));
}

void AudioPlaybackEngine::StartProject(std::shared_ptr<const kvr::project::Project> project,
                                       std::uint64_t sequenceId, std::int64_t startTicks,
                                       bool useOriginalMedia) {
    StartProjectAtRate(std::move(project), sequenceId, startTicks, useOriginalMedia, 1.0);
}

void AudioPlaybackEngine::StartProjectAtRate(std::shared_ptr<const kvr::project::Project> project,
                                             std::uint64_t sequenceId, std::int64_t startTicks,
                                             bool useOriginalMedia, double rate) {
    liveMix_.ClearAll();
    QueueStart(Once(ForProject(std::move(project), sequenceId, useOriginalMedia), startTicks, rate));
}

void AudioPlaybackEngine::StartProjectLooping(std::shared_ptr<const kvr::project::Project> project,
                                              std::uint64_t sequenceId, std::int64_t startTicks,
                                              std::int64_t loopStart, std::int64_t loopEnd,
                                              bool useOriginalMedia) {
    StartProjectLoopingAtRate(std::move(project), sequenceId, startTicks, loopStart, loopEnd,
                              useOriginalMedia, 1.0);
}

void AudioPlaybackEngine::StartProjectLoopingAtRate(std::shared_ptr<const kvr::project::Project> project,
                                                    std::uint64_t sequenceId, std::int64_t startTicks,
                                                    std::int64_t loopStart, std::int64_t loopEnd,
                                                    bool useOriginalMedia, double rate) {
    liveMix_.ClearAll();
    QueueStart(Looping(ForProject(std::move(project), sequenceId, useOriginalMedia), startTicks, loopStart,
                       loopEnd, rate));
}

void AudioPlaybackEngine::StartProjectScrubGrain(std::shared_ptr<const kvr::project::Project> project,
                                                 std::uint64_t sequenceId, std::int64_t atTicks,
                                                 std::int64_t grainTicks) {
    liveMix_.ClearAll();
    QueueStart(Grain(ForProject(std::move(project), sequenceId, false), atTicks, grainTicks));
}

void AudioPlaybackEngine::Stop() {
    liveMix_.ClearAll();
    {
        std::lock_guard lock(commandMutex_);
        pendingRequest_.reset();
        stopRequested_ = true;
        generation_.fetch_add(1);
        requestedGeneration_.store(0);
    }
    commandSignal_.notify_one();
}

bool AudioPlaybackEngine::PublishLiveMix(std::uint64_t clipId, const vy::Curve& gainDb, const vy::Curve& pan,
                                         std::int64_t fadeIn, std::int64_t fadeOut) {
    return liveMix_.Publish(clipId, gainDb, pan, fadeIn, fadeOut);
}

void AudioPlaybackEngine::ClearLiveMix() {
    liveMix_.ClearAll();
}

void AudioPlaybackEngine::ReleaseDecodersForPath(const std::filesystem::path& path) {
    if (path.empty()) return;
    {
        std::lock_guard lock(commandMutex_);
        releaseRequests_.push_back(path);
    }
    commandSignal_.notify_one();
}

std::shared_ptr<const vy::audio::AudioDeviceInfo> AudioPlaybackEngine::ActiveDevice() const {
    std::lock_guard lock(activeDeviceMutex_);
    return activeDevice_;
}

void AudioPlaybackEngine::SetActiveDevice(std::shared_ptr<const vy::audio::AudioDeviceInfo> device) {
    std::lock_guard lock(activeDeviceMutex_);
    activeDevice_ = std::move(device);
}

bool AudioPlaybackEngine::IdleForPath(const std::filesystem::path& path) const {
    if (path.empty()) return true;
    std::lock_guard lock(commandMutex_);
    const auto holds = [&path](const std::vector<std::filesystem::path>& list) {
        return std::find(list.begin(), list.end(), path) != list.end();
    };
    return !holds(releaseRequests_) && !holds(releasingPaths_);
}

std::int64_t AudioPlaybackEngine::PositionTicks() const {
    std::uint64_t played = 0;
    if (running_.load(std::memory_order_acquire) &&
        activeGeneration_.load(std::memory_order_acquire) == generation_.load(std::memory_order_acquire) &&
        device_ != nullptr) {
        played = device_->PlayedFramesAt(Clock::now());
    } else {
        played = clockPlayedFrames_.load(std::memory_order_acquire);
    }
    AudioPlaybackClock clock;
    clock.startTicks = clockStartTicks_.load(std::memory_order_acquire);
    clock.sampleRate = clockSampleRate_.load(std::memory_order_acquire);
    clock.startFrame = clockStartFrame_.load(std::memory_order_acquire);
    clock.rangeStart = clockRangeStart_.load(std::memory_order_acquire);
    clock.rangeEnd = clockRangeEnd_.load(std::memory_order_acquire);
    clock.looping = clockLooping_.load(std::memory_order_acquire);
    clock.rate = clockRate_.load(std::memory_order_acquire);
    return AudioClockPositionTicks(clock, played);
}

AudioPlaybackDiagnostics AudioPlaybackEngine::GetDiagnostics() const {
    std::lock_guard lock(commandMutex_);
    const auto get = [](const std::atomic<std::uint64_t>& value) {
        return value.load(std::memory_order_relaxed);
    };
    AudioPlaybackDiagnostics d;
    d.generation = get(generation_);
    d.startingGeneration = get(startingGeneration_);
    d.activeGeneration = get(activeGeneration_);
    d.supersededSessions = get(supersededSessions_);
    d.canceledDecodes = get(canceledDecodes_);
    d.reusedDecoders = get(reusedDecoders_);
    d.requestPending = pendingRequest_ ? 1 : 0;
    d.sessionStartMicros = get(sessionStartMicros_);
    d.planBuildMicros = get(planBuildMicros_);
    d.decoderOpenMicros = get(decoderOpenMicros_);
    d.prebufferMicros = get(prebufferMicros_);
    d.deviceStartMicros = get(deviceStartMicros_);
    d.decoderOpenAttempts = get(decoderOpenAttempts_);
    d.decoderOpensAtStart = get(decoderOpensAtStart_);
    d.liveMixApplied = get(liveMixApplied_);
    d.liveMixMissed = get(liveMixMissed_);
    return d;
}

std::optional<std::string> AudioPlaybackEngine::TakeError(bool* deviceLost) {
    if (!hasError_.load(std::memory_order_acquire)) return std::nullopt;
    std::unique_lock lock(errorMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    hasError_.store(false, std::memory_order_release);
    if (errorGeneration_ != generation_.load(std::memory_order_acquire)) {
        errorText_.clear();
        return std::nullopt;
    }
    if (deviceLost != nullptr) *deviceLost = errorDeviceLost_;
    return std::exchange(errorText_, std::string());
}

void AudioPlaybackEngine::SetError(std::string text, bool deviceLost) {
    std::lock_guard lock(errorMutex_);
    errorText_ = std::move(text);
    errorDeviceLost_ = deviceLost;
    errorGeneration_ = sessionGeneration_;
    hasError_.store(true, std::memory_order_release);
}

bool AudioPlaybackEngine::HasWorkLocked() const {
    return pendingRequest_ || stopRequested_ || !releaseRequests_.empty() || !releasingPaths_.empty() ||
           exiting_;
}

void AudioPlaybackEngine::Run() {
    for (;;) {
        std::unique_lock lock(commandMutex_);
        if (!sessionActive_ && !HasWorkLocked()) {
            if (retainedDecoders_.empty()) {
                commandSignal_.wait(lock, [this] { return HasWorkLocked(); });
            } else if (!commandSignal_.wait_for(lock, kRetainedLifetime,
                                                [this] { return HasWorkLocked(); })) {
                lock.unlock();
                retainedDecoders_.clear();
                continue;
            }
        }
        workerBusy_.store(true);
        struct ClearBusy {
            std::atomic<bool>& busy;
            ~ClearBusy() { busy.store(false); }
        } clearBusy{workerBusy_};

        if (exiting_) {
            lock.unlock();
            StopSession();
            retainedDecoders_.clear();
            return;
        }
        const std::uint64_t g = generation_.load(std::memory_order_acquire);
        std::optional<StartRequest> request = std::move(pendingRequest_);
        pendingRequest_.reset();
        const bool stop = std::exchange(stopRequested_, false);
        releasingPaths_.insert(releasingPaths_.end(), std::make_move_iterator(releaseRequests_.begin()),
                               std::make_move_iterator(releaseRequests_.end()));
        releaseRequests_.clear();
        const std::vector<std::filesystem::path> paths = releasingPaths_;
        lock.unlock();

        if (stop) StopSession();
        if (!paths.empty()) {
            ReleasePaths(paths);
            std::lock_guard relock(commandMutex_);
            releasingPaths_.clear();
        }
        if (request) {
            if (sessionActive_ && activeGeneration_.load() != g) supersededSessions_.fetch_add(1);
            startingGeneration_.store(g);
            const bool started = StartSession(*request, g);
            startingGeneration_.store(0);
            if (!started && generation_.load(std::memory_order_acquire) != g)
                supersededSessions_.fetch_add(1);
            std::uint64_t expected = g;
            requestedGeneration_.compare_exchange_strong(expected, 0);
        }
        if (!sessionActive_) continue;

        if (generation_.load(std::memory_order_acquire) != g) {
            supersededSessions_.fetch_add(1);
            StopSession();
            continue;
        }
        clockPlayedFrames_.store(device_->PlayedFrames(), std::memory_order_release);
        underruns_.store(device_->Underruns(), std::memory_order_release);
        if (device_->Running()) {
            const bool boundary = AtPlaybackBoundary();
            if (!boundary && ring_->WritableFrames() >= static_cast<std::uint64_t>(chunkFrames_)) {
                RenderChunk();
                continue;
            }
            if (looping_ && boundary) {
                if (!RewindLoop()) StopSession();
                continue;
            }
            if (boundary && device_->PlayedFrames() >= static_cast<std::uint64_t>(SessionOutputFrames())) {
                StopSession();
                continue;
            }
            std::unique_lock wait(commandMutex_);
            if (generation_.load(std::memory_order_acquire) == g) {
                commandSignal_.wait_for(wait, kIdlePoll, [this] { return HasWorkLocked(); });
            }
            continue;
        }
        const bool atEnd = rate_ >= 0 ? cursor_ >= rangeEnd_ : rangeStart_ >= cursor_;
        const bool tempoDrained = std::fabs(rate_) >= 1.0 || tempoEnded_ ||
                                  (tempo_.OutputFinished() && tempo_.PendingFrames() == 0);
        if (!looping_ && atEnd && tempoDrained &&
            device_->PlayedFrames() >= static_cast<std::uint64_t>(SessionOutputFrames())) {
            StopSession();
            continue;
        }
        std::string reason = device_->StopReason();
        if (reason.empty()) reason = kDeviceStopped;
        SetError(reason + kReconnect, true);
        StopSession();
    }
}

void AudioPlaybackEngine::ZeroSessionDiagnostics() {
    for (std::atomic<std::uint64_t>* value :
         {&sessionStartMicros_, &planBuildMicros_, &decoderOpenMicros_, &prebufferMicros_,
          &deviceStartMicros_, &decoderOpenAttempts_, &decoderOpensAtStart_}) {
        value->store(0, std::memory_order_relaxed);
    }
}

bool AudioPlaybackEngine::StartSession(StartRequest& request, std::uint64_t g) {
    const Clock::time_point began = Clock::now();
    ZeroSessionDiagnostics();
    StopSession();
    const auto superseded = [this, g] { return generation_.load(std::memory_order_acquire) != g; };
    // A start that gives up leaves nothing of itself behind, and keeps the decoders retained before it.
    const auto fail = [this] {
        if (device_ != nullptr && ring_ != nullptr) device_->Stop();
        for (std::unique_ptr<DecoderState>& state : decoders_) {
            if (state->opened && state->decoder.IsOpen()) retainedDecoders_.push_back(std::move(state));
        }
        decoders_.clear();
        ResetSession();
        return false;
    };
    if (superseded()) return false;
    sessionGeneration_ = g;

    if (request.project) {
        const Clock::time_point planStart = Clock::now();
        const std::shared_ptr<const kvr::project::Project> project = std::move(*request.project);
        request.project.reset();
        const kvr::project::Sequence* sequence =
            project ? project->FindSequence(request.sequenceId) : nullptr;
        if (sequence == nullptr) {
            SetError(kMissingSequence, false);
            return fail();
        }
        request.plan = BuildAudioPlan(*project, *sequence, request.useOriginalMedia);
        planBuildMicros_.store(MicrosSince(planStart), std::memory_order_relaxed);
        if (superseded()) return fail();
    }
    if (device_ == nullptr || request.plan.clips.empty() || request.plan.duration <= 0) return fail();

    plan_ = std::move(request.plan);
    if (plan_.sampleRate <= kMinSampleRate) plan_.sampleRate = kMinSampleRate;
    plan_.channelCount = std::clamp(plan_.channelCount, 1, kMaxChannels);
    const std::int32_t sr = plan_.sampleRate;
    const int channels = plan_.channelCount;
    rate_ = AudioPlaybackSpeed(request.rate);
    rateRender_ = rate_ != 1.0 || std::any_of(plan_.clips.begin(), plan_.clips.end(),
                                              [](const AudioClipPlan& c) { return ClipIsRetimed(c.clip); });

    AudioSessionRange range;
    if (!PlanAudioSessionRange(request, sr, vy::TicksToSamples(plan_.duration, sr), rate_, &range))
        return fail();
    startFrame_ = range.startFrame;
    rangeStart_ = range.rangeStart;
    rangeEnd_ = range.rangeEnd;
    scrub_ = range.scrub;
    looping_ = range.looping;
    if (scrub_) rate_ = 1.0;
    cursor_ = startFrame_;
    if (AtPlaybackBoundary()) return fail();

    fadeFrames_ = scrub_ ? 0 : std::max<std::int64_t>(static_cast<std::int64_t>(sr * 5.0 / 1000.0), 1);
    const bool onEdge = rate_ >= 0 ? cursor_ <= rangeStart_ : cursor_ >= rangeEnd_;
    fadeInRemaining_ = onEdge ? 0 : fadeFrames_;
    emptyTakes_ = 0;
    tempoEnded_ = false;
    limiter_.ResetRuns();
    clockPlayedFrames_.store(0, std::memory_order_release);
    underruns_.store(0, std::memory_order_release);

    kvr::media::IntermediateCache* cache = nullptr;
    {
        std::lock_guard lock(commandMutex_);
        cache = cache_;
    }
    for (const AudioClipPlan& entry : plan_.clips) {
        if (superseded()) return fail();
        auto state = std::make_unique<DecoderState>();
        state->source = DescribeAudioDecoderSource(entry.media, entry.clip, sr, channels, cache);
        state->clipPlan = entry;
        state->decodeClip =
            BuildAudioTransitionDecodeClip(entry.clip, entry.media.duration, plan_.transitions);
        decoders_.push_back(std::move(state));
    }
    if (superseded()) return fail();

    const std::uint64_t capacity = 2 * static_cast<std::uint64_t>(sr);
    ring_ = std::make_unique<vy::audio::AudioRingBuffer>(capacity, channels);
    const std::size_t chunkSamples =
        static_cast<std::size_t>(chunkFrames_) * static_cast<std::size_t>(channels);
    mixBuffer_.assign(chunkSamples, 0.0f);
    clipBuffer_.assign(chunkSamples, 0.0f);
    rateBuffer_.assign(chunkSamples, 0.0f);
    tempoOutput_.assign(chunkSamples, 0.0f);
    positionScratch_.assign(static_cast<std::size_t>(chunkFrames_), 0.0);

    if (std::fabs(rate_) < 1.0) {
        std::string error;
        if (!tempo_.Configure(sr, channels, std::fabs(rate_), &error)) {
            SetError(std::move(error), false);
            return fail();
        }
    }

    const Clock::time_point prebufferStart = Clock::now();
    std::uint64_t target =
        std::min<std::uint64_t>(std::max<std::uint64_t>(static_cast<std::uint64_t>(chunkFrames_),
                                                        static_cast<std::uint64_t>(sr) * 200 / 1000),
                                capacity / 2);
    if (!looping_)
        target = std::min<std::uint64_t>(target, std::max<std::int64_t>(RemainingOutputFrames(), 0));
    while (ring_->ReadableFrames() < target) {
        if (superseded()) return fail();
        if (AtPlaybackBoundary()) {
            if (!looping_) break;
            if (!RewindLoop()) return fail();
        }
        if (!RenderChunk()) break;
    }
    prebufferMicros_.store(MicrosSince(prebufferStart), std::memory_order_relaxed);
    if (superseded() || ring_->ReadableFrames() == 0) return fail();

    const Clock::time_point deviceStart = Clock::now();
    device_->SetPreferredDevice(request.device);
    if (!device_->Start(sr, channels, ring_.get())) {
        if (!superseded()) {
            const std::string& reason = device_->LastError();
            SetError(reason.empty() ? std::string(kNoOutput) : reason, false);
        }
        return fail();
    }
    const vy::audio::AudioDeviceInfo active = device_->ActiveDevice();
    if (!request.device.empty() && active.id != request.device) {
        device_->Stop();
        SetError(kWrongOutput, false);
        return fail();
    }
    deviceStartMicros_.store(MicrosSince(deviceStart), std::memory_order_relaxed);
    if (superseded()) {
        device_->Stop();
        return fail();
    }
    SetActiveDevice(std::make_shared<const vy::audio::AudioDeviceInfo>(active));
    clockStartTicks_.store(FrameToTicks(startFrame_, sr), std::memory_order_release);
    clockSampleRate_.store(sr, std::memory_order_release);
    clockStartFrame_.store(startFrame_, std::memory_order_release);
    clockRangeStart_.store(rangeStart_, std::memory_order_release);
    clockRangeEnd_.store(rangeEnd_, std::memory_order_release);
    clockLooping_.store(looping_, std::memory_order_release);
    clockRate_.store(rate_, std::memory_order_release);
    clockPlayedFrames_.store(0, std::memory_order_release);
    sessionActive_ = true;
    activeGeneration_.store(g, std::memory_order_release);
    sessionStartMicros_.store(MicrosSince(began), std::memory_order_relaxed);
    decoderOpensAtStart_.store(decoderOpenAttempts_.load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
    return true;
}

void AudioPlaybackEngine::StopSession() {
    // With no session there is nothing to stop, and the decoders kept from the last one stay for the next.
    if (!sessionActive_ && decoders_.empty() && ring_ == nullptr) return;
    if (device_ != nullptr) {
        if (sessionActive_) {
            clockPlayedFrames_.store(device_->PlayedFrames(), std::memory_order_release);
            underruns_.store(device_->Underruns(), std::memory_order_release);
        }
        // The device reads the ring until it stops, so it stops before the ring goes.
        if (sessionActive_ || ring_ != nullptr) device_->Stop();
    }
    RetainDecoders();
    ResetSession();
}

void AudioPlaybackEngine::ResetSession() {
    sessionActive_ = false;
    running_.store(false, std::memory_order_release);
    SetActiveDevice(nullptr);
    activeGeneration_.store(0, std::memory_order_release);
    ring_.reset();
    mixBuffer_.clear();
    clipBuffer_.clear();
    rateBuffer_.clear();
    tempoOutput_.clear();
    positionScratch_.clear();
    tempo_.Reset();
    plan_ = AudioSequencePlan{48000, 2, 0, {}, {}};
    scrub_ = false;
    looping_ = false;
    rateRender_ = false;
    rate_ = 1.0;
    sessionGeneration_ = 0;
    fadeFrames_ = 0;
    fadeInRemaining_ = 0;
    emptyTakes_ = 0;
    tempoEnded_ = false;
    limiter_.ResetRuns();
}

bool AudioPlaybackEngine::RewindLoop() {
    fadeInRemaining_ = fadeFrames_;
    cursor_ = rate_ < 0 ? rangeEnd_ : rangeStart_;
    for (const std::unique_ptr<DecoderState>& state : decoders_) {
        state->nextFrame = -1;
        state->effects.Reset();
        state->tempoReader.Reset();
    }
    tempo_.Reset();
    emptyTakes_ = 0;
    tempoEnded_ = false;
    if (std::fabs(rate_) < 1.0) {
        std::string error;
        if (!tempo_.Configure(plan_.sampleRate, plan_.channelCount, std::fabs(rate_), &error)) {
            SetError(std::move(error), false);
            return false;
        }
    }
    return true;
}

void AudioPlaybackEngine::RetainDecoders() {
    retainedDecoders_.clear();
    for (std::unique_ptr<DecoderState>& state : decoders_) {
        if (state->opened && state->decoder.IsOpen()) retainedDecoders_.push_back(std::move(state));
    }
    decoders_.clear();
}

void AudioPlaybackEngine::ReleasePaths(const std::vector<std::filesystem::path>& paths) {
    const auto released = [&paths](const std::unique_ptr<DecoderState>& state) {
        return std::find(paths.begin(), paths.end(), state->source.path) != paths.end();
    };
    std::erase_if(decoders_, released);
    std::erase_if(retainedDecoders_, released);
}

bool AudioPlaybackEngine::SessionSuperseded() const {
    return sessionGeneration_ == 0 || sessionGeneration_ != generation_.load(std::memory_order_acquire);
}

bool AudioPlaybackEngine::AtTimelineBoundary() const {
    return rate_ < 0 ? rangeStart_ >= cursor_ : cursor_ >= rangeEnd_;
}

bool AudioPlaybackEngine::AtPlaybackBoundary() const {
    if (!AtTimelineBoundary()) return false;
    if (std::fabs(rate_) >= 1.0 || tempoEnded_) return true;
    return tempo_.OutputFinished() && tempo_.PendingFrames() == 0;
}

std::int64_t AudioPlaybackEngine::Step() const {
    return std::fabs(rate_) < 1.0 ? 1 : std::max<std::int64_t>(std::llround(std::fabs(rate_)), 1);
}

std::int64_t AudioPlaybackEngine::RemainingOutputFrames() const {
    const std::int64_t d = rate_ >= 0 ? rangeEnd_ - cursor_ : cursor_ - rangeStart_;
    if (std::fabs(rate_) < 1.0) {
        const auto q = static_cast<std::int64_t>(tempo_.PendingFrames());
        if (d > 0) return q + static_cast<std::int64_t>(std::ceil(static_cast<double>(d) / std::fabs(rate_)));
        if (q > 0) return q;
        if (!tempo_.OutputFinished() && !tempoEnded_) return chunkFrames_;
        return 0;
    }
    return d <= 0 ? 0 : CeilDiv(d, Step());
}

std::int64_t AudioPlaybackEngine::SessionOutputFrames() const {
    const std::int64_t d = rate_ >= 0 ? rangeEnd_ - startFrame_ : startFrame_ - rangeStart_;
    if (d <= 0) return 0;
    if (std::fabs(rate_) < 1.0) {
        return static_cast<std::int64_t>(
            std::ceil(static_cast<double>(d) / std::max(std::fabs(rate_), kMinSpeed)));
    }
    return CeilDiv(d, Step());
}

float AudioPlaybackEngine::ScrubGain(std::int64_t outputIndex) const {
    const std::int64_t length = rangeEnd_ - startFrame_;
    const double x =
        (static_cast<double>(outputIndex + cursor_ - startFrame_) + 0.5) / static_cast<double>(length);
    if (x < 0) return 0.0f;
    const double s = std::sin(std::min(x, 1.0) * std::numbers::pi);
    return static_cast<float>(s * s);
}

float AudioPlaybackEngine::SeamGain(std::int64_t framesToEnd) {
    const std::int64_t f = fadeFrames_;
    if (f <= 0) return 1.0f;
    double g = 1.0;
    if (framesToEnd < f && looping_) {
        g = QuarterSineSquared(static_cast<double>(std::max<std::int64_t>(framesToEnd, 0)) /
                               static_cast<double>(f));
    }
    if (fadeInRemaining_ > 0) {
        const double y = static_cast<double>(f - fadeInRemaining_) / static_cast<double>(f);
        g *= y < 0 ? 0.0 : QuarterSineSquared(y);
        --fadeInRemaining_;
    }
    return static_cast<float>(g);
}

bool AudioPlaybackEngine::EnsureDecoderOpen(DecoderState& state) {
    if (state.opened) return true;
    if (state.openAttempted) return false;
    state.openAttempted = true;
    decoderOpenAttempts_.fetch_add(1, std::memory_order_relaxed);
    const Clock::time_point began = Clock::now();
    const std::uint64_t g = sessionGeneration_;
    auto cancelCheck = [this, g] { return generation_.load(std::memory_order_acquire) != g; };
    if (std::unique_ptr<DecoderState> retained = TakeRetainedDecoder(state.source)) {
        state.decoder = std::move(retained->decoder);
        state.decoder.SetCancelCheck(cancelCheck);
        state.opened = true;
        reusedDecoders_.fetch_add(1, std::memory_order_relaxed);
        decoderOpenMicros_.fetch_add(MicrosSince(began), std::memory_order_relaxed);
        return true;
    }
    state.opened =
        state.decoder.Open(state.clipPlan.media, state.clipPlan.clip.streamIndex, state.source.sampleRate,
                           state.source.channels, state.source.cache, cancelCheck);
    decoderOpenMicros_.fetch_add(MicrosSince(began), std::memory_order_relaxed);
    if (state.decoder.WasCanceled()) {
        canceledDecodes_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (!state.opened && !state.decoder.LastError().empty()) SetError(state.decoder.LastError(), false);
    return state.opened;
}

std::unique_ptr<AudioPlaybackEngine::DecoderState> AudioPlaybackEngine::TakeRetainedDecoder(
    const AudioDecoderSource& source) {
    for (auto it = retainedDecoders_.rbegin(); it != retainedDecoders_.rend(); ++it) {
        if ((*it)->source == source) {
            std::unique_ptr<DecoderState> taken = std::move(*it);
            retainedDecoders_.erase(std::next(it).base());
            return taken;
        }
    }
    return nullptr;
}

bool AudioPlaybackEngine::ClipReadFailed(DecoderState& state, const std::string& error) {
    const bool canceled = state.decoder.WasCanceled();
    if (canceled || SessionSuperseded()) {
        if (canceled) canceledDecodes_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    state.opened = false;
    if (!error.empty()) SetError(error, false);
    return true;
}

void AudioPlaybackEngine::ApplyLiveMixOverlay(const DecoderState& state, AudioClipMixJob& job) {
    const AudioClipPlan& entry = state.clipPlan;
    job.containerClipId = entry.containerClipId;
    job.containerGain = entry.containerClipId != 0 ? &entry.containerGain : nullptr;
    job.containerStart = entry.containerStart;
    const std::uint64_t key = entry.containerClipId != 0 ? entry.containerClipId : entry.clip.id;
    job.livePatch = liveMix_.Find(key, &overlayScratch_);
    if (job.livePatch != nullptr) {
        liveMixApplied_.fetch_add(1, std::memory_order_relaxed);
    } else if (liveMix_.HasSlot(key)) {
        liveMixMissed_.fetch_add(1, std::memory_order_relaxed);
    }
}

bool AudioPlaybackEngine::MixDefaultSpeedClip(DecoderState& state, std::int64_t a, std::int64_t b) {
    if (!EnsureDecoderOpen(state)) return !SessionSuperseded();
    const std::int32_t sr = plan_.sampleRate;
    const int channels = plan_.channelCount;
    const kvr::project::Clip& clip = state.clipPlan.clip;
    const kvr::project::MediaAudioChannels interpretation = state.clipPlan.media.interpretation.audioChannels;
    const std::int64_t clipStart = ClipStartFrame(clip, sr);
    const auto latency = static_cast<std::int64_t>(AudioEffectLatencyFrames(clip, sr, channels));
    const auto interrupted = [&] { return state.decoder.WasCanceled() || SessionSuperseded(); };
    const auto giveUp = [&] {
        if (state.decoder.WasCanceled()) canceledDecodes_.fetch_add(1, std::memory_order_relaxed);
        return false;
    };

    if (a != state.nextFrame) {
        if (!state.decoder.Seek(state.decodeClip.SourceTicksAt(FrameToTicks(a, sr)))) {
            if (interrupted()) return giveUp();
            state.opened = false;
            SetError(state.decoder.LastError(), false);
            return true;
        }
        state.effects.Reset();
        if (latency > 0) {
            state.primeBuffer.assign(static_cast<std::size_t>(latency * channels), 0.0f);
            const std::size_t primed =
                state.decoder.ReadFrames(state.primeBuffer.data(), static_cast<std::size_t>(latency));
            ApplyAudioChannelInterpretation(interpretation, state.primeBuffer.data(), primed, channels);
            state.effects.Process(clip, AudioBlockTime{a - clipStart - latency, 1, sr},
                                  state.primeBuffer.data(), static_cast<std::uint64_t>(latency), channels);
            if (interrupted()) return giveUp();
        }
    }
    const std::int64_t n = b - a;
    std::size_t read = state.decoder.ReadFrames(clipBuffer_.data(), static_cast<std::size_t>(n));
    if (interrupted()) return giveUp();
    if (read == 0 && !state.decoder.LastError().empty()) {
        state.nextFrame = a;
        state.opened = false;
        SetError(state.decoder.LastError(), false);
        return true;
    }
    if (latency > 0 && static_cast<std::int64_t>(read) < n) {
        // The effect tail sounds on after the source ends.
        std::fill(clipBuffer_.begin() + static_cast<std::ptrdiff_t>(read * channels),
                  clipBuffer_.begin() + static_cast<std::ptrdiff_t>(n * channels), 0.0f);
        read = static_cast<std::size_t>(n);
    }
    state.nextFrame = a + static_cast<std::int64_t>(read);
    ApplyAudioChannelInterpretation(interpretation, clipBuffer_.data(), read, channels);
    state.effects.Process(clip, AudioBlockTime{a - clipStart, 1, sr}, clipBuffer_.data(), read, channels);
    const ActiveAudioTransitions active =
        FindActiveAudioTransitions(plan_.transitions, clip.id, FrameToTicks(a, sr), FrameToTicks(b, sr));
    AudioClipMixJob job;
    job.clip = &clip;
    job.source = clipBuffer_.data();
    job.destination = mixBuffer_.data() + (a - cursor_) * channels;
    job.frameCount = read;
    job.channels = channels;
    job.blockStartFrame = a;
    job.frameStep = 1;
    job.sampleRate = sr;
    job.clipStartFrame = clipStart;
    job.activeTransitions = &active;
    ApplyLiveMixOverlay(state, job);
    MixAudioClipBlock(job);
    return true;
}

bool AudioPlaybackEngine::MixRateClip(DecoderState& state, std::int64_t k) {
    const std::int32_t sr = plan_.sampleRate;
    const int channels = plan_.channelCount;
    const kvr::project::Clip& clip = state.clipPlan.clip;
    const kvr::project::MediaAudioChannels interpretation = state.clipPlan.media.interpretation.audioChannels;
    const std::int64_t n = Step();
    const std::int64_t s = rate_ < 0 ? -n : n;
    const auto position = [&](std::int64_t i) { return rate_ >= 0 ? cursor_ + n * i : cursor_ - 1 - n * i; };
    const std::int64_t from = ClipStartFrame(state.decodeClip, sr);
    const std::int64_t to = ClipEndFrame(state.decodeClip, sr);
    std::int64_t d = -1;
    std::int64_t q = -1;
    for (std::int64_t i = 0; i < k; ++i) {
        const std::int64_t p = position(i);
        if (p < from || p >= to) continue;
        if (d < 0) d = i;
        q = i;
    }
    if (d < 0) return true;
    const std::int64_t m = q - d + 1;
    const std::int64_t p0 = position(d);
    const std::int64_t p1 = position(q);
    const std::size_t offset = static_cast<std::size_t>(channels * d);
    const std::int64_t clipStart = ClipStartFrame(clip, sr);
    const auto latency = static_cast<std::int64_t>(AudioEffectLatencyFrames(clip, sr, channels));
    const bool jumped = state.nextFrame != p0;
    if (jumped) state.effects.Reset();
    std::fill_n(rateBuffer_.begin(), k * channels, 0.0f);
    float* block = rateBuffer_.data() + offset;
    const AudioBlockTime blockTime{p0 - clipStart, s, sr};
    std::string error;
    bool primeFailed = false;

    if (rate_ >= 0 && n == 1 && NeedsPitchPreservingTempo(clip)) {
        if (jumped && latency >= 1) {
            PrimeAudioEffects(state.effects, clip, blockTime, static_cast<int>(latency), channels,
                              state.primeBuffer, [&](float* out, std::uint64_t frames) {
                                  primeFailed = !state.tempoReader.Read(state.decoder, interpretation,
                                                                        state.decodeClip, sr, channels, p0,
                                                                        frames, out, clipBuffer_, error);
                                  return !primeFailed;
                              });
            if (primeFailed) return ClipReadFailed(state, error);
        }
        if (!state.tempoReader.Read(state.decoder, interpretation, state.decodeClip, sr, channels,
                                    p0 + latency * s, static_cast<std::uint64_t>(m), block, clipBuffer_,
                                    error)) {
            return ClipReadFailed(state, error);
        }
    } else {
        state.tempoReader.Reset();
        AudioRateWindow window;
        if (jumped && latency >= 1) {
            PrimeAudioEffects(state.effects, clip, blockTime, static_cast<int>(latency), channels,
                              state.primeBuffer, [&](float* out, std::uint64_t frames) {
                                  primeFailed = !SampleAudioClipAtRate(
                                      state.decoder, interpretation, state.decodeClip, sr, channels, p0, s,
                                      frames, out, clipBuffer_, positionScratch_, window, error, 0);
                                  return !primeFailed;
                              });
            if (primeFailed) return ClipReadFailed(state, error);
        }
        if (!SampleAudioClipAtRate(state.decoder, interpretation, state.decodeClip, sr, channels, p0, s,
                                   static_cast<std::uint64_t>(m), block, clipBuffer_, positionScratch_,
                                   window, error, latency)) {
            return ClipReadFailed(state, error);
        }
    }
    if (state.decoder.WasCanceled() || SessionSuperseded()) {
        if (state.decoder.WasCanceled()) canceledDecodes_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    state.nextFrame = p1 + s;
    state.effects.Process(clip, blockTime, block, static_cast<std::uint64_t>(m), channels);
    const ActiveAudioTransitions active =
        FindActiveAudioTransitions(plan_.transitions, clip.id, FrameToTicks(std::min(p0, p1), sr),
                                   FrameToTicks(std::max(p0, p1) + 1, sr));
    AudioClipMixJob job;
    job.clip = &clip;
    job.source = block;
    job.destination = mixBuffer_.data() + offset;
    job.frameCount = static_cast<std::uint64_t>(m);
    job.channels = channels;
    job.blockStartFrame = p0;
    job.frameStep = s;
    job.sampleRate = sr;
    job.clipStartFrame = clipStart;
    job.activeTransitions = &active;
    ApplyLiveMixOverlay(state, job);
    MixAudioClipBlock(job);
    return true;
}

bool AudioPlaybackEngine::RenderChunk() {
    if (SessionSuperseded()) return false;
    if (rateRender_) return RenderRateChunk();
    if (ring_ == nullptr || cursor_ >= rangeEnd_) return false;
    const std::int64_t n = std::min<std::int64_t>(rangeEnd_ - cursor_, chunkFrames_);
    const int channels = plan_.channelCount;
    std::fill_n(mixBuffer_.begin(), n * channels, 0.0f);
    const std::int64_t end = cursor_ + n;
    for (const std::unique_ptr<DecoderState>& state : decoders_) {
        const kvr::project::Clip& clip = state->clipPlan.clip;
        if (!clip.enabled || ClipIsRetimed(clip)) continue;
        const std::int64_t from = std::max(ClipStartFrame(state->decodeClip, plan_.sampleRate), cursor_);
        const std::int64_t to = std::min(ClipEndFrame(state->decodeClip, plan_.sampleRate), end);
        if (from < to && !MixDefaultSpeedClip(*state, from, to)) return false;
    }

    for (std::int64_t i = 0; i < n; ++i) {
        const float g =
            scrub_ && rangeEnd_ - startFrame_ > 0 ? ScrubGain(i) : SeamGain(rangeEnd_ - i - cursor_);
        float* frame = mixBuffer_.data() + i * channels;
        for (int c = 0; c < channels; ++c) frame[c] = limiter_.Step(g * frame[c], c);
    }
    if (SessionSuperseded()) return false;
    const std::uint64_t written = ring_->Write(mixBuffer_.data(), static_cast<std::uint64_t>(n));
    cursor_ += static_cast<std::int64_t>(written);
    if (cursor_ >= rangeEnd_ && !looping_) ring_->SetEndOfStream(true);
    return written != 0;
}

void AudioPlaybackEngine::ApplyOutputSeam(float* samples, std::uint64_t frames) {
    const int channels = plan_.channelCount;
    if (samples == nullptr || frames == 0 || channels < 1) return;
    const std::int64_t dist = rate_ >= 0 ? rangeEnd_ - cursor_ : cursor_ - rangeStart_;
    const auto pending = static_cast<std::int64_t>(tempo_.PendingFrames());
    const std::int64_t remaining =
        dist >= 1 ? pending + static_cast<std::int64_t>(std::ceil(static_cast<double>(dist) /
                                                                  std::max(std::fabs(rate_), kMinSpeed)))
                  : pending;
    if (fadeFrames_ < 1) return;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const float g = SeamGain(static_cast<std::int64_t>(frames - i) + remaining);
        if (g == 1.0f) continue;
        float* frame = samples + i * static_cast<std::uint64_t>(channels);
        for (int c = 0; c < channels; ++c) frame[c] *= g;
    }
}

bool AudioPlaybackEngine::EmitTempoFrames(std::uint64_t frames) {
    if (SessionSuperseded()) return false;
    const int channels = plan_.channelCount;
    ApplyOutputSeam(tempoOutput_.data(), frames);
    limiter_.ProcessBlock(tempoOutput_.data(), frames, channels);
    const std::uint64_t written = ring_->Write(tempoOutput_.data(), frames);
    if (!looping_ && tempo_.OutputFinished() && tempo_.PendingFrames() == 0) ring_->SetEndOfStream(true);
    return written != 0;
}

bool AudioPlaybackEngine::RenderRateChunk() {
    if (SessionSuperseded() || ring_ == nullptr) return false;
    const bool slow = std::fabs(rate_) < 1.0;
    // Takes from the tempo stage only what the ring has room for, so nothing it produced is dropped.
    const auto takeTempo = [this] {
        const std::uint64_t room = std::min<std::uint64_t>(ring_->WritableFrames(), chunkFrames_);
        return tempo_.Take(tempoOutput_.data(), room);
    };
    if (slow) {
        std::uint64_t t = takeTempo();
        if (t > 0) {
            emptyTakes_ = 0;
            if (!EmitTempoFrames(t)) return false;
        }
        if (AtTimelineBoundary()) {
            std::string error;
            if (!tempo_.Finish(&error)) {
                SetError(std::move(error), false);
                return false;
            }
            t = takeTempo();
            if (t > 0) {
                emptyTakes_ = 0;
                if (!EmitTempoFrames(t)) return false;
            }
            if (tempo_.OutputFinished()) {
                if (!looping_ && tempo_.PendingFrames() == 0) ring_->SetEndOfStream(true);
                emptyTakes_ = 0;
                return false;
            }
            if (emptyTakes_++ >= kMaxEmptyTakes - 1) {
                tempoEnded_ = true;
                if (!looping_) ring_->SetEndOfStream(true);
                return false;
            }
            return true;
        }
    } else if (AtTimelineBoundary()) {
        return false;
    }

    const std::int64_t n = Step();
    const std::int64_t dist = rate_ >= 0 ? rangeEnd_ - cursor_ : cursor_ - rangeStart_;
    std::int64_t k = 0;
    if (slow) {
        k = std::min<std::int64_t>(
            dist,
            std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(std::fabs(rate_) * chunkFrames_)), 1));
    } else {
        k = std::min<std::int64_t>(dist < 1 ? 0 : CeilDiv(dist, n), chunkFrames_);
    }
    if (k < 1) return false;
    const int channels = plan_.channelCount;
    std::fill_n(mixBuffer_.begin(), k * channels, 0.0f);
    const bool direct = rate_ >= 0 && n == 1;
    const std::int64_t low = rate_ >= 0 ? cursor_ : cursor_ - 1 - n * (k - 1);
    const std::int64_t high = rate_ >= 0 ? cursor_ + n * (k - 1) : cursor_ - 1;
    for (const std::unique_ptr<DecoderState>& state : decoders_) {
        const kvr::project::Clip& clip = state->clipPlan.clip;
        if (!clip.enabled) continue;
        const std::int64_t from = ClipStartFrame(state->decodeClip, plan_.sampleRate);
        const std::int64_t to = ClipEndFrame(state->decodeClip, plan_.sampleRate);
        if (high < from || low >= to) continue;
        if (!EnsureDecoderOpen(*state)) {
            if (SessionSuperseded()) return false;
            continue;
        }
        if (direct && !ClipIsRetimed(clip)) {
            const std::int64_t a = std::max(from, cursor_);
            const std::int64_t b = std::min(to, cursor_ + k);
            if (a < b && !MixDefaultSpeedClip(*state, a, b)) return false;
            continue;
        }
        if (!MixRateClip(*state, k)) return false;
    }

    for (std::int64_t i = 0; i < k; ++i) {
        float* frame = mixBuffer_.data() + i * channels;
        if (slow) {
            for (int c = 0; c < channels; ++c) frame[c] = limiter_.Clean(frame[c], c);
            continue;
        }
        float g = 1.0f;
        if (scrub_ && rangeEnd_ - startFrame_ >= 1) {
            g = ScrubGain(i);
        } else if (!scrub_) {
            const std::int64_t position = rate_ >= 0 ? cursor_ + n * i : cursor_ - 1 - n * i;
            const std::int64_t toEdge = rate_ >= 0 ? rangeEnd_ - position : position - rangeStart_;
            g = SeamGain(std::max<std::int64_t>(toEdge, 0) / n);
        }
        for (int c = 0; c < channels; ++c) frame[c] = limiter_.Step(g * frame[c], c);
    }

    if (!slow) {
        if (SessionSuperseded()) return false;
        const std::uint64_t written = ring_->Write(mixBuffer_.data(), static_cast<std::uint64_t>(k));
        const std::int64_t moved = static_cast<std::int64_t>(written) * n;
        cursor_ = rate_ >= 0 ? std::min(cursor_ + moved, rangeEnd_) : std::max(cursor_ - moved, rangeStart_);
        if (AtPlaybackBoundary() && !looping_) ring_->SetEndOfStream(true);
        return written != 0;
    }
    std::string error;
    if (!tempo_.Push(mixBuffer_.data(), static_cast<std::uint64_t>(k), &error)) {
        SetError(std::move(error), false);
        return false;
    }
    cursor_ = rate_ >= 0 ? std::min(cursor_ + k, rangeEnd_) : std::max(cursor_ - k, rangeStart_);
    const std::uint64_t t = takeTempo();
    if (SessionSuperseded()) return false;
    if (t == 0) return true;
    ApplyOutputSeam(tempoOutput_.data(), t);
    limiter_.ProcessBlock(tempoOutput_.data(), t, channels);
    return ring_->Write(tempoOutput_.data(), t) != 0;
}

}  // namespace kvr::engine
