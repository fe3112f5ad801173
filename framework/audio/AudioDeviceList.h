#pragma once

#include <stop_token>
#include <string>
#include <vector>

namespace vy::audio {

enum class AudioDeviceKind { Output = 0, Input = 1 };

// One listed sound device. An info with every field empty or zero stands for no device.
struct AudioDeviceInfo {
    // The sound server's name of the sink (outputs) or source (inputs); empty means no device.
    std::string id;
    // The display name; the id when the device has no description.
    std::wstring name;
    bool isDefault = false;
    // Hertz; 0 when it cannot be read.
    int sampleRate = 0;
    int channels = 0;

    bool operator==(const AudioDeviceInfo&) const = default;
};

// The devices of one kind, the system default first. Outputs then follow by name, inputs in the
// server's order; monitors of outputs are not inputs. Failures and stop requests give an empty list;
// `error` (may be null) is cleared first and receives one sentence on failure.
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind);
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop);
std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop,
                                                   std::string* error);

// Whether any device of that kind exists; false without a sound server.
bool HasAudioDevice(AudioDeviceKind kind);

namespace detail {

// The output device for an id, or the default output for an empty id; empty when there is none.
std::string PulseRenderDeviceName(const std::string& id);
// Description of one output device; the empty info when it is missing.
AudioDeviceInfo PulseRenderDeviceInfo(const std::string& name);
// The speaker positions (libpulse channel position values) of a playback stream of that many
// channels: the WAVE speaker order of StandardWaveChannelMask, mono for one channel, and auxiliary
// channels for counts the mask does not cover.
std::vector<int> PulsePlaybackChannelPositions(int channels);

}  // namespace detail

}  // namespace vy::audio
