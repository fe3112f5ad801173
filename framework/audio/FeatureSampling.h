#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "framework/audio/FeatureTrack.h"

namespace vy::audio {

struct FeatureSampleRequest {
    double time = 0;                        // seconds from the start of the track
    float attackSeconds = 0;                // rows this far ahead start to count, ramping up to 1 at time
    float releaseSeconds = 0;               // past rows keep counting this long, falling from 1 at time
    bool perChannel = false;                // also sample each channel's bands
    const FeatureBeatGrid* grid = nullptr;  // used instead of the track's own when set
};

struct BeatContext {
    bool valid = false;
    std::int64_t index = -1;  // the last beat at or before the time; -1 before the first
    double phase = 0;         // 0 to 1 from that beat to the next
    double sinceBeat = 0;
    double untilBeat = 0;
};

struct FeatureSample {
    bool valid = false;
    std::uint32_t channels = 0;
    std::array<float, kFeatureBands> bands{};                        // mean over channels
    std::array<std::array<float, kFeatureBands>, 2> channelBands{};  // only with perChannel
    std::array<float, 2> channelLevels{};
    float level = 0;
    float peak = 0;
    float onset = 0;
    float low = 0;   // bands below 250 Hz
    float mid = 0;   // 250 Hz to 4000 Hz
    float high = 0;  // above 4000 Hz
    BeatContext beat;
};

struct WaveSpan {
    float min = 0;
    float max = 0;
};

// What the audio looks like around a time: each quantity is its largest weighted value over the rows
// inside the attack and release window. Reads only the rows of that window; allocates nothing.
FeatureSample SampleFeatures(const FeatureTrack& track, const FeatureSampleRequest& request);
// The 64 band levels interpolated between rows; out must hold exactly 64 values.
bool SampleFeatureBands(const FeatureTrack& track, double time, std::span<float> out);
// One min/max span per display column of columnSeconds from start.
bool SampleFeatureWave(const FeatureTrack& track, double start, double columnSeconds,
                       std::span<WaveSpan> out);
// Where a time falls within a beat grid; not valid for a grid without a tempo, with confidence below
// 0.3 or with fewer than two beats.
BeatContext BeatContextAt(const FeatureBeatGrid& grid, double time);

}  // namespace vy::audio
