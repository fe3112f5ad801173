#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvr::engine {

// Changes the speed of interleaved float audio without changing its pitch, through a chain of FFmpeg
// tempo filters. Push source frames, take what the graph has produced; output waits inside between
// calls. One thread uses a processor; it allocates, so it never runs in the device callback.
class AudioTempoProcessor {
public:
    AudioTempoProcessor();
    ~AudioTempoProcessor();
    AudioTempoProcessor(const AudioTempoProcessor&) = delete;
    AudioTempoProcessor& operator=(const AudioTempoProcessor&) = delete;

    // A new graph for this format and speed (0.01 … 100); false with the reason, unconfigured.
    bool Configure(int sampleRate, int channels, double rate, std::string* error);
    // Configured with these values, the speed within 1e-7.
    bool Matches(int sampleRate, int channels, double rate) const;
    bool Push(const float* interleaved, std::uint64_t frames, std::string* error);
    // Signals the end of the input and collects the rest of the output.
    bool Finish(std::string* error);
    // Whole frames copied out, at most `maximum`.
    std::uint64_t Take(float* destination, std::uint64_t maximum);
    std::uint64_t PendingFrames() const;
    bool OutputFinished() const;
    void Reset();

    // The speed factors of the filter chain, each within 0.5 … 2, multiplying to the speed; none for 1.
    static std::vector<double> TempoStages(double rate);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvr::engine
