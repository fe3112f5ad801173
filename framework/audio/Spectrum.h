#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vy::audio {

bool IsSpectrumFftSize(std::uint64_t n);

// The mean one-sided power of the windows averaged, scaled so that a full-scale sine centred on a bin
// reads about 1.0 (0 dB).
struct SpectrumResult {
    std::uint32_t sampleRate = 0;
    std::uint64_t fftSize = 0;
    std::uint64_t windows = 0;
    std::vector<float> power;  // fftSize / 2 + 1 bins

    float BinFrequency(std::uint64_t k) const;
    float Decibels(std::uint64_t k, float floorDb) const;
};

// Averages the Hann-windowed power spectrum of equal-length windows. Allocates only at set-up and in
// Finish.
class SpectrumAccumulator {
public:
    // Not valid with a rate of 0 or a size that is not a power of two above 1.
    SpectrumAccumulator(std::uint32_t sampleRate, std::uint64_t fftSize);

    bool AddWindow(std::span<const float> samples);
    SpectrumResult Finish() const;
    void Reset();

    bool Valid() const { return valid_; }
    std::uint32_t SampleRate() const { return sampleRate_; }
    std::uint64_t FftSize() const { return fftSize_; }
    std::uint64_t Windows() const { return windows_; }

private:
    std::uint32_t sampleRate_ = 0;
    std::uint64_t fftSize_ = 0;
    bool valid_ = false;
    float windowSum_ = 0;
    std::uint64_t windows_ = 0;
    std::vector<float> window_;
    std::vector<float> real_;
    std::vector<float> imag_;
    std::vector<double> powerSum_;
};

// Logarithmically spaced bands: band i spans edge i to edge i + 1, edge i = minHz x (maxHz/minHz)^(i/bands).
struct BandLayout {
    std::uint32_t bands = 0;
    float minHz = 0;
    float maxHz = 0;

    bool Valid() const;
    double EdgeHz(std::uint32_t i) const;
    double CenterHz(std::uint32_t i) const;
    // A fractional band index, not clamped.
    double PositionOf(double hz) const;
};

// A band level is 0 to 1, linear over the decibel range [floorDb, ceilDb].
float BandLevelFromPower(double power, float floorDb, float ceilDb);
float BandLevelFromAmplitude(double amplitude, float floorDb, float ceilDb);
float DecibelsFromBandLevel(float level, float floorDb, float ceilDb);

// One band level per band of the layout into out (exactly layout.bands entries); false, writing
// nothing, for an unusable spectrum, layout or output.
bool MapSpectrumToBands(const SpectrumResult& result, const BandLayout& layout, std::span<float> out,
                        float floorDb, float ceilDb);
// Band levels from one layout onto another by overlap-weighted means.
bool ResampleBands(std::span<const float> source, const BandLayout& sourceLayout,
                   const BandLayout& targetLayout, std::span<float> target);
// One to three passes of a 1-2-1 style smoothing across neighbouring bands, in place.
void SmoothBands(std::span<float> values, float amount, std::span<float> scratch);

// The rise, fall and peak-hold motion of animated level bars.
class BandBallistics {
public:
    explicit BandBallistics(std::size_t bandCount = 0) { Resize(bandCount); }

    void Resize(std::size_t bandCount);
    void Reset();
    void SetAttackSeconds(float seconds);
    void SetReleaseSeconds(float seconds);
    void SetPeakHold(float holdSeconds, float fallSeconds);
    // Nothing unless dtSeconds > 0 and there is one target per band.
    void Update(std::span<const float> targets, float dtSeconds);

    const std::vector<float>& Levels() const { return levels_; }
    const std::vector<float>& Peaks() const { return peaks_; }

private:
    std::vector<float> levels_;
    std::vector<float> peaks_;
    std::vector<float> holdElapsed_;
    float attackSeconds_ = 0.01f;
    float releaseSeconds_ = 0.35f;
    float peakHoldSeconds_ = 0;
    float peakFallSeconds_ = 1.2f;
};

}  // namespace vy::audio
