#include "framework/audio/AudioDeviceList.h"

#include "framework/audio/PulseHub_linux.h"
#include "framework/audio/WaveChannelMask.h"
#include "framework/base/Text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vy::audio {

namespace {

// The sound server's sentences, in the shape of the messages other platforms give.
constexpr const char* kOutputsFailed = "PulseAudio could not enumerate audio outputs (";
constexpr const char* kInvalidList = "PulseAudio returned an invalid audio device list.";
constexpr const char* kInputsFailed =
    "PulseAudio could not enumerate audio input devices. Start the sound server, then try again.";

// More devices than any machine has means the answer is broken.
constexpr std::size_t kMaxListedDevices = 1024;

struct ServerDevice {
    std::string name;
    std::string description;
    int sampleRate = 0;
    int channels = 0;
    bool monitor = false;
};

struct ServerDevices {
    std::string defaultName;
    std::vector<ServerDevice> devices;
    bool failed = false;
};

template <typename Info>
ServerDevice DeviceOf(const Info& info) {
    ServerDevice device;
    device.name = info.name != nullptr ? info.name : "";
    device.description = info.description != nullptr ? info.description : "";
    device.sampleRate = static_cast<int>(info.sample_spec.rate);
    device.channels = info.sample_spec.channels;
    return device;
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* out = static_cast<ServerDevices*>(userdata);
    if (eol < 0) out->failed = true;
    if (eol != 0 || info == nullptr) return;
    out->devices.push_back(DeviceOf(*info));
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* out = static_cast<ServerDevices*>(userdata);
    if (eol < 0) out->failed = true;
    if (eol != 0 || info == nullptr) return;
    ServerDevice device = DeviceOf(*info);
    device.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    out->devices.push_back(std::move(device));
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* out = static_cast<std::pair<std::string, std::string>*>(userdata);
    if (info == nullptr) return;
    out->first = info->default_sink_name != nullptr ? info->default_sink_name : "";
    out->second = info->default_source_name != nullptr ? info->default_source_name : "";
}

// With the hub locked.
bool ReadServerDefaults(pa_context* context, std::pair<std::string, std::string>& defaults) {
    return detail::PulseHub::Instance().Await(pa_context_get_server_info(context, OnServerInfo, &defaults));
}

// Every device of one kind as the server lists it, with the default's name.
bool ReadServerDevices(AudioDeviceKind kind, ServerDevices& out, std::string* why) {
    detail::PulseHub& hub = detail::PulseHub::Instance();
    pa_context* context = hub.Context(why);
    if (context == nullptr) return false;
    std::pair<std::string, std::string> defaults;
    pa_operation* list = kind == AudioDeviceKind::Output
                             ? pa_context_get_sink_info_list(context, OnSink, &out)
                             : pa_context_get_source_info_list(context, OnSource, &out);
    if (!ReadServerDefaults(context, defaults) || !hub.Await(list) || out.failed) {
        if (why != nullptr) *why = pa_strerror(pa_context_errno(context));
        return false;
    }
    out.defaultName = kind == AudioDeviceKind::Output ? defaults.first : defaults.second;
    return true;
}

AudioDeviceInfo InfoOf(const ServerDevice& device, const std::string& defaultName) {
    AudioDeviceInfo info;
    info.id = device.name;
    info.name = ToWide(device.description.empty() ? device.name : device.description);
    info.isDefault = !device.name.empty() && device.name == defaultName;
    info.sampleRate = device.sampleRate;
    info.channels = device.channels;
    return info;
}

void SetError(std::string* error, std::string sentence) {
    if (error != nullptr) *error = std::move(sentence);
}

}  // namespace

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind) {
    return EnumerateAudioDevices(kind, std::stop_token{}, nullptr);
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop) {
    return EnumerateAudioDevices(kind, std::move(stop), nullptr);
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop,
                                                   std::string* error) {
    if (error != nullptr) error->clear();
    if (stop.stop_requested()) return {};

    ServerDevices server;
    std::string why;
    bool read = false;
    {
        detail::PulseHub::Lock lock;
        read = ReadServerDevices(kind, server, &why);
    }
    if (!read) {
        SetError(error, kind == AudioDeviceKind::Output ? kOutputsFailed + why + ")." : kInputsFailed);
        return {};
    }
    if (server.devices.size() > kMaxListedDevices) {
        SetError(error, kInvalidList);
        return {};
    }

    std::vector<AudioDeviceInfo> listed;
    for (const ServerDevice& device : server.devices) {
        // What was gathered before a stop is dropped: a stopped listing is never half a list.
        if (stop.stop_requested()) return {};
        if (device.monitor) continue;
        AudioDeviceInfo info = InfoOf(device, server.defaultName);
        if (kind == AudioDeviceKind::Output && (info.id.empty() || info.channels <= 0)) continue;
        listed.push_back(std::move(info));
    }
    if (kind == AudioDeviceKind::Output) {
        std::stable_sort(listed.begin(), listed.end(),
                         [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
                             if (a.isDefault != b.isDefault) return a.isDefault;
                             return a.name < b.name;
                         });
    } else {
        std::stable_partition(listed.begin(), listed.end(),
                              [](const AudioDeviceInfo& d) { return d.isDefault; });
    }
    return listed;
}

