#include "editor/engine/AudioEffectProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "editor/project/Effect.h"
#include "editor/project/EffectType.h"
#include "framework/core/TimeBase.h"

namespace kvr::engine {

namespace {

using kvr::project::Effect;
using kvr::project::EffectType;

constexpr int kFilteredChannels = 8;
constexpr std::uint32_t kDenoiseLatency = vy::dsp::SpeechDenoise::kLatency;
constexpr std::uint64_t kDenoiseHop = vy::dsp::SpeechDenoise::kHop;

const vy::Curve& ParamCurve(const Effect& effect, std::wstring_view name) {
    static const vy::Curve kMissing{0, {}};
    const kvr::project::EffectParam* param = effect.Find(name);
    return param != nullptr ? param->value : kMissing;
}

double At(const vy::Curve& curve, std::int64_t time) {
    return curve.keys.empty() ? curve.constant : curve.Evaluate(time);
}

double DbToLinear(double db) {
    return std::pow(10.0, db / 20.0);
}

bool IsActiveDenoise(const Effect& effect) {
    if (!effect.enabled || effect.type != EffectType::Denoise) return false;
    const vy::Curve& strength = ParamCurve(effect, L"Strength");
    return !strength.keys.empty() || strength.constant > 0;
}

// Parameter times of one effect in one block: frame j of the block reads its curves at ticks(tb + step × j).
struct ParamClock {
    std::int64_t base = 0;
    std::int64_t step = 1;
    std::int32_t rate = 0;
    std::int64_t operator()(std::int64_t frame) const {
        return vy::detail::MulDivRound(base + step * frame, vy::kTicksPerSecond, rate);
    }
};

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

Biquad FilterFor(bool highPass, double cutoff, double resonance, int rate) {
    if (!std::isfinite(cutoff)) cutoff = highPass ? 80.0 : 12000.0;
    const double highest = 0.49 * rate;
    const double lowest = std::min(highest, 20.0);
    const double f = cutoff < lowest ? lowest : std::min(cutoff, highest);
    const double omega = 2.0 * std::numbers::pi * f / rate;
    const double c = std::cos(omega);
    const double s = std::sin(omega);
    if (!std::isfinite(resonance)) resonance = 0.7;
    const double q = resonance < 0.1 ? 0.1 : std::min(resonance, 10.0);
    const double alpha = s / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
    const double b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
    return {static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(b0),
            static_cast<float>(-2.0 * c / a0), static_cast<float>((1.0 - alpha) / a0)};
}

void ApplyGain(const Effect& effect, const ParamClock& clock, float* samples, std::uint64_t frames,
               int channels) {
    const vy::Curve& gain = ParamCurve(effect, L"Gain");
    const auto factor = static_cast<float>(DbToLinear(gain.constant));
    const std::size_t width = static_cast<std::size_t>(channels);
    for (std::uint64_t i = 0; i < frames; ++i) {
        const float g = gain.keys.empty() ? factor : static_cast<float>(DbToLinear(gain.Evaluate(clock(i))));
        float* frame = samples + i * width;
        for (std::size_t c = 0; c < width; ++c) frame[c] *= g;
    }
}

void ApplyFilter(const Effect& effect, bool highPass, const ParamClock& clock,
                 AudioEffectProcessor::EffectState& state, float* samples, std::uint64_t frames,
                 int channels) {
    const vy::Curve& cutoff = ParamCurve(effect, L"Cutoff");
    const vy::Curve& resonance = ParamCurve(effect, L"Resonance");
    const bool keyed = !cutoff.keys.empty() || !resonance.keys.empty();
    Biquad q = FilterFor(highPass, cutoff.constant, resonance.constant, clock.rate);
    const int filtered = std::min(channels, kFilteredChannels);
    const std::size_t width = static_cast<std::size_t>(channels);
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (keyed) {
            const std::int64_t t = clock(i);
            q = FilterFor(highPass, At(cutoff, t), At(resonance, t), clock.rate);
        }
        float* frame = samples + i * width;
        for (int k = 0; k < filtered; ++k) {
            const float x = frame[k];
            float y = q.b0 * x + state.filterState1[k];
            float z1 = state.filterState2[k] + q.b1 * x - q.a1 * y;
            float z2 = q.b2 * x - q.a2 * y;
            if (!std::isfinite(y) || !std::isfinite(z1) || !std::isfinite(z2)) y = z1 = z2 = 0.0f;
            frame[k] = y;
            state.filterState1[k] = z1;
            state.filterState2[k] = z2;
        }
    }
}

struct CompressorValues {
    double threshold = 1, ratio = 1, attack = 0, release = 0, makeup = 1;
};

void ApplyCompressor(const Effect& effect, const ParamClock& clock, AudioEffectProcessor::EffectState& state,
                     float* samples, std::uint64_t frames, int channels) {
    const vy::Curve* curves[] = {&ParamCurve(effect, L"Threshold"), &ParamCurve(effect, L"Ratio"),
                                 &ParamCurve(effect, L"Attack"), &ParamCurve(effect, L"Release"),
                                 &ParamCurve(effect, L"Makeup")};
    const bool keyed = std::any_of(std::begin(curves), std::end(curves),
                                   [](const vy::Curve* c) { return !c->keys.empty(); });
    const double rate = clock.rate;
    const auto derive = [&](std::int64_t t) {
        CompressorValues v;
        v.threshold = DbToLinear(At(*curves[0], t));
        v.ratio = std::max(At(*curves[1], t), 1.0);
        v.attack = std::exp(-1.0 / (std::max(At(*curves[2], t), 0.1) / 1000.0 * rate));
        v.release = std::exp(-1.0 / (std::max(At(*curves[3], t), 1.0) / 1000.0 * rate));
        v.makeup = DbToLinear(At(*curves[4], t));
        return v;
    };
    CompressorValues v = derive(0);
    const int measured = std::min(channels, kFilteredChannels);
    const std::size_t width = static_cast<std::size_t>(channels);
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (keyed) v = derive(clock(i));
        float* frame = samples + i * width;
        float peak = 0.0f;
        // A non-finite sample counts as silence here, or the envelope would never recover.
        for (int k = 0; k < measured; ++k) {
            if (std::isfinite(frame[k])) peak = std::max(peak, std::fabs(frame[k]));
        }
        const double coefficient = peak > state.envelope ? v.attack : v.release;
        state.envelope = static_cast<float>(coefficient * state.envelope + (1.0 - coefficient) * peak);
        double g = v.makeup;
        if (v.threshold > 0 && state.envelope > v.threshold) {
            g = v.makeup * v.threshold * std::pow(state.envelope / v.threshold, 1.0 / v.ratio) /
                state.envelope;
        }
        for (int k = 0; k < measured; ++k) frame[k] *= static_cast<float>(g);
    }
}

