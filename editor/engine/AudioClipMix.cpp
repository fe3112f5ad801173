#include "editor/engine/AudioClipMix.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "editor/engine/AudioTransitions.h"
#include "framework/core/TimeBase.h"

namespace kvr::engine {

namespace {

using kvr::project::Clip;
using kvr::project::MediaAudioChannels;

double DbToLinear(double db) {
    return std::pow(10.0, db / 20.0);
}

std::pair<double, double> PanFactors(double pan) {
    const double p = pan / 100.0;
    const double theta = p < -1.0 ? 0.0 : (std::min(p, 1.0) + 1.0) * std::numbers::pi / 4.0;
    return {std::cos(theta), std::sin(theta)};
}

double CurveAt(const vy::Curve& curve, std::int64_t time) {
    return curve.keys.empty() ? curve.constant : curve.Evaluate(time);
}

std::int64_t FrameTicks(std::int64_t frame, std::int32_t sampleRate) {
    return sampleRate < 1 ? 0 : vy::detail::MulDivRound(frame, vy::kTicksPerSecond, sampleRate);
}

// Everything MixAudioClipBlock decides once per block.
struct BlockValues {
    const Clip* clip = nullptr;
    const vy::Curve* gain = nullptr;
    const vy::Curve* pan = nullptr;
    bool ownPatch = false;
    std::int64_t fadeIn = 0;
    std::int64_t fadeOut = 0;
    bool fades = false;
    bool transitions = false;
    // Container ratio: absent, constant, or evaluated per frame from the two curves.
    bool ratioApplies = false;
    bool ratioKeyed = false;
    double ratio = 1.0;
    const vy::Curve* patchGain = nullptr;
    const vy::Curve* containerGain = nullptr;
};

template <bool GainKeyed, bool PanKeyed>
void MixFrames(const AudioClipMixJob& job, const BlockValues& v) {
    const Clip& clip = *v.clip;
    const std::vector<double>& levels = clip.audio.channelLevels;
    const int channels = job.channels;
    const auto levelOf = [&levels](int channel) {
        return static_cast<std::size_t>(channel) < levels.size() ? static_cast<float>(levels[channel]) : 1.0f;
    };

    const float blockGain = GainKeyed ? 1.0f : static_cast<float>(DbToLinear(v.gain->constant));
    const std::pair<double, double> blockPan = PanKeyed ? std::pair{1.0, 1.0} : PanFactors(v.pan->constant);
    const bool needClipTime = GainKeyed || PanKeyed || v.fades;
    const bool needAbsoluteTime = v.transitions || v.ratioKeyed;

    for (std::uint64_t i = 0; i < job.frameCount; ++i) {
        const std::int64_t step = job.frameStep * static_cast<std::int64_t>(i);
        const std::int64_t t =
            needClipTime ? FrameTicks(job.blockStartFrame - job.clipStartFrame + step, job.sampleRate) : 0;
        const std::int64_t absolute =
            needAbsoluteTime ? FrameTicks(job.blockStartFrame + step, job.sampleRate) : 0;

        float g = 1.0f;
        if (v.fades) {
            g = static_cast<float>(v.ownPatch ? clip.FadeGainWith(v.fadeIn, v.fadeOut, t) : clip.FadeGain(t));
        }
        if (v.transitions) g = EvaluateAudioTransitionGain(*job.activeTransitions, clip.id, absolute) * g;
        g *= GainKeyed ? static_cast<float>(DbToLinear(v.gain->Evaluate(t))) : blockGain;
        if (v.ratioApplies) {
            if (v.ratioKeyed) {
                const std::int64_t local = absolute - job.containerStart;
                g *= static_cast<float>(
                    DbToLinear(CurveAt(*v.patchGain, local) - CurveAt(*v.containerGain, local)));
            } else {
                g *= static_cast<float>(v.ratio);
            }
        }

        if (channels == 1) {
            if (!levels.empty()) g *= static_cast<float>(levels.front());
            job.destination[i] += job.source[i] * g;
            continue;
        }
        const std::pair<double, double> pan = PanKeyed ? PanFactors(v.pan->Evaluate(t)) : blockPan;
        const std::size_t base = static_cast<std::size_t>(i) * static_cast<std::size_t>(channels);
        for (int j = 0; j < channels; ++j) {
            float gj = g * levelOf(j);
            if (j == 0) gj *= static_cast<float>(pan.first);
            if (j == 1) gj *= static_cast<float>(pan.second);
            job.destination[base + j] = std::fma(job.source[base + j], gj, job.destination[base + j]);
        }
    }
}

}  // namespace

OverlayScratch::OverlayScratch() {
    // Reserved by filling and emptying, so the capacity is really there before the render thread runs.
    gainStore.keys.resize(kLiveMixMaxKeys);
    panStore.keys.resize(kLiveMixMaxKeys);
    gainStore.keys.clear();
    panStore.keys.clear();
}

std::pair<float, float> AudioPanGainsFor(double pan) {
    const auto [left, right] = PanFactors(pan);
    return {static_cast<float>(left), static_cast<float>(right)};
}

void ApplyAudioChannelInterpretation(MediaAudioChannels mode, float* samples, std::uint64_t frames,
                                     int channels) {
    if (mode == MediaAudioChannels::Source || mode == MediaAudioChannels::Stereo) return;
    if (samples == nullptr || frames == 0 || channels < 1) return;
    const std::size_t width = static_cast<std::size_t>(channels);
    for (std::uint64_t i = 0; i < frames; ++i) {
        float* frame = samples + static_cast<std::size_t>(i) * width;
        float value = frame[0];
        if (mode == MediaAudioChannels::Mono) {
            double sum = 0.0;
            for (std::size_t c = 0; c < width; ++c) sum += frame[c];
            value = static_cast<float>(sum / channels);
        } else if (mode == MediaAudioChannels::Right && channels >= 2) {
            value = frame[1];
        }
        std::fill(frame, frame + width, value);
    }
}

void MixAudioClipBlock(const AudioClipMixJob& job) {
    if (job.clip == nullptr || job.source == nullptr || job.destination == nullptr || job.frameCount == 0 ||
        job.channels < 1) {
        return;
    }
    const Clip& clip = *job.clip;
    BlockValues v;
    v.clip = &clip;
    v.gain = &clip.audio.gainDb;
    v.pan = &clip.audio.pan;
    v.fadeIn = clip.fadeIn;
    v.fadeOut = clip.fadeOut;
    const OverlayScratch* patch = job.livePatch;
    if (patch != nullptr && job.containerClipId == 0) {
        v.ownPatch = true;
        if (patch->gain != nullptr) v.gain = patch->gain;
        if (patch->pan != nullptr) v.pan = patch->pan;
        v.fadeIn = patch->fadeIn;
        v.fadeOut = patch->fadeOut;
    }
    v.fades = v.fadeIn >= 1 || v.fadeOut >= 1;
    v.transitions = job.activeTransitions != nullptr && job.activeTransitions->count > 0;
    if (patch != nullptr && job.containerClipId != 0 && job.containerGain != nullptr &&
        patch->gain != nullptr) {
        v.ratioApplies = true;
        v.patchGain = patch->gain;
        v.containerGain = job.containerGain;
        v.ratioKeyed = !patch->gain->keys.empty() || !job.containerGain->keys.empty();
        if (!v.ratioKeyed) v.ratio = DbToLinear(patch->gain->constant - job.containerGain->constant);
    }

    const bool gainKeyed = !v.gain->keys.empty();
    const bool panKeyed = !v.pan->keys.empty();
    if (gainKeyed && panKeyed) {
        MixFrames<true, true>(job, v);
    } else if (gainKeyed) {
        MixFrames<true, false>(job, v);
    } else if (panKeyed) {
        MixFrames<false, true>(job, v);
    } else {
        MixFrames<false, false>(job, v);
    }
}

}  // namespace kvr::engine