bool HasAudioDevice(AudioDeviceKind kind) {
    ServerDevices server;
    detail::PulseHub::Lock lock;
    if (!ReadServerDevices(kind, server, nullptr)) return false;
    return std::any_of(server.devices.begin(), server.devices.end(),
                       [](const ServerDevice& device) { return !device.monitor && device.channels > 0; });
}

namespace detail {

std::string PulseRenderDeviceName(const std::string& id) {
    ServerDevices server;
    PulseHub::Lock lock;
    if (!ReadServerDevices(AudioDeviceKind::Output, server, nullptr)) return {};
    const std::string& wanted = id.empty() ? server.defaultName : id;
    const bool present = std::any_of(server.devices.begin(), server.devices.end(),
                                     [&](const ServerDevice& device) { return device.name == wanted; });
    return present ? wanted : std::string();
}

AudioDeviceInfo PulseRenderDeviceInfo(const std::string& name) {
    if (name.empty()) return {};
    ServerDevices server;
    PulseHub::Lock lock;
    if (!ReadServerDevices(AudioDeviceKind::Output, server, nullptr)) return {};
    for (const ServerDevice& device : server.devices) {
        if (device.name == name) return InfoOf(device, server.defaultName);
    }
    return {};
}

std::vector<int> PulsePlaybackChannelPositions(int channels) {
    if (channels < 1) return {};
    if (channels == 1) return {PA_CHANNEL_POSITION_MONO};
    static constexpr std::array<std::pair<std::uint32_t, pa_channel_position_t>, 9> kSpeakers{{
        {kWaveSpeakerFrontLeft, PA_CHANNEL_POSITION_FRONT_LEFT},
        {kWaveSpeakerFrontRight, PA_CHANNEL_POSITION_FRONT_RIGHT},
        {kWaveSpeakerFrontCenter, PA_CHANNEL_POSITION_FRONT_CENTER},
        {kWaveSpeakerLowFrequency, PA_CHANNEL_POSITION_LFE},
        {kWaveSpeakerBackLeft, PA_CHANNEL_POSITION_REAR_LEFT},
        {kWaveSpeakerBackRight, PA_CHANNEL_POSITION_REAR_RIGHT},
        {kWaveSpeakerBackCenter, PA_CHANNEL_POSITION_REAR_CENTER},
        {kWaveSpeakerSideLeft, PA_CHANNEL_POSITION_SIDE_LEFT},
        {kWaveSpeakerSideRight, PA_CHANNEL_POSITION_SIDE_RIGHT},
    }};
    std::vector<int> positions;
    const std::uint32_t mask = StandardWaveChannelMask(channels);
    if (mask == 0) {
        for (int c = 0; c < channels; ++c) positions.push_back(PA_CHANNEL_POSITION_AUX0 + c);
        return positions;
    }
    for (const auto& [bit, position] : kSpeakers) {
        if ((mask & bit) != 0) positions.push_back(position);
    }
    return positions;
}

}  // namespace detail

}  // namespace vy::audio
