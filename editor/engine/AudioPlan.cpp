#include "editor/engine/AudioPlan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_set>

#include "editor/project/Effect.h"
#include "editor/project/GraphicSounds.h"
#include "editor/project/Project.h"
#include "editor/project/Saturating.h"
#include "editor/project/Sequence.h"
#include "editor/project/Track.h"
#include "framework/core/TimeBase.h"

namespace kvr::engine {

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::MediaItem;
using kvr::project::Project;
using kvr::project::Sequence;
using kvr::project::Track;
using kvr::project::Transition;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;
using kvr::project::detail::SaturatingAdd;
using kvr::project::detail::SaturatingMul;
using kvr::project::detail::SaturatingSub;
using vy::detail::MulDivRound;

// Eight levels below the top sequence contribute sound.
constexpr int kMaxNestedDepth = 7;
constexpr std::size_t kMaxChannelLevels = 64;
constexpr std::uint64_t kSignatureSeed = 0x14650FB0739D0383ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

using SequenceIds = std::unordered_set<std::uint64_t>;

// Shared by one whole plan or signature, however deep and wide the nesting.
class Budget {
public:
    bool Take() {
        if (used_ < kAudioPlanBudget) {
            ++used_;
            return true;
        }
        if (!reported_) {
            reported_ = true;
            std::fprintf(stderr,
                         "Audio plan: more than %zu nested sequences and clips; the rest is not heard.\n",
                         kAudioPlanBudget);
        }
        return false;
    }

private:
    std::size_t used_ = 0;
    bool reported_ = false;
};

bool IsCrossfade(TransitionType type) {
    return type == TransitionType::ConstantPower || type == TransitionType::ConstantGain;
}

bool AnySoloed(const Sequence& sequence) {
    return std::any_of(sequence->audioTracks.begin(), sequence->audioTracks.end(),
                       [](const Track& track) { return track && track->soloed; });
}

bool Audible(const Track& track, bool anySoloed) {
    return track && track->enabled && !track->muted && (!anySoloed || track->soloed);
}

bool HasSound(const MediaItem& media) {
    return !media.offline && media.audioStreams >= 1;
}

MediaItem MediaCopy(const MediaItem& media, bool bypassOptimizedMedia) {
    MediaItem copy = media;
    if (bypassOptimizedMedia) {
        copy.optimizedPath.clear();
        copy.optimizedState = kvr::project::MediaOptimizedState::NotRequested;
    }
    return copy;
}

std::int64_t FramesToTicks(std::int64_t frames, std::int32_t sampleRate) {
    return sampleRate < 1 ? 0 : MulDivRound(frames, vy::kTicksPerSecond, sampleRate);
}

// The curves that move with a clip's sound: gain, pan and the parameters of its audio effects.
template <typename Visit>
void ForEachAudioCurve(Clip& clip, Visit visit) {
    visit(clip.audio.gainDb);
    visit(clip.audio.pan);
    for (kvr::project::Effect& effect : clip.effects) {
        if (kvr::project::DomainOf(effect.type) != kvr::project::EffectDomain::Audio) continue;
        for (kvr::project::EffectParam& param : effect.params) visit(param.value);
    }
}

void MirrorAudioAutomation(vy::Curve& curve, std::int64_t duration) {
    if (curve.keys.empty()) return;
    const std::vector<vy::Keyframe> old = std::move(curve.keys);
    curve.keys.clear();
    const std::size_t n = old.size();
    for (std::size_t i = 0; i < n; ++i) {
        vy::Keyframe key = old[i];
        key.time = SaturatingSub(duration, old[i].time);
        key.interpolation = old[(i + n - 1) % n].interpolation;
        key.outHandleX = old[i].inHandleX;
        key.outHandleY = old[i].inHandleY;
        key.inHandleX = old[i].outHandleX;
        key.inHandleY = old[i].outHandleY;
        curve.SetKey(key);
    }
    // A held stretch keeps its value after reversal.
    for (std::size_t j = 1; j < n; ++j) {
        if (old[j - 1].interpolation != vy::Interpolation::Hold || old[j].time - old[j - 1].time <= 1)
            continue;
        curve.SetKey(SaturatingAdd(SaturatingSub(duration, old[j].time), 1), old[j - 1].value,
                     vy::Interpolation::Linear);
    }
}

// The clip's gain in dB plus the container's, the container's times moved by `offset` into the clip.
void MergeContainerGain(vy::Curve& gain, const vy::Curve& container, std::int64_t offset) {
    if (container.keys.empty() && container.constant == 0) return;
    if (container.keys.empty() && gain.keys.empty()) {
        gain.constant += container.constant;
        return;
    }
    std::vector<std::int64_t> times;
    for (const vy::Keyframe& key : gain.keys) times.push_back(key.time);
    for (const vy::Keyframe& key : container.keys) times.push_back(SaturatingSub(key.time, offset));
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    vy::Curve merged{0, {}};
    for (const std::int64_t t : times) {
        merged.SetKey(t, gain.Evaluate(t) + container.Evaluate(SaturatingAdd(t, offset)),
                      vy::Interpolation::Linear);
    }
    gain = std::move(merged);
}

void MultiplyChannelLevels(std::vector<double>& levels, const std::vector<double>& container) {
    const std::size_t count = std::max(levels.size(), container.size());
    for (std::size_t j = 0; j < count; ++j) {
        const double a = j < levels.size() ? levels[j] : 1.0;
        const double b = j < container.size() ? container[j] : 1.0;
        double v = a * b;
        if (j >= kMaxChannelLevels || !std::isfinite(v)) continue;
        v = std::clamp(v, 0.0, 1.0);
        if (j < levels.size()) {
            levels[j] = v;
        } else if (v != 1.0) {
            levels.resize(j + 1, 1.0);
            levels[j] = v;
        }
        while (!levels.empty() && levels.back() == 1.0) levels.pop_back();
    }
}

vy::Rational CombinedRate(const vy::Rational& clip, const vy::Rational& container) {
    std::int64_t num = SaturatingMul(clip.num, container.num);
    std::int64_t den = SaturatingMul(clip.den, container.den);
    if (clip.den == 0) return {num, den};
    const std::int64_t divisor = std::gcd(num, den);
    if (divisor > 1) {
        num /= divisor;
        den /= divisor;
    }
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return {num, den};
}

AudioSequencePlan BuildAudioPlanRecursive(const Project& project, const Sequence& sequence,
                                          bool bypassOptimizedMedia, SequenceIds& ids, int depth,
                                          Budget& budget);

// Fits one child entry into the container's window and maps it into the parent's time.
bool FoldIntoContainer(AudioClipPlan& entry, const Clip& container, std::int64_t windowStart,
                       std::int64_t windowEnd) {
    Clip& clip = entry.clip;
    const bool reverse = container.reverse;
    const std::int64_t in = container.sourceIn;
    const std::int64_t out = container.sourceOut;
    const std::int64_t s = clip.timelineStart;
    const std::int64_t e = SaturatingAdd(s, clip.timelineDuration);
    const std::int64_t l = std::max(s, windowStart);
    const std::int64_t o = std::min(e, windowEnd);
    if (SaturatingSub(o, l) <= 0) return false;

    const std::int64_t m = l - s;
    if (m >= 1) {
        const Clip::SourceSplit split = clip.SplitSourceAt(m);
        clip.sourceIn = split.tailIn;
        clip.sourceOut = split.tailOut;
        clip.timelineStart = l;
        clip.timelineDuration -= m;
    }
    const std::int64_t t = e - o;
    if (t >= 1) {
        const Clip::SourceSplit split = clip.SplitSourceAt(o - l);
        clip.sourceIn = split.headIn;
        clip.sourceOut = split.headOut;
        clip.timelineDuration = o - l;
    }
    clip.fadeIn = std::max<std::int64_t>(clip.fadeIn - m, 0);
    clip.fadeOut = std::max<std::int64_t>(clip.fadeOut - t, 0);
    ForEachAudioCurve(clip, [&](vy::Curve& curve) { curve.ShiftKeys(-m); });

    const std::int64_t kept = o - l;
    if (reverse) {
        ForEachAudioCurve(clip, [&](vy::Curve& curve) { MirrorAudioAutomation(curve, kept); });
        std::swap(clip.fadeIn, clip.fadeOut);
    }
    const std::int64_t offset = reverse ? out - o : l - in;
    const std::int64_t newStart =
        SaturatingAdd(container.timelineStart, container.TimelineOffsetForSource(offset));
    const std::int64_t newEnd =
        SaturatingAdd(container.timelineStart, container.TimelineOffsetForSource(reverse ? out - l : o - in));
    const std::int64_t newDuration = std::max<std::int64_t>(SaturatingSub(newEnd, newStart), 1);
    clip.timelineStart = newStart;
    clip.timelineDuration = newDuration;
    clip.fadeIn = MulDivRound(clip.fadeIn, newDuration, kept);
    clip.fadeOut = MulDivRound(clip.fadeOut, newDuration, kept);
    clip.RetimeAnimation(kept);
    clip.ClampFadesToDuration();

    const vy::Rational& rate = container.rate;
    if (rate.num != 0 && rate.den != 0 && (!(rate.num == 1 && rate.den == 1) || reverse)) {
        clip.rate = CombinedRate(clip.rate, rate);
        clip.reverse = clip.reverse != reverse;
        clip.preservePitch = clip.preservePitch && container.preservePitch;
    }

    const std::int64_t rel = newStart - container.timelineStart;
    MergeContainerGain(clip.audio.gainDb, container.audio.gainDb, rel);
    MultiplyChannelLevels(clip.audio.channelLevels, container.audio.channelLevels);
    if (container.fadeIn - rel > 0) {
        clip.fadeIn = std::max(clip.fadeIn, std::min(container.fadeIn - rel, newDuration));
    }
    const std::int64_t fadeOutStart = container.timelineDuration - container.fadeOut;
    if (container.fadeOut >= 1 && rel + newDuration > fadeOutStart) {
        clip.fadeOut = std::max(clip.fadeOut, std::min(rel + newDuration - fadeOutStart, newDuration));
    }

    // Set at every level, so an entry spliced through several ends up naming the outermost container.
    entry.containerClipId = container.id;
    entry.containerGain = container.audio.gainDb;
    entry.containerStart = container.timelineStart;
    return true;
}

void SpliceNestedAudio(AudioSequencePlan& parent, const Project& project, const Clip& container,
                       const Sequence& nested, bool bypassOptimizedMedia, SequenceIds& ids, int depth,
                       Budget& budget) {
    if (!budget.Take()) return;
    ids.insert(nested->id);
    AudioSequencePlan child =
        BuildAudioPlanRecursive(project, nested, bypassOptimizedMedia, ids, depth + 1, budget);
    ids.erase(nested->id);

    const bool reverse = container.reverse;
    const std::int64_t span = container.SourceOffsetFor(container.timelineDuration);
    const std::int64_t in = container.sourceIn;
    const std::int64_t out = container.sourceOut;
    const std::int64_t windowStart =
        std::max<std::int64_t>(reverse ? std::max(in, SaturatingSub(out, span)) : in, 0);
    const std::int64_t windowEnd =
        std::min(reverse ? out : std::min(SaturatingAdd(in, span), out), nested.Duration());
    if (windowEnd <= windowStart) return;

    for (AudioClipPlan& entry : child.clips) {
        if (FoldIntoContainer(entry, container, windowStart, windowEnd))
            parent.clips.push_back(std::move(entry));
    }
    for (Transition transition : child.transitions) {
        const std::int64_t start = transition.Start();
        if (SaturatingAdd(start, transition.duration) <= windowStart || start >= windowEnd) continue;
        transition.cutPoint = SaturatingAdd(
            container.timelineStart, container.TimelineOffsetForSource(reverse ? out - transition.cutPoint
                                                                               : transition.cutPoint - in));
        transition.duration =
            std::max<std::int64_t>(container.TimelineOffsetForSource(transition.duration), 1);
        if (reverse) {
            if (transition.alignment == TransitionAlignment::StartAtCut) {
                transition.alignment = TransitionAlignment::EndAtCut;
            } else if (transition.alignment == TransitionAlignment::EndAtCut) {
                transition.alignment = TransitionAlignment::StartAtCut;
            }
            std::swap(transition.outgoingClipId, transition.incomingClipId);
        }
        parent.transitions.push_back(std::move(transition));
    }
}

// The transition's built-in sound as a clip whose accent lands on the cut; false when it has none.
bool TransitionSoundEntry(const Project& project, const Transition& transition, AudioClipPlan& entry) {
    const kvr::project::GraphicSoundAsset* sound = kvr::project::FindBundledGraphicSound(transition.soundId);
    const MediaItem* media = project.FindMedia(transition.soundMediaId);
    if (sound == nullptr || media == nullptr || !HasSound(*media)) return false;
    Clip clip;
    clip.kind = ClipKind::Audio;
    clip.id = transition.id;
    clip.sourceId = media->id;
    clip.name = sound->name;
    const std::int64_t hit = FramesToTicks(sound->anchorFrame, sound->sampleRate);
    const std::int64_t placed = SaturatingSub(transition.cutPoint, hit);
    clip.timelineStart = std::max<std::int64_t>(placed, 0);
    clip.sourceIn = SaturatingSub(clip.timelineStart, placed);
    const std::int64_t length = FramesToTicks(sound->frameCount, sound->sampleRate);
    clip.sourceOut = length;
    clip.timelineDuration = SaturatingSub(length, clip.sourceIn);
    if (clip.timelineDuration < 1) return false;
    entry.media = *media;
    entry.clip = std::move(clip);
    return true;
}

AudioSequencePlan BuildAudioPlanRecursive(const Project& project, const Sequence& sequence,
                                          bool bypassOptimizedMedia, SequenceIds& ids, int depth,
                                          Budget& budget) {
    AudioSequencePlan plan;
    plan.sampleRate = sequence->sampleRate;
    plan.channelCount = sequence->channelCount;
    plan.duration = sequence.Duration();
    const bool anySoloed = AnySoloed(sequence);

    for (const Track& track : sequence->audioTracks) {
        if (!Audible(track, anySoloed)) continue;
        const std::shared_ptr<const Track::ClipList> clips = track->clips;
        for (const std::shared_ptr<Clip>& held : *clips) {
            const Clip& clip = *held;
            if (!clip.enabled || clip.kind != ClipKind::Audio) continue;
            if (const Sequence* nested = project.FindSequence(clip.sourceId)) {
                if (depth <= kMaxNestedDepth && !ids.contains((*nested)->id)) {
                    SpliceNestedAudio(plan, project, clip, *nested, bypassOptimizedMedia, ids, depth, budget);
                }
                continue;
            }
            const MediaItem* media = project.FindMedia(clip.sourceId);
            if (media == nullptr || !HasSound(*media) || !budget.Take()) continue;
            plan.clips.push_back({MediaCopy(*media, bypassOptimizedMedia), clip, 0, vy::Curve{0, {}}, 0});
        }
        for (const Transition& transition : track.Transitions()) {
            if (IsCrossfade(transition.type)) plan.transitions.push_back(transition);
        }
    }

    for (const Track& track : sequence->videoTracks) {
        if (!Audible(track, anySoloed)) continue;
        for (const Transition& transition : track.Transitions()) {
            AudioClipPlan entry;
            if (TransitionSoundEntry(project, transition, entry) && budget.Take())
                plan.clips.push_back(std::move(entry));
        }
        if (depth > kMaxNestedDepth) continue;
        const std::shared_ptr<const Track::ClipList> clips = track->clips;
        for (const std::shared_ptr<Clip>& held : *clips) {
            const Clip& clip = *held;
            if (!clip.enabled || clip.kind != ClipKind::Nested || clip.nestedAudioOnTrack) continue;
            const Sequence* nested = project.FindSequence(clip.sourceId);
            if (nested == nullptr || ids.contains((*nested)->id)) continue;
            SpliceNestedAudio(plan, project, clip, *nested, bypassOptimizedMedia, ids, depth, budget);
        }
    }
    return plan;
}

class Signature {
public:
    void Fold(std::uint64_t word) { hash_ = (hash_ ^ word) * kFnvPrime; }
    void FoldSigned(std::int64_t value) { Fold(static_cast<std::uint64_t>(value)); }
    void FoldDouble(double value) { Fold(std::bit_cast<std::uint64_t>(value)); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = kSignatureSeed;
};

void FoldAudioEffects(Signature& signature, const Clip& clip) {
    for (const kvr::project::Effect& effect : clip.effects) {
        if (kvr::project::DomainOf(effect.type) != kvr::project::EffectDomain::Audio) continue;
        signature.FoldSigned(static_cast<std::int32_t>(effect.type));
        signature.Fold(effect.id);
        signature.Fold(effect.enabled ? 1 : 0);
        for (const kvr::project::EffectParam& param : effect.params) {
            for (const wchar_t c : param.name) signature.FoldSigned(static_cast<std::int32_t>(c));
            const vy::Curve& curve = param.value;
            signature.Fold(curve.keys.empty() ? 0 : 1);
            if (curve.keys.empty()) {
                signature.FoldDouble(curve.constant);
                continue;
            }
            signature.Fold(curve.keys.size());
            for (const vy::Keyframe& key : curve.keys) {
                signature.FoldSigned(key.time);
                signature.FoldDouble(key.value);
                signature.FoldSigned(static_cast<std::int32_t>(key.interpolation));
                signature.FoldDouble(key.outHandleX);
                signature.FoldDouble(key.outHandleY);
                signature.FoldDouble(key.inHandleX);
                signature.FoldDouble(key.inHandleY);
            }
        }
    }
}

void FoldSequenceAudioDsp(Signature& signature, const Project& project, const Sequence& sequence,
                          SequenceIds& ids, int depth, Budget& budget) {
    const bool anySoloed = AnySoloed(sequence);
    const auto foldTracks = [&](const std::vector<Track>& tracks, bool video) {
        for (const Track& track : tracks) {
            if (!Audible(track, anySoloed)) continue;
            if (video) {
                for (const Transition& transition : track.Transitions()) {
                    if (transition.soundId.empty()) continue;
                    signature.Fold(transition.id);
                    signature.Fold(transition.soundMediaId);
                    signature.FoldSigned(transition.cutPoint);
                    for (const char c : transition.soundId) signature.Fold(static_cast<unsigned char>(c));
                }
            }
            const std::shared_ptr<const Track::ClipList> clips = track->clips;
            for (const std::shared_ptr<Clip>& held : *clips) {
                const Clip& clip = *held;
                const bool heard = video ? clip.kind == ClipKind::Nested && !clip.nestedAudioOnTrack
                                         : clip.kind == ClipKind::Audio;
                if (!clip.enabled || !heard) continue;
                signature.Fold(clip.id);
                FoldAudioEffects(signature, clip);
                const Sequence* nested = project.FindSequence(clip.sourceId);
                if (nested == nullptr || depth > kMaxNestedDepth || ids.contains((*nested)->id) ||
                    !budget.Take()) {
                    continue;
                }
                ids.insert((*nested)->id);
                FoldSequenceAudioDsp(signature, project, *nested, ids, depth + 1, budget);
                ids.erase((*nested)->id);
            }
        }
    };
    foldTracks(sequence->audioTracks, false);
    foldTracks(sequence->videoTracks, true);
}

}  // namespace

AudioSequencePlan BuildAudioPlan(const Project& project, const Sequence& sequence,
                                 bool bypassOptimizedMedia) {
    SequenceIds ids{sequence->id};
    Budget budget;
    return BuildAudioPlanRecursive(project, sequence, bypassOptimizedMedia, ids, 0, budget);
}

AudioSequencePlan BuildSourceAudioPlan(const MediaItem& media) {
    AudioSequencePlan plan;
    plan.sampleRate = media.sampleRate > 0 ? media.sampleRate : 48000;
    plan.channelCount = media.channelCount > 0 ? media.channelCount : 2;
    plan.duration = media.duration;
    if (!HasSound(media) || media.duration < 1) return plan;
    Clip clip;
    clip.kind = ClipKind::Audio;
    clip.sourceId = media.id;
    clip.sourceOut = media.duration;
    clip.timelineDuration = media.duration;
    clip.name = media.name;
    plan.clips.push_back({media, std::move(clip), 0, vy::Curve{0, {}}, 0});
    return plan;
}

std::uint64_t AudioMixSignature(const Sequence& sequence) {
    Signature signature;
    for (const auto* tracks : {&sequence->audioTracks, &sequence->videoTracks}) {
        for (const Track& track : *tracks) {
            if (!track) continue;
            signature.Fold(track->id);
            signature.Fold((track->enabled ? 1u : 0u) | (track->muted ? 2u : 0u) | (track->soloed ? 4u : 0u));
        }
    }
    return signature.Value();
}

std::uint64_t AudioDspSignature(const Project& project, const Sequence& sequence) {
    Signature signature;
    SequenceIds ids{sequence->id};
    Budget budget;
    FoldSequenceAudioDsp(signature, project, sequence, ids, 0, budget);
    return signature.Value();
}

}  // namespace kvr::engine
