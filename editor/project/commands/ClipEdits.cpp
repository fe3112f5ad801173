#include "editor/project/commands/ClipEdits.h"

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "editor/project/commands/CoalescingEdits.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::SequenceEdit;

// Changes a clip in place and answers whether it changed anything.
using ClipChange = std::function<bool(Clip&)>;

// Walks the ids in order, passing over clips that are missing or on locked tracks.
SequenceEdit::Edit EachClip(std::vector<std::uint64_t> clipIds, ClipChange change) {
    return [clipIds = std::move(clipIds), change = std::move(change)](Project&, Sequence& sequence) {
        bool changed = false;
        for (std::uint64_t id : clipIds) {
            Track* track = sequence.FindTrackOfClip(id);
            if (!track || (*track)->locked) continue;
            Clip* clip = track->FindClip(id);
            if (clip && change(*clip)) changed = true;
        }
        return changed ? EditResult::Changed : EditResult::NothingChanged;
    };
}

ProjectCommandPtr ClipsEdit(const wchar_t* label, std::uint64_t sequenceId,
                            std::vector<std::uint64_t> clipIds, ClipChange change) {
    if (clipIds.empty()) return nullptr;
    return std::make_unique<SequenceEdit>(label, sequenceId, EachClip(std::move(clipIds), std::move(change)),
                                          true);
}

template <typename T>
bool Assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