vy::dsp::DenoiseSettings DenoiseSettingsAt(const Effect& effect, std::int64_t t) {
    vy::dsp::DenoiseSettings settings;
    settings.model = std::lround(At(ParamCurve(effect, L"Model"), t)) != 1 ? 1 : 0;
    settings.strength =
        static_cast<float>(std::clamp(At(ParamCurve(effect, L"Strength"), t) / 100.0, 0.0, 1.0));
    settings.voice = At(ParamCurve(effect, L"Material"), t) < 0.5;
    return settings;
}

void ApplyDenoise(const Effect& effect, const ParamClock& clock, AudioEffectProcessor::EffectState& state,
                  float* samples, std::uint64_t frames, int channels) {
    const std::size_t width = static_cast<std::size_t>(channels);
    if (!state.denoiser) {
        state.denoiser = std::make_unique<vy::dsp::SpeechDenoise>();
        if (!state.denoiser->Prepare(clock.rate, channels, DenoiseSettingsAt(effect, clock(0)))) {
            state.denoiser.reset();
            return;
        }
        if (effect.denoiseProfile) state.denoiser->SetNoiseProfile(*effect.denoiseProfile);
        state.framesDenoised = 0;
    }
    if (state.denoiseOutput.size() < frames * width) state.denoiseOutput.resize(frames * width);
    const bool keyed = !ParamCurve(effect, L"Model").keys.empty() ||
                       !ParamCurve(effect, L"Strength").keys.empty() ||
                       !ParamCurve(effect, L"Material").keys.empty();
    if (!keyed) {
        state.denoiser->SetSettings(DenoiseSettingsAt(effect, clock(0)));
        state.denoiser->Process(samples, state.denoiseOutput.data(), frames);
        std::copy_n(state.denoiseOutput.begin(), frames * width, samples);
        state.framesDenoised += frames;
        return;
    }
    for (std::uint64_t m = 0; m < frames;) {
        const std::uint64_t intoHop = state.framesDenoised % kDenoiseHop;
        const std::uint64_t chunk = std::min(frames - m, kDenoiseHop - intoHop);
        const std::int64_t hopStart = static_cast<std::int64_t>(m) - static_cast<std::int64_t>(intoHop);
        state.denoiser->SetSettings(DenoiseSettingsAt(effect, clock(hopStart)));
        float* block = samples + m * width;
        state.denoiser->Process(block, state.denoiseOutput.data(), chunk);
        std::copy_n(state.denoiseOutput.begin(), chunk * width, block);
        state.framesDenoised += chunk;
        m += chunk;
    }
}

