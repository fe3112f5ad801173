#include "framework/audio/SpeechDenoise.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace vy::dsp {

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
constexpr int kMaxProfileRate = 384000;
constexpr int kMaxChannels = 64;
constexpr float kNoiseStart = 1e-6f;
constexpr float kMaxProfileValue = 1'000'000.0f;

}  // namespace

void FftRadix2(float* real, float* imaginary, bool inverse) {
    constexpr int n = SpeechDenoise::kFrame;
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
    }
    for (int length = 2; length <= n; length <<= 1) {
        const float angle = (inverse ? 2.0f : -2.0f) * std::numbers::pi_v<float> / static_cast<float>(length);
        const std::complex<float> step(std::cos(angle), std::sin(angle));
        const int half = length / 2;
        for (int start = 0; start < n; start += length) {
            std::complex<float> w(1.0f, 0.0f);
            for (int k = 0; k < half; ++k) {
                const int a = start + k;
                const int b = a + half;
                const std::complex<float> t = w * std::complex<float>(real[b], imaginary[b]);
                real[b] = real[a] - t.real();
                imaginary[b] = imaginary[a] - t.imag();
                real[a] += t.real();
                imaginary[a] += t.imag();
                w *= step;
            }
        }
    }
    if (inverse) {
        for (int i = 0; i < n; ++i) {
            real[i] /= static_cast<float>(n);
            imaginary[i] /= static_cast<float>(n);
        }
    }
}

bool SpeechDenoise::Prepare(int sampleRate, int channels, DenoiseSettings settings) {
    if (sampleRate < kMinRate || sampleRate > kMaxRate || channels < 1 || channels > kMaxChannels ||
        !std::isfinite(settings.strength)) {
        return false;
    }
    settings.strength = std::clamp(settings.strength, 0.0f, 1.0f);
    settings_ = settings;
    sampleRate_ = sampleRate;
    channels_ = channels;
    latency_ = kLatency;
    const std::size_t perChannel = static_cast<std::size_t>(channels) * kFrame;
    analysis_.assign(perChannel, 0.0f);
    accumulator_.assign(perChannel, 0.0f);
    ring_.assign(perChannel, 0.0f);
    window_.resize(kFrame);
    for (int i = 0; i < kFrame; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFrame);
        window_[i] = static_cast<float>(std::sqrt(std::max(0.0, hann)));
    }
    spectra_.assign(static_cast<std::size_t>(channels) * 2 * kFrame, 0.0f);
    gains_.assign(kBins, 1.0f);
    magnitudes_.assign(kBins, 0.0f);
    noise_.assign(kBins, kNoiseStart);
    presence_.assign(static_cast<std::size_t>(channels), 0.0f);
    readPosition_ = 0;
    fill_ = 0;
    pending_ = kHop;
    ringLength_ = kFrame;
    return true;
}

void SpeechDenoise::SetSettings(DenoiseSettings settings) {
    if (!std::isfinite(settings.strength)) return;
    settings.strength = std::clamp(settings.strength, 0.0f, 1.0f);
    settings_ = settings;
}

std::uint64_t SpeechDenoise::Process(const float* input, float* output, std::uint64_t frames) {
    if (input == nullptr || output == nullptr || frames == 0 || channels_ < 1) return 0;
    const auto channels = static_cast<std::size_t>(channels_);
    std::uint64_t done = 0;
    while (done < frames) {
        const int chunk = static_cast<int>(std::min<std::uint64_t>(frames - done, kHop - fill_));
        for (std::size_t c = 0; c < channels; ++c) {
            float* analysis = analysis_.data() + c * kFrame + kHop + fill_;
            for (int i = 0; i < chunk; ++i) analysis[i] = input[(done + i) * channels + c];
        }
        fill_ += chunk;
        if (fill_ == kHop) {
            RunFrame();
            fill_ = 0;
        }
        for (std::size_t c = 0; c < channels; ++c) {
            const float* ring = ring_.data() + c * kFrame;
            for (int i = 0; i < chunk; ++i)
                output[(done + i) * channels + c] = ring[(readPosition_ + i) % ringLength_];
        }
        pending_ -= chunk;
        readPosition_ = (readPosition_ + chunk) % ringLength_;
        done += static_cast<std::uint64_t>(chunk);
    }
    return frames;
}

