#include "framework/audio/AudioDevice.h"

namespace vy::audio {

bool AudioDevice::StartLoopback(int, int, AudioRingBuffer*) {
    return false;
}

AudioDeviceInfo AudioDevice::ActiveDevice() const {
    return {};
}

void AudioDevice::RequestStop() {}

std::uint64_t AudioDevice::PlayedFramesAt(TimePoint) const {
    return PlayedFrames();
}

bool ActivatePlaybackSession() {
    return true;
}
bool ActivateCaptureSession() {
    return true;
}
void DeactivatePlaybackSession() {}
bool PlaybackSessionActive() {
    return false;
}
bool TakePlaybackSessionEvent() {
    return false;
}

}  // namespace vy::audio
