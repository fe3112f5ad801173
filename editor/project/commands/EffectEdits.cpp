#include "editor/project/commands/EffectEdits.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "editor/project/MakeEffect.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::SequenceEdit;

constexpr int kMaxCaptionLikeEffects = 4;

bool IsCaptionLike(EffectType type) {
    return type == EffectType::Captions || type == EffectType::MusicVisualization;
}

// Effects these edits never put on a clip: they are clips of their own.
bool IsGeneratorEffect(EffectType type) {
    return type == EffectType::ParticleSystem || IsBackdropEffect(type);
}

int CaptionLikeCount(const Clip& clip) {
    return static_cast<int>(std::count_if(clip.effects.begin(), clip.effects.end(),
                                          [](const Effect& e) { return IsCaptionLike(e.type); }));
}

bool DomainFits(EffectType type, const Clip& clip) {
    return (DomainOf(type) == EffectDomain::Audio) == (clip.kind == ClipKind::Audio);
}

// Whether a clip on an unlocked track may receive an effect of the type.
bool Accepts(EffectType type, const Clip& clip) {
    if (type == EffectType::Captions && !ClipAcceptsCaptions(clip)) return false;
    return DomainFits(type, clip);
}

// Captions and music visualizations are all or nothing across the list.
bool CaptionLikeListFits(EffectType type, Sequence& sequence, const std::vector<std::uint64_t>& clipIds) {
    if (!IsCaptionLike(type)) return true;
    const Sequence& view = sequence;
    for (std::uint64_t id : clipIds) {
        const Track* track = view.FindTrackOfClip(id);
        const Clip* clip = track ? track->FindClip(id) : nullptr;
        if (!clip || (*track)->locked || !Accepts(type, *clip)) return false;
        if (CaptionLikeCount(*clip) >= kMaxCaptionLikeEffects) return false;
    }
    return true;
}

// Gives every clip that can take it an effect made for it; refused when none could.
using MakeFor = std::function<Effect(Project&, const Clip&)>;
using Place = std::function<void(Clip&, Effect)>;

SequenceEdit::Edit AddToClips(EffectType type, std::vector<std::uint64_t> clipIds, MakeFor make,
                              Place place) {
    return [type, clipIds = std::move(clipIds), make = std::move(make), place = std::move(place)](
               Project& project, Sequence& sequence) {
        if (!CaptionLikeListFits(type, sequence, clipIds)) return EditResult::Refused;
        bool added = false;
        for (std::uint64_t id : clipIds) {
            Track* track = sequence.FindTrackOfClip(id);
            if (!track || (*track)->locked) continue;
            const Clip* view = std::as_const(*track).FindClip(id);
            if (!view || !Accepts(type, *view)) continue;
            Effect effect = make(project, *view);
            place(*track->FindClip(id), std::move(effect));
            added = true;
        }
        return added ? EditResult::Changed : EditResult::Refused;
    };
}

std::ptrdiff_t IndexOfEffect(const Clip& clip, std::uint64_t effectId) {
    for (std::size_t i = 0; i < clip.effects.size(); ++i) {
        if (clip.effects[i].id == effectId) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

using EffectChange = std::function<EditResult(Project&, Clip&, std::size_t)>;

// Finds the clip and the effect, refusing when either is missing or the track is locked.
ProjectCommandPtr OneEffectEdit(const wchar_t* label, std::uint64_t sequenceId, std::uint64_t clipId,
                                std::uint64_t effectId, EffectChange change) {
    return std::make_unique<SequenceEdit>(
        label, sequenceId,
        [clipId, effectId, change = std::move(change)](Project& project, Sequence& sequence) {
            Track* track = sequence.FindTrackOfClip(clipId);
            if (!track || (*track)->locked) return EditResult::Refused;
            const Clip* view = std::as_const(*track).FindClip(clipId);
            if (!view) return EditResult::Refused;
            const std::ptrdiff_t at = IndexOfEffect(*view, effectId);
            if (at < 0) return EditResult::Refused;
            return change(project, *track->FindClip(clipId), static_cast<std::size_t>(at));
        },
        true);
}

}  // namespace

void InsertPastedEffect(Clip& clip, Effect effect, std::uint64_t beforeEffectId,
                        std::uint64_t afterEffectId) {
    const std::uint64_t anchor = beforeEffectId != 0 ? beforeEffectId : afterEffectId;
    const std::ptrdiff_t at = anchor != 0 ? IndexOfEffect(clip, anchor) : -1;
    if (at >= 0 &&
        ProgramUnitOf(clip.effects[static_cast<std::size_t>(at)].type) == ProgramUnitOf(effect.type)) {
        const std::ptrdiff_t position = beforeEffectId != 0 ? at : at + 1;
        clip.effects.insert(clip.effects.begin() + position, std::move(effect));
        return;
    }
    InsertEffectAtProgramUnitEnd(clip.effects, std::move(effect));
}

ProjectCommandPtr AddEffect(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, EffectType type) {
    if (clipIds.empty() || IsGeneratorEffect(type)) return nullptr;
    auto make = [type](Project& project, const Clip&) { return MakeEffect(type, project.TakeId()); };
    auto place = [](Clip& clip, Effect effect) {
        InsertEffectAtProgramUnitEnd(clip.effects, std::move(effect));
    };
    return std::make_unique<SequenceEdit>(L"Add " + std::wstring(EffectName(type)), sequenceId,
                                          AddToClips(type, std::move(clipIds), make, place), true);
}

ProjectCommandPtr InsertEffectCopy(std::wstring label, std::uint64_t sequenceId, Effect effect,
                                   std::vector<std::uint64_t> clipIds, std::uint64_t beforeEffectId,
                                   std::uint64_t afterEffectId) {
    if (clipIds.empty() || IsGeneratorEffect(effect.type) || (beforeEffectId != 0 && afterEffectId != 0))
        return nullptr;
    const EffectType type = effect.type;
    auto make = [effect = std::move(effect)](Project& project, const Clip& clip) {
        Effect copy = effect;
        copy.id = project.TakeId();
        // A binding to a mask the clip lacks would make the document unreadable.
        if (copy.maskId != 0 && !clip.FindMask(copy.maskId)) {
            copy.maskId = 0;
            copy.maskInverted = false;
        }
        return copy;
    };
    auto place = [beforeEffectId, afterEffectId](Clip& clip, Effect copy) {
        InsertPastedEffect(clip, std::move(copy), beforeEffectId, afterEffectId);
    };
    return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                          AddToClips(type, std::move(clipIds), std::move(make), place), true);
}