void SpeechDenoise::RunFrame() {
    const auto channels = static_cast<std::size_t>(channels_);
    for (std::size_t c = 0; c < channels; ++c) {
        float* real = spectra_.data() + c * 2 * kFrame;
        float* imaginary = real + kFrame;
        const float* analysis = analysis_.data() + c * kFrame;
        for (int i = 0; i < kFrame; ++i) {
            real[i] = analysis[i] * window_[i];
            imaginary[i] = 0.0f;
        }
        FftRadix2(real, imaginary, false);
    }

    double peak = 0.0;
    double sum = 0.0;
    for (int k = 0; k < kBins; ++k) {
        float re = 0.0f;
        float im = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            re += spectra_[c * 2 * kFrame + k];
            im += spectra_[c * 2 * kFrame + kFrame + k];
        }
        const float m = std::hypot(re, im) / static_cast<float>(channels_);
        magnitudes_[k] = m;
        const double power = static_cast<double>(m) * m;
        peak = std::max(peak, power);
        sum += power;
    }
    const double mean = sum / kBins;
    const bool noiseLike = peak < 20.0 * mean;
    const double halfMean = 0.5 * mean;
    for (int k = 0; k < kBins; ++k) {
        const float m = magnitudes_[k];
        if (m < noise_[k]) {
            noise_[k] += 0.1f * (m - noise_[k]);
        } else if (noiseLike || static_cast<double>(m) * m < halfMean) {
            noise_[k] += 0.05f * (m - noise_[k]);
        }
    }

    const bool voice = settings_.voice;
    const bool fullBand = settings_.model == 1;
    const float floor = voice ? (fullBand ? 0.08f : 0.18f) : 0.25f;
    const float over = voice ? 1.2f : 0.6f;
    for (int k = 0; k < kBins; ++k) {
        const float r = (magnitudes_[k] + 1e-8f) / (1.5f * noise_[k] + 1e-8f);
        float g = std::max(r / (r + over), floor);
        if (k == 0 && voice) g *= 0.35f;
        gains_[k] = 1.0f + (g - 1.0f) * settings_.strength;
    }

    const bool presence = voice && fullBand;
    const float presenceAmount = 0.12f * settings_.strength;
    const int writeAt = (pending_ + readPosition_) % ringLength_;
    for (std::size_t c = 0; c < channels; ++c) {
        float* real = spectra_.data() + c * 2 * kFrame;
        float* imaginary = real + kFrame;
        for (int k = 0; k < kBins; ++k) {
            real[k] *= gains_[k];
            imaginary[k] *= gains_[k];
            if (k >= 1 && k <= 255) {
                real[kFrame - k] *= gains_[k];
                imaginary[kFrame - k] *= gains_[k];
            }
        }
        FftRadix2(real, imaginary, true);
        float* accumulator = accumulator_.data() + c * kFrame;
        for (int i = 0; i < kFrame; ++i) accumulator[i] += real[i] * window_[i];
        float* ring = ring_.data() + c * kFrame;
        for (int i = 0; i < kHop; ++i) {
            const float x = accumulator[i];
            float y = x;
            if (presence) {
                y = x + (x - presence_[c]) * presenceAmount;
                presence_[c] = x;
            }
            ring[(writeAt + i) % ringLength_] = y;
        }
        std::copy(accumulator + kHop, accumulator + kFrame, accumulator);
        std::fill(accumulator + kHop, accumulator + kFrame, 0.0f);
        float* analysis = analysis_.data() + c * kFrame;
        std::copy(analysis + kHop, analysis + kFrame, analysis);
    }
    pending_ += kHop;
}

DenoiseProfile SpeechDenoise::NoiseProfile() const {
    DenoiseProfile profile;
    if (channels_ < 1) return profile;
    profile.sampleRate = sampleRate_;
    std::copy(noise_.begin(), noise_.end(), profile.magnitude.begin());
    return profile;
}

bool SpeechDenoise::SetNoiseProfile(const DenoiseProfile& profile) {
    if (channels_ < 1 || profile.sampleRate < kMinRate || profile.sampleRate > kMaxProfileRate) return false;
    for (const float value : profile.magnitude) {
        if (!std::isfinite(value) || value < 0.0f || value > kMaxProfileValue) return false;
    }
    for (int i = 0; i < kBins; ++i) {
        const double p = static_cast<double>(sampleRate_) * i / profile.sampleRate;
        const auto j = static_cast<int>(std::floor(p));
        const double f = p - j;
        if (j < kBins - 1) {
            noise_[i] = static_cast<float>((1.0 - f) * profile.magnitude[j] + f * profile.magnitude[j + 1]);
        } else if (j == kBins - 1) {
            noise_[i] = profile.magnitude[kBins - 1];
        } else {
            noise_[i] = kNoiseStart;
        }
    }
    return true;
}

void SpeechDenoise::Reset() {
    std::fill(analysis_.begin(), analysis_.end(), 0.0f);
    std::fill(accumulator_.begin(), accumulator_.end(), 0.0f);
    std::fill(ring_.begin(), ring_.end(), 0.0f);
    std::fill(presence_.begin(), presence_.end(), 0.0f);
    std::fill(noise_.begin(), noise_.end(), kNoiseStart);
    std::fill(gains_.begin(), gains_.end(), 1.0f);
    readPosition_ = 0;
    fill_ = 0;
    pending_ = kHop;
}

std::uint64_t SpeechDenoise::PreparedStorageBytes() const {
    std::uint64_t floats = 0;
    for (const std::vector<float>* buffer : {&analysis_, &accumulator_, &ring_, &window_, &spectra_, &gains_,
                                             &magnitudes_, &noise_, &presence_}) {
        floats += buffer->capacity();
    }
    return floats * sizeof(float);
}

void SpeechDenoise::ProcessBuffer(std::span<float> samples, int channels, int sampleRate,
                                  DenoiseSettings settings) {
    if (channels < 1 || samples.size() < static_cast<std::size_t>(channels)) return;
    SpeechDenoise denoiser;
    if (!denoiser.Prepare(sampleRate, channels, settings)) return;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const std::size_t width = static_cast<std::size_t>(channels);
    std::vector<float> output((frames + kLatency) * width, 0.0f);
    denoiser.Process(samples.data(), output.data(), frames);
    const std::vector<float> silence(kLatency * width, 0.0f);
    denoiser.Process(silence.data(), output.data() + frames * width, kLatency);
    std::copy_n(output.begin() + static_cast<std::ptrdiff_t>(kLatency * width), frames * width,
                samples.begin());
}

}  // namespace vy::dsp
