#include "editor/project/commands/TransitionEdits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "editor/project/commands/CoalescingEdits.h"
#include "editor/project/commands/EffectPaths.h"
#include "editor/project/commands/GraphicSoundEdits.h"
#include "editor/project/commands/TransitionFit.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;
using command_detail::SequenceEdit;
using command_detail::TransitionParameterEdit;

struct AddRequest {
    std::uint64_t trackId = 0;
    std::int64_t time = 0;
    TransitionType type = TransitionType::CrossDissolve;
    std::int64_t duration = 0;
    TransitionAlignment alignment = TransitionAlignment::Centered;
    std::string packageId;
    std::string soundId;
    std::optional<bool> freeze;
    std::optional<double> freezePhase;
};

bool IsPhase(double phase) {
    return std::isfinite(phase) && phase >= 0 && phase <= 1;
}

// The start of the frame holding the time; 0 for a rate with a zero part.
std::int64_t FrameStart(std::int64_t time, const vy::Rational& rate) {
    if (rate.num == 0 || rate.den == 0) return 0;
    return vy::SnapToFrame(time, rate);
}

bool OccupiedAt(const Track& track, std::int64_t cut) {
    return std::any_of(track.Transitions().begin(), track.Transitions().end(),
                       [cut](const Transition& t) { return t.cutPoint == cut; });
}

bool WrongKind(const Track& track, TransitionType type) {
    return IsAudioCrossfade(type) != (track->kind == TrackKind::Audio);
}

EditResult AddTo(Project& project, Sequence& sequence, const AddRequest& request) {
    // A stored phase outside 0..1 makes the document unreadable.
    if (request.freezePhase && !IsPhase(*request.freezePhase)) return EditResult::Refused;
    const std::int64_t cut = FrameStart(request.time, sequence->frameRate);
    const std::int64_t duration = request.duration < 1 ? vy::kTicksPerSecond : request.duration;
    if (!EvaluateAddTransitionFit(project, sequence, request.trackId, request.time, request.type,
                                  request.duration, request.alignment)
             .fits)
        return EditResult::Refused;

    const bool picture = !IsAudioCrossfade(request.type);
    struct Added {
        std::uint64_t trackId;
        std::uint64_t transitionId;
    };
    std::vector<Added> added;
    std::vector<std::uint64_t> linkedAudio;
    for (Track* track : sequence.AllTracks()) {
        if ((*track)->locked) continue;
        if (request.trackId != 0 ? (*track)->id != request.trackId : !(*track)->targeted) continue;
        if (WrongKind(*track, request.type)) continue;
        if (!EvaluateTransitionFit(project, sequence, *track, cut, request.type, duration, request.alignment,
                                   0)
                 .fits)
            continue;
        const std::uint64_t id = project.TakeId();
        const bool placed =
            request.type == TransitionType::SmartTransition && !request.packageId.empty()
                ? track->AddSmartTransition(cut, request.packageId, duration, request.alignment, id)
                : track->AddTransition(cut, request.type, duration, request.alignment, id);
        if (!placed) continue;
        added.push_back({(*track)->id, id});
        if (!picture) continue;
        for (std::uint64_t audio : LinkedAudioTracksAtCut(sequence, *track, cut)) {
            if (std::find(linkedAudio.begin(), linkedAudio.end(), audio) == linkedAudio.end())
                linkedAudio.push_back(audio);
        }
    }
    if (added.empty()) return EditResult::Refused;
    if (!picture) return EditResult::Changed;

    std::uint64_t soundMedia = 0;
    if (!request.soundId.empty()) {
        const GraphicSoundAsset* sound = FindBundledGraphicSound(request.soundId);
        soundMedia = sound ? EnsureBundledSoundMedia(project, *sound) : 0;
        if (soundMedia == 0) return EditResult::Refused;
    }
    for (const Added& a : added) {
        Transition* transition = sequence.FindTrack(a.trackId)->FindTransition(a.transitionId);
        if (soundMedia != 0) {
            transition->soundId = request.soundId;
            transition->soundMediaId = soundMedia;
        }
        if (request.freezePhase) {
            transition->freezePhase = *request.freezePhase;
            transition->freeze = request.freeze.value_or(true);
        } else if (request.freeze) {
            transition->freeze = *request.freeze;
        }
    }
    for (std::uint64_t audioId : linkedAudio) {
        Track* audio = sequence.FindTrack(audioId);
        if (!audio || OccupiedAt(*audio, cut)) continue;
        if (!EvaluateTransitionFit(project, sequence, *audio, cut, TransitionType::ConstantPower, duration,
                                   request.alignment, 0)
                 .fits ||
            !audio->AddTransition(cut, TransitionType::ConstantPower, duration, request.alignment,
                                  project.TakeId()))
            return EditResult::Refused;
    }
    return EditResult::Changed;
}

