#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/media/EncoderSettings.h"

namespace kvr::media {

struct AudioEncoderSettings {
    std::filesystem::path path;  // used only by AudioEncoder
    ExportAudioCodec codec = ExportAudioCodec::Aac;
    ExportContainer container = ExportContainer::Wave;
    std::int32_t sampleRate = 48000;
    std::int32_t channelCount = 2;
    std::int64_t bitRate = 320'000;
};

namespace detail {

// An audio stream in an output container someone else creates and finishes. Takes interleaved floats.
class AttachedAudioEncoder {
public:
    AttachedAudioEncoder();
    ~AttachedAudioEncoder();
    AttachedAudioEncoder(const AttachedAudioEncoder&) = delete;
    AttachedAudioEncoder& operator=(const AttachedAudioEncoder&) = delete;

    // formatContext is an AVFormatContext*, borrowed.
    bool Open(void* formatContext, const AudioEncoderSettings& settings);
    bool WriteSamples(const float* samples, std::int64_t frames);
    bool Finish();
    void Close();
    bool IsOpen() const;
    std::wstring EncoderName() const;
    std::string LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace detail

// A standalone audio file, written under a staging name and committed over the target when finished.
class AudioEncoder {
public:
    AudioEncoder();
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool Open(const AudioEncoderSettings& settings);
    bool WriteSamples(const float* samples, std::int64_t frames);
    bool Finish();
    void Close();
    bool IsOpen() const;
    std::wstring EncoderName() const;
    std::string LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvr::media
