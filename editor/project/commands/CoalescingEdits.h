#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/ClipParameters.h"
#include "editor/project/commands/EditCommand.h"

// Sequence edits that carry the identity of the value they edit, so that a burst of edits of one
// value pushed within the undo history's merge window becomes one undo step.
namespace kvr::project::command_detail {

enum class TitleEditField : std::uint32_t { Text = 0, Style = 1, Animation = 2 };

class GainNudgeEdit : public SequenceEdit {
public:
    GainNudgeEdit(std::wstring label, std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                  bool raise, Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::vector<std::uint64_t> clipIds;
    const bool raise;
};

class ParameterEdit : public SequenceEdit {
public:
    ParameterEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t clipId, ParamId param,
                  std::int64_t time, Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;
    std::uint64_t PlaybackClipId() const override { return clipId; }

    const std::uint64_t clipId;
    const ParamId param;
    const std::int64_t time;
};

class BackgroundEdit : public SequenceEdit {
public:
    BackgroundEdit(std::wstring label, std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                   Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::vector<std::uint64_t> clipIds;
};

class BlankColorEdit : public SequenceEdit {
public:
    BlankColorEdit(std::wstring label, std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                   Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::vector<std::uint64_t> clipIds;
};

class TitleEdit : public SequenceEdit {
public:
    TitleEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t clipId, TitleEditField field,
              Edit edit, std::uint32_t subField);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::uint64_t clipId;
    const TitleEditField field;
    const std::uint32_t subField;  // which animation setting, for animation edits; else 0
};

class TranscriptEdit : public SequenceEdit {
public:
    TranscriptEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t transcriptClipId, Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::uint64_t transcriptClipId;
};

class TranscribeEdit : public SequenceEdit {
public:
    TranscribeEdit(std::wstring label, std::uint64_t sequenceId, Edit edit, std::uint64_t mergeKey);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::uint64_t mergeKey;  // 0 never merges
};

class EffectParameterEdit : public SequenceEdit {
public:
    EffectParameterEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t clipId,
                        std::uint64_t effectId, std::wstring parameter, std::int64_t time, Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;
    std::uint64_t PlaybackClipId() const override { return clipId; }

    const std::uint64_t clipId;
    const std::uint64_t effectId;
    const std::wstring parameter;  // compared exactly, letter case included
    const std::int64_t time;
};

class TransitionParameterEdit : public SequenceEdit {
public:
    TransitionParameterEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t trackId,
                            std::uint64_t transitionId, std::wstring parameter, Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::uint64_t trackId;
    const std::uint64_t transitionId;
    const std::wstring parameter;
};

// A height changes nothing playback or export derive from.
class TrackHeightEdit : public SequenceEdit {
public:
    TrackHeightEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t trackId, Edit edit);
    bool CoalesceWith(const ProjectCommand& later) override;

    const std::uint64_t trackId;
};

// Before a motion parameter of a clip with the default motion is edited, pins its anchor to the centre
// of the clip's source frame so that the edit does not move the picture; true when the clip changed.
bool MaterializeDefaultMotionAnchor(Project& project, Sequence& sequence, Clip& clip);

}  // namespace kvr::project::command_detail