using TransitionChange =
    std::function<EditResult(const Project&, const Sequence&, const Track&, Transition&)>;

// Finds the transition for a change, refusing a missing or locked track and a missing transition.
SequenceEdit::Edit OnTransition(std::uint64_t trackId, std::uint64_t transitionId, TransitionChange change) {
    return [trackId, transitionId, change = std::move(change)](Project& project, Sequence& sequence) {
        Track* track = sequence.FindTrack(trackId);
        if (!track || (*track)->locked || !std::as_const(*track).FindTransition(transitionId))
            return EditResult::Refused;
        return change(project, sequence, *track, *track->FindTransition(transitionId));
    };
}

ProjectCommandPtr TransitionEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t trackId,
                                 std::uint64_t transitionId, TransitionChange change) {
    return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                          OnTransition(trackId, transitionId, std::move(change)), true);
}

bool Fits(const Project& project, const Sequence& sequence, const Track& track, const Transition& transition,
          std::int64_t duration, TransitionAlignment alignment) {
    return EvaluateTransitionFit(project, sequence, track, transition.cutPoint, transition.type, duration,
                                 alignment, transition.id)
        .fits;
}

}  // namespace

ProjectCommandPtr AddTransition(std::uint64_t sequenceId, std::uint64_t trackId, std::int64_t time,
                                TransitionType type, std::int64_t duration, TransitionAlignment alignment,
                                std::string packageId, std::string soundId, std::optional<bool> freeze,
                                std::optional<double> freezePhase) {
    std::wstring label = L"Add " + PlacedTransitionName(type, packageId);
    const bool withSound = !soundId.empty();
    AddRequest request{
        trackId, time,       type, duration, alignment, std::move(packageId), std::move(soundId),
        freeze,  freezePhase};
    if (!withSound) {
        return std::make_unique<SequenceEdit>(
            std::move(label), sequenceId,
            [request = std::move(request)](Project& project, Sequence& sequence) {
                return AddTo(project, sequence, request);
            },
            true);
    }
    return std::make_unique<ProjectEdit>(
        std::move(label),
        [sequenceId, request = std::move(request)](Project& project) {
            Sequence* sequence = project.FindSequence(sequenceId);
            if (!sequence) return EditResult::Refused;
            const EditResult result = AddTo(project, *sequence, request);
            if (result != EditResult::Changed) return result;
            // What a sequence edit does after every change.
            sequence = project.FindSequence(sequenceId);
            for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
            DropBondsWithOneMember(*sequence);
            return result;
        },
        true);
}

ProjectCommandPtr RemoveTransition(std::uint64_t sequenceId, std::uint64_t trackId,
                                   std::uint64_t transitionId) {
    return std::make_unique<SequenceEdit>(
        L"Delete Transition", sequenceId,
        [trackId, transitionId](Project&, Sequence& sequence) {
            Track* track = sequence.FindTrack(trackId);
            if (!track || (*track)->locked || !track->RemoveTransition(transitionId))
                return EditResult::Refused;
            return EditResult::Changed;
        },
        true);
}