bool SameColor(const vy::Color& a, const vy::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool FiniteColor(const vy::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// An unkeyed curve takes the value; a keyed one gets it in a key at the clip-relative time.
bool WriteAt(vy::Curve& curve, const Clip& clip, std::int64_t time, double value) {
    const vy::Curve old = curve;
    if (curve.keys.empty()) {
        curve.constant = value;
    } else {
        curve.SetKeyValue(time - clip.timelineStart, value);
    }
    return !(curve == old);
}

bool HasTitleCompositing(const Clip& clip) {
    return clip.kind != ClipKind::Title;
}

}  // namespace

ProjectCommandPtr SetBlendMode(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, BlendMode mode) {
    return ClipsEdit(L"Set Blend Mode", sequenceId, std::move(clipIds),
                     [mode](Clip& clip) { return Assign(clip.blendMode, mode); });
}

ProjectCommandPtr SetScaleMode(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, ScaleMode mode) {
    return ClipsEdit(L"Set Scale Mode", sequenceId, std::move(clipIds), [mode](Clip& clip) {
        return HasTitleCompositing(clip) && Assign(clip.motion.scaleMode, mode);
    });
}

ProjectCommandPtr SetScaleFilter(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                 ScaleFilter filter) {
    return ClipsEdit(L"Set Scale Filter", sequenceId, std::move(clipIds), [filter](Clip& clip) {
        return HasTitleCompositing(clip) && Assign(clip.motion.scaleFilter, filter);
    });
}

ProjectCommandPtr SetUniformScale(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, bool uniform,
                                  std::int64_t time) {
    return ClipsEdit(uniform ? L"Link Scale" : L"Unlink Scale", sequenceId, std::move(clipIds),
                     [uniform, time](Clip& clip) {
                         Motion& motion = clip.motion;
                         if (motion.uniformScale == uniform) return false;
                         if (!uniform && motion.scaleWidth.keys.empty())
                             motion.scaleWidth.constant = motion.scale.Evaluate(time - clip.timelineStart);
                         motion.uniformScale = uniform;
                         return true;
                     });
}

ProjectCommandPtr SetUvTransform(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                 const UvTransformEdit& edit, std::int64_t time) {
    const std::optional<double> UvTransformEdit::*const curves[] = {
        &UvTransformEdit::offsetU,   &UvTransformEdit::offsetV, &UvTransformEdit::velocityU,
        &UvTransformEdit::velocityV, &UvTransformEdit::tileU,   &UvTransformEdit::tileV,
        &UvTransformEdit::rotation,
    };
    bool any = edit.enabled.has_value() || edit.wrap.has_value();
    bool finite = true;
    for (auto member : curves) {
        if (!(edit.*member)) continue;
        any = true;
        finite = finite && std::isfinite(*(edit.*member));
    }
    if (clipIds.empty() || !any) return nullptr;
    // A value that is not finite would make the saved project unreadable.
    if (!finite) {
        return std::make_unique<SequenceEdit>(
            L"Set UV Transform", sequenceId, [](Project&, Sequence&) { return EditResult::Refused; }, true);
    }
    return ClipsEdit(L"Set UV Transform", sequenceId, std::move(clipIds), [edit, time](Clip& clip) {
        UvTransform& uv = clip.motion.uv;
        bool changed = false;
        if (edit.enabled) changed |= Assign(uv.enabled, *edit.enabled);
        if (edit.wrap) changed |= Assign(uv.wrap, static_cast<UvWrap>(*edit.wrap));
        const std::pair<const std::optional<double>*, vy::Curve*> writes[] = {
            {&edit.offsetU, &uv.offsetU},     {&edit.offsetV, &uv.offsetV}, {&edit.velocityU, &uv.velocityU},
            {&edit.velocityV, &uv.velocityV}, {&edit.tileU, &uv.tileU},     {&edit.tileV, &uv.tileV},
            {&edit.rotation, &uv.rotation},
        };
        for (const auto& [value, curve] : writes) {
            if (*value) changed |= WriteAt(*curve, clip, time, **value);
        }
        return changed;
    });
}

ProjectCommandPtr SetClipBackground(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                    vy::Color color) {
    if (clipIds.empty()) return nullptr;
    const bool finite = FiniteColor(color);
    auto edit = EachClip(clipIds, [color](Clip& clip) {
        if (!HasTitleCompositing(clip) || SameColor(clip.motion.background, color)) return false;
        clip.motion.background = color;
        return true;
    });
    if (!finite) edit = [](Project&, Sequence&) { return EditResult::Refused; };
    return std::make_unique<command_detail::BackgroundEdit>(L"Set Background", sequenceId, std::move(clipIds),
                                                            std::move(edit));
}

ProjectCommandPtr SetBlankColor(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                                vy::Color color) {
    if (clipIds.empty()) return nullptr;
    const bool finite = FiniteColor(color);
    auto edit = EachClip(clipIds, [color](Clip& clip) {
        if (clip.kind != ClipKind::Blank && clip.kind != ClipKind::Visualization) return false;
        if (SameColor(clip.blankColor, color)) return false;
        clip.blankColor = color;
        return true;
    });
    if (!finite) edit = [](Project&, Sequence&) { return EditResult::Refused; };
    return std::make_unique<command_detail::BlankColorEdit>(L"Set Blank Color", sequenceId,
                                                            std::move(clipIds), std::move(edit));
}

ProjectCommandPtr SetParameter(std::uint64_t sequenceId, std::uint64_t clipId, ParamId param, double value,
                               std::int64_t time) {
    auto edit = [clipId, param, value, time](Project& project, Sequence& sequence) {
        if (!std::isfinite(value)) return EditResult::Refused;
        Track* track = sequence.FindTrackOfClip(clipId);
        if (!track || (*track)->locked) return EditResult::Refused;
        Clip* clip = track->FindClip(clipId);
        if (!clip || !CurveFor(*clip, param)) return EditResult::Refused;
        const bool motion = param <= ParamId::PivotY;
        const bool position = param == ParamId::PositionX || param == ParamId::PositionY;
        if (motion) command_detail::MaterializeDefaultMotionAnchor(project, sequence, *clip);
        const std::vector<std::int64_t> keyTimes =
            position ? clip->motion.PositionKeyTimes() : std::vector<std::int64_t>{};
        // The anchor step belongs to this edit: nothing changed undoes it with the rest.
        if (!WriteAt(*CurveFor(*clip, param), *clip, time, value)) return EditResult::NothingChanged;
        if (position) clip->motion.ReconcilePositionSpatialKeys(keyTimes);
        return EditResult::Changed;
    };
    return std::make_unique<command_detail::ParameterEdit>(L"Set " + std::wstring(ParameterName(param)),
                                                           sequenceId, clipId, param, time, std::move(edit));
}

}  // namespace kvr::project::commands
