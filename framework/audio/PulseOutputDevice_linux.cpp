#include "framework/audio/AudioDevice.h"
#include "framework/audio/AudioRenderCore.h"
#include "framework/audio/AudioRingBuffer.h"
#include "framework/audio/PulseHub_linux.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace vy::audio {

namespace {

// The sound server's sentences, in the shape of the messages other platforms give.
constexpr const char* kNotConnected = "The selected audio output is not connected.";
constexpr const char* kNoOutput = "No system audio output is available.";
constexpr const char* kCouldNotOpen = "The selected audio output could not be opened (PulseAudio ";
constexpr const char* kLayoutUnsupported = "The audio output channel layout is unsupported.";
constexpr const char* kSessionRefused = "The audio session could not be activated.";
constexpr const char* kCouldNotStart = "PulseAudio could not start the audio stream.";
constexpr const char* kWrongOutput = "PulseAudio did not open the requested audio output.";
constexpr const char* kOutputChanged = "The system audio output changed.";

constexpr pa_usec_t kTargetLatencyUs = 20'000;

std::uint64_t UsecToFrames(pa_usec_t usec, int sampleRate) {
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(usec) * sampleRate / 1e6));
}

// Plays from a ring through a PulseAudio playback stream. The stream's write callback is the render
// block; the stream's callbacks run on the hub's loop thread with the loop locked, so Stop, which
// takes that lock to detach them, returns only once none is running and none can start.
class PulseOutputDevice final : public AudioOutputDeviceBase {
public:
    ~PulseOutputDevice() override { Stop(); }

    bool Start(int sampleRate, int channels, AudioRingBuffer* ring) override;
    void SetPreferredDevice(std::string id) override { preferred_ = std::move(id); }
    AudioDeviceInfo ActiveDevice() const override { return active_; }
    void Stop() override;
    bool Running() const override { return running_.load(std::memory_order_acquire); }

private:
    // With the hub locked.
    bool OpenStream(pa_context* context, const std::string& device, int sampleRate, int channels);
    void CloseStream();
    void OutputChanged();

    static void OnState(pa_stream* stream, void* userdata);
    static void OnWrite(pa_stream* stream, std::size_t bytes, void* userdata);
    static void OnMoved(pa_stream* stream, void* userdata);
    static void OnSuspended(pa_stream* stream, void* userdata);

    std::mutex startMutex_;
    std::string preferred_;
    AudioDeviceInfo active_;
    std::atomic<bool> running_{false};
    // Under the hub's lock.
    pa_stream* stream_ = nullptr;
    bool accepting_ = false;
    int sampleRate_ = 0;
    std::size_t frameBytes_ = 0;
};

bool PulseOutputDevice::Start(int sampleRate, int channels, AudioRingBuffer* ring) {
    Stop();
    std::lock_guard start(startMutex_);
    if (!BeginStart(sampleRate, channels, ring)) return false;
    sampleRate_ = sampleRate;
    frameBytes_ = sizeof(float) * static_cast<std::size_t>(channels);

    {
        detail::PulseHub::Lock lock;
        if (detail::PulseHub::Instance().Context(nullptr) == nullptr) return Fail(kNoOutput);
    }
    const std::string device = detail::PulseRenderDeviceName(preferred_);
    const AudioDeviceInfo info = detail::PulseRenderDeviceInfo(device);
    if (info.id.empty() || info.channels <= 0) return Fail(preferred_.empty() ? kNoOutput : kNotConnected);
    if (!ActivatePlaybackSession()) return Fail(kSessionRefused);

    detail::PulseHub::Lock lock;
    pa_context* context = detail::PulseHub::Instance().Context(nullptr);
    if (context == nullptr) return Fail(kNoOutput);
    if (!OpenStream(context, device, sampleRate, channels)) return false;

    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream_, &latency, &negative) == 0 && negative == 0 && latency > 0) {
        core_.SetLatencyFrames(UsecToFrames(latency, sampleRate));
    }
    running_.store(true, std::memory_order_release);
    const char* opened = pa_stream_get_device_name(stream_);
    const std::string openedName = opened != nullptr ? opened : "";
    active_ = {};
    if (!openedName.empty()) {
        detail::PulseHub::Unlock unlocked;
        active_ = detail::PulseRenderDeviceInfo(openedName);
    }
    if (active_.id.empty() || (!preferred_.empty() && active_.id != preferred_)) {
        CloseStream();
        running_.store(false, std::memory_order_release);
        active_ = {};
        return Fail(kWrongOutput);
    }
    accepting_ = true;
    return true;
}