ProjectCommandPtr SetTransitionDuration(std::uint64_t sequenceId, std::uint64_t trackId,
                                        std::uint64_t transitionId, std::int64_t duration) {
    return TransitionEdit(L"Set Transition Duration", sequenceId, trackId, transitionId,
                          [duration](const Project& project, const Sequence& sequence, const Track& track,
                                     Transition& transition) {
                              const vy::Rational rate = sequence->frameRate;
                              if (duration <= 0 || rate.num == 0 || rate.den == 0) return EditResult::Refused;
                              const std::int64_t snapped = vy::SnapToFrame(duration, rate);
                              if (snapped <= 0) return EditResult::Refused;
                              if (snapped == transition.duration) return EditResult::NothingChanged;
                              if (!Fits(project, sequence, track, transition, snapped, transition.alignment))
                                  return EditResult::Refused;
                              transition.duration = snapped;
                              return EditResult::Changed;
                          });
}

ProjectCommandPtr SetTransitionAlignment(std::uint64_t sequenceId, std::uint64_t trackId,
                                         std::uint64_t transitionId, TransitionAlignment alignment) {
    return TransitionEdit(L"Set Transition Alignment", sequenceId, trackId, transitionId,
                          [alignment](const Project& project, const Sequence& sequence, const Track& track,
                                      Transition& transition) {
                              if (transition.alignment == alignment) return EditResult::NothingChanged;
                              if (!Fits(project, sequence, track, transition, transition.duration, alignment))
                                  return EditResult::Refused;
                              transition.alignment = alignment;
                              return EditResult::Changed;
                          });
}

ProjectCommandPtr SetTransitionType(std::uint64_t sequenceId, std::uint64_t trackId,
                                    std::uint64_t transitionId, TransitionType type, std::string packageId) {
    std::wstring label = L"Set Transition Type: " + PlacedTransitionName(type, packageId);
    return TransitionEdit(std::move(label), sequenceId, trackId, transitionId,
                          [type, packageId = std::move(packageId)](
                              const Project&, const Sequence&, const Track& track, Transition& transition) {
                              if (WrongKind(track, type)) return EditResult::Refused;
                              const bool smart = type == TransitionType::SmartTransition;
                              if (transition.type == type && (!smart || transition.package == packageId))
                                  return EditResult::NothingChanged;
                              if (!smart) {
                                  transition.type = type;
                                  transition.package.clear();
                                  transition.packageVersion = 0;
                                  transition.packageSeed = 0;
                                  ConformTransitionParams(&transition);
                                  return EditResult::Changed;
                              }
                              const TransitionPackage* package = FindSmartTransition(packageId);
                              if (!package) return EditResult::Refused;
                              transition.type = type;
                              transition.package = package->id;
                              transition.packageVersion = static_cast<std::int32_t>(package->version);
                              transition.packageSeed =
                                  MakeSmartTransitionSeed(package->id, transition.id, transition.cutPoint);
                              ConformTransitionParams(&transition);
                              return EditResult::Changed;
                          });
}

ProjectCommandPtr SetTransitionFreeze(std::uint64_t sequenceId, std::uint64_t trackId,
                                      std::uint64_t transitionId, bool freeze, std::optional<double> phase) {
    return TransitionEdit(
        freeze ? L"Freeze Transition" : L"Unfreeze Transition", sequenceId, trackId, transitionId,
        [freeze, phase](const Project&, const Sequence&, const Track&, Transition& transition) {
            if (IsAudioCrossfade(transition.type)) return EditResult::Refused;
            if (phase && !IsPhase(*phase)) return EditResult::Refused;
            const double newPhase = phase.value_or(transition.freezePhase);
            if (transition.freeze == freeze && transition.freezePhase == newPhase)
                return EditResult::NothingChanged;
            transition.freeze = freeze;
            transition.freezePhase = newPhase;
            return EditResult::Changed;
        });
}

ProjectCommandPtr SetTransitionFreezePhase(std::uint64_t sequenceId, std::uint64_t trackId,
                                           std::uint64_t transitionId, double phase) {
    auto edit = OnTransition(trackId, transitionId,
                             [phase](const Project&, const Sequence&, const Track&, Transition& transition) {
                                 if (IsAudioCrossfade(transition.type) || !IsPhase(phase))
                                     return EditResult::Refused;
                                 if (transition.freezePhase == phase) return EditResult::NothingChanged;
                                 transition.freezePhase = phase;
                                 return EditResult::Changed;
                             });
    return std::make_unique<TransitionParameterEdit>(L"Set Frozen Phase", sequenceId, trackId, transitionId,
                                                     L"Frozen Phase", std::move(edit));
}