bool StateFits(const AudioEffectProcessor::EffectState& state, const Effect& effect, int rate, int channels) {
    return state.type == static_cast<std::int32_t>(effect.type) && state.sampleRate == rate &&
           state.channels == channels && state.noiseProfile == effect.denoiseProfile;
}

}  // namespace

AudioEffectProcessor::AudioEffectProcessor() {
    states_.max_load_factor(1.0f);
}

void AudioEffectProcessor::Reset() {
    states_.clear();
}

std::uint32_t AudioEffectLatencyFrames(const kvr::project::Clip& clip, int sampleRate, int channels) {
    if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 64) return 0;
    std::uint32_t latency = 0;
    for (const Effect& effect : clip.effects) {
        if (IsActiveDenoise(effect)) latency += kDenoiseLatency;
    }
    return latency;
}

void AudioEffectProcessor::Process(const kvr::project::Clip& clip, const AudioBlockTime& time, float* samples,
                                   std::uint64_t frames, int channels) {
    if (samples == nullptr || frames == 0 || channels < 1 || time.sampleRate < 1) return;
    std::int64_t latency = AudioEffectLatencyFrames(clip, time.sampleRate, channels);
    std::size_t applied = 0;
    for (const Effect& effect : clip.effects) {
        if (kvr::project::DomainOf(effect.type) != kvr::project::EffectDomain::Audio) continue;
        if (!effect.enabled) {
            states_.erase(effect.id);
            continue;
        }
        std::unique_ptr<EffectState>& state = states_[effect.id];
        if (!state || !StateFits(*state, effect, time.sampleRate, channels)) {
            state = std::make_unique<EffectState>();
            state->type = static_cast<std::int32_t>(effect.type);
            state->sampleRate = time.sampleRate;
            state->channels = channels;
            state->noiseProfile = effect.denoiseProfile;
        }
        ++applied;
        const ParamClock clock{time.blockStart + time.step * latency, time.step, time.sampleRate};
        switch (effect.type) {
            case EffectType::Gain:
                ApplyGain(effect, clock, samples, frames, channels);
                break;
            case EffectType::HighPass:
            case EffectType::LowPass:
                ApplyFilter(effect, effect.type == EffectType::HighPass, clock, *state, samples, frames,
                            channels);
                break;
            case EffectType::Compressor:
                ApplyCompressor(effect, clock, *state, samples, frames, channels);
                break;
            case EffectType::Denoise:
                if (!IsActiveDenoise(effect)) break;
                if (latency >= kDenoiseLatency) latency -= kDenoiseLatency;
                ApplyDenoise(effect, clock, *state, samples, frames, channels);
                break;
            default:
                break;
        }
    }
    if (applied < states_.size()) {
        std::erase_if(states_, [&clip](const auto& entry) {
            return std::none_of(clip.effects.begin(), clip.effects.end(), [&entry](const Effect& effect) {
                return effect.id == entry.first && effect.enabled &&
                       kvr::project::DomainOf(effect.type) == kvr::project::EffectDomain::Audio;
            });
        });
    }
}

}  // namespace kvr::engine