bool PulseOutputDevice::OpenStream(pa_context* context, const std::string& device, int sampleRate,
                                   int channels) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate),
                              static_cast<std::uint8_t>(channels)};
    pa_channel_map map;
    pa_channel_map_init(&map);
    map.channels = static_cast<std::uint8_t>(channels);
    const std::vector<int> positions = detail::PulsePlaybackChannelPositions(channels);
    for (std::size_t c = 0; c < positions.size() && c < PA_CHANNELS_MAX; ++c) {
        map.map[c] = static_cast<pa_channel_position_t>(positions[c]);
    }
    if (!pa_sample_spec_valid(&spec) || !pa_channel_map_valid(&map) ||
        !pa_channel_map_compatible(&map, &spec)) {
        return Fail(kLayoutUnsupported);
    }
    stream_ = pa_stream_new(context, "Playback", &spec, &map);
    if (stream_ == nullptr) return Fail(kLayoutUnsupported);
    pa_stream_set_state_callback(stream_, OnState, this);
    pa_stream_set_write_callback(stream_, OnWrite, this);
    pa_stream_set_moved_callback(stream_, OnMoved, this);
    pa_stream_set_suspended_callback(stream_, OnSuspended, this);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyUs, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream_, device.c_str(), &attr, flags, nullptr, nullptr) < 0) {
        const int status = pa_context_errno(context);
        CloseStream();
        return Fail(kCouldNotOpen + std::to_string(status) + ").");
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state)) break;
        detail::PulseHub::Instance().Wait();
    }
    const int status = pa_context_errno(context);
    CloseStream();
    return Fail(status != PA_OK ? pa_strerror(status) : kCouldNotStart);
}

void PulseOutputDevice::CloseStream() {
    if (stream_ == nullptr) return;
    accepting_ = false;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseOutputDevice::Stop() {
    std::lock_guard start(startMutex_);
    running_.store(false, std::memory_order_release);
    {
        detail::PulseHub::Lock lock;
        CloseStream();
    }
    core_.End();
    active_ = {};
}

// The device never restarts itself: it reports the change, and its owner decides.
void PulseOutputDevice::OutputChanged() {
    if (!accepting_) return;
    if (running_.exchange(false, std::memory_order_acq_rel)) NoteStopReason(kOutputChanged);
}

void PulseOutputDevice::OnState(pa_stream* stream, void* userdata) {
    detail::PulseHub::Signal();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        static_cast<PulseOutputDevice*>(userdata)->OutputChanged();
}

void PulseOutputDevice::OnMoved(pa_stream*, void* userdata) {
    static_cast<PulseOutputDevice*>(userdata)->OutputChanged();
}

void PulseOutputDevice::OnSuspended(pa_stream* stream, void* userdata) {
    if (pa_stream_is_suspended(stream) == 1) static_cast<PulseOutputDevice*>(userdata)->OutputChanged();
}

// The render block: no lock, no allocation of ours.
void PulseOutputDevice::OnWrite(pa_stream* stream, std::size_t bytes, void* userdata) {
    auto* self = static_cast<PulseOutputDevice*>(userdata);
    while (bytes >= self->frameBytes_) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
        const std::size_t frames = std::min(size, bytes) / self->frameBytes_;
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        // The block about to be written queues behind what the server still holds, so the clock
        // sample of this block says what is heard at this moment.
        pa_usec_t queued = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &queued, &negative) == 0) {
            self->core_.SetLatencyFrames((negative != 0 ? 0 : UsecToFrames(queued, self->sampleRate_)) +
                                         frames);
        }
        self->core_.RenderBlock(static_cast<float*>(data), static_cast<std::uint32_t>(frames),
                                std::chrono::steady_clock::now());
        if (pa_stream_write(stream, data, frames * self->frameBytes_, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= frames * self->frameBytes_;
    }
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Create() {
    return std::make_unique<PulseOutputDevice>();
}

}  // namespace vy::audio