ProjectCommandPtr SetTransitionParameter(std::uint64_t sequenceId, std::uint64_t trackId,
                                         std::uint64_t transitionId, std::wstring name, double value) {
    std::wstring label = command_detail::ParameterEditLabel(name);
    auto edit =
        OnTransition(trackId, transitionId,
                     [name, value](const Project&, const Sequence&, const Track&, Transition& transition) {
                         // NaN would pass the clamp and be stored.
                         if (!std::isfinite(value)) return EditResult::Refused;
                         EffectParam* param = transition.Find(name);
                         if (!param) return EditResult::Refused;
                         const double clamped = std::min(std::max(value, param->minimum),
                                                         std::max(param->minimum, param->maximum));
                         if (param->value.constant == clamped) return EditResult::NothingChanged;
                         param->value.constant = clamped;
                         return EditResult::Changed;
                     });
    return std::make_unique<TransitionParameterEdit>(std::move(label), sequenceId, trackId, transitionId,
                                                     std::move(name), std::move(edit));
}

ProjectCommandPtr ResetTransitionParameters(std::uint64_t sequenceId, std::uint64_t trackId,
                                            std::uint64_t transitionId) {
    return TransitionEdit(L"Reset Transition", sequenceId, trackId, transitionId,
                          [](const Project&, const Sequence&, const Track&, Transition& transition) {
                              std::vector<EffectParam> defaults =
                                  TransitionParams(transition.type, transition.package);
                              if (transition.params == defaults) return EditResult::NothingChanged;
                              transition.params = std::move(defaults);
                              return EditResult::Changed;
                          });
}

ProjectCommandPtr MoveTransitionToCut(std::uint64_t sequenceId, std::uint64_t trackId,
                                      std::uint64_t transitionId, std::uint64_t targetTrackId,
                                      std::int64_t cut) {
    return std::make_unique<SequenceEdit>(
        L"Move Transition", sequenceId,
        [trackId, transitionId, targetTrackId, cut](Project& project, Sequence& sequence) {
            const Track* source = std::as_const(sequence).FindTrack(trackId);
            const Transition* present = source ? source->FindTransition(transitionId) : nullptr;
            if (!present || (*source)->locked) return EditResult::Refused;
            const std::uint64_t targetId = targetTrackId != 0 ? targetTrackId : trackId;
            const Track* target = std::as_const(sequence).FindTrack(targetId);
            if (!target || (*target)->locked || (*target)->kind != (*source)->kind)
                return EditResult::Refused;
            const std::int64_t newCut = FrameStart(cut, sequence->frameRate);
            if (newCut < 0) return EditResult::Refused;
            const bool sameTrack = targetId == trackId;
            if (sameTrack && newCut == present->cutPoint) return EditResult::NothingChanged;

            const Transition kept = *present;
            const std::uint64_t ignored = sameTrack ? kept.id : 0;
            const TransitionFit fit = EvaluateTransitionFit(project, sequence, *target, newCut, kept.type,
                                                            kept.duration, kept.alignment, ignored);
            const std::int64_t duration = fit.handleMaxDuration > 0 && fit.handleMaxDuration < kept.duration
                                              ? fit.handleMaxDuration
                                              : kept.duration;
            if (!EvaluateTransitionFit(project, sequence, *target, newCut, kept.type, duration,
                                       kept.alignment, ignored)
                     .fits)
                return EditResult::Refused;
            if (!sequence.FindTrack(trackId)->RemoveTransition(kept.id)) return EditResult::Refused;
            Track* destination = sequence.FindTrack(targetId);
            if (destination->AddTransition(newCut, kept.type, duration, kept.alignment, kept.id)) {
                destination->FindTransition(kept.id)->CopyAuthoredLookFrom(kept);
                return EditResult::Changed;
            }
            Track* back = sequence.FindTrack(trackId);
            if (back->AddTransition(kept.cutPoint, kept.type, kept.duration, kept.alignment, kept.id))
                back->FindTransition(kept.id)->CopyAuthoredLookFrom(kept);
            return EditResult::Refused;
        },
        true);
}

}  // namespace kvr::project::commands