ProjectCommandPtr PasteEffect(std::uint64_t sequenceId, Effect effect, std::vector<std::uint64_t> clipIds,
                              std::uint64_t beforeEffectId, std::uint64_t afterEffectId) {
    return InsertEffectCopy(L"Paste Effect", sequenceId, std::move(effect), std::move(clipIds),
                            beforeEffectId, afterEffectId);
}

ProjectCommandPtr ApplyEffectPreset(std::uint64_t sequenceId, const EffectPreset& preset,
                                    std::vector<std::uint64_t> clipIds) {
    return InsertEffectCopy(L"Apply " + preset.name, sequenceId, MakeEffectPresetEffect(preset, 0),
                            std::move(clipIds), 0, 0);
}

ProjectCommandPtr DuplicateEffect(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId) {
    if (clipId == 0 || effectId == 0) return nullptr;
    return OneEffectEdit(L"Duplicate Effect", sequenceId, clipId, effectId,
                         [effectId](Project& project, Clip& clip, std::size_t at) {
                             const EffectType type = clip.effects[at].type;
                             if (IsGeneratorEffect(type)) return EditResult::Refused;
                             if (IsCaptionLike(type) && CaptionLikeCount(clip) >= kMaxCaptionLikeEffects)
                                 return EditResult::Refused;
                             Effect copy = clip.effects[at];
                             copy.id = project.TakeId();
                             InsertPastedEffect(clip, std::move(copy), 0, effectId);
                             return EditResult::Changed;
                         });
}

ProjectCommandPtr RemoveEffect(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId) {
    return OneEffectEdit(L"Delete Effect", sequenceId, clipId, effectId,
                         [](Project&, Clip& clip, std::size_t at) {
                             clip.effects.erase(clip.effects.begin() + static_cast<std::ptrdiff_t>(at));
                             return EditResult::Changed;
                         });
}

ProjectCommandPtr SetEffectEnabled(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId,
                                   bool enabled) {
    return OneEffectEdit(enabled ? L"Enable Effect" : L"Disable Effect", sequenceId, clipId, effectId,
                         [enabled](Project&, Clip& clip, std::size_t at) {
                             if (clip.effects[at].enabled == enabled) return EditResult::NothingChanged;
                             clip.effects[at].enabled = enabled;
                             return EditResult::Changed;
                         });
}

ProjectCommandPtr MoveEffect(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId,
                             std::int32_t newIndex) {
    return OneEffectEdit(
        L"Reorder Effect", sequenceId, clipId, effectId, [newIndex](Project&, Clip& clip, std::size_t at) {
            if (newIndex < 0 || static_cast<std::size_t>(newIndex) >= clip.effects.size())
                return EditResult::Refused;
            const auto to = static_cast<std::size_t>(newIndex);
            if (to == at) return EditResult::NothingChanged;
            if (ProgramUnitOf(clip.effects[to].type) != ProgramUnitOf(clip.effects[at].type))
                return EditResult::Refused;
            Effect moving = std::move(clip.effects[at]);
            clip.effects.erase(clip.effects.begin() + static_cast<std::ptrdiff_t>(at));
            clip.effects.insert(clip.effects.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
            return EditResult::Changed;
        });
}

}  // namespace kvr::project::commands
