#pragma once

// Internal to the project document code: the records that a clip, a track, a caption style and a graphic
// node are made of. Writers cannot fail; readers return false with one sentence in *error (when given)
// and leave their output untouched.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/Effect.h"
#include "editor/project/GraphicDefinition.h"
#include "editor/project/GraphicNode.h"
#include "editor/project/Mask.h"
#include "editor/project/MediaItem.h"
#include "editor/project/Motion.h"
#include "editor/project/Project.h"
#include "editor/project/Sequence.h"
#include "editor/project/TitleText.h"
#include "editor/project/Transcript.h"
#include "framework/platform/Json.h"

namespace kvr::project {

// ---- Titles ----

vy::platform::Json TitleJson(const TitleText& title);
bool ReadTitle(const vy::platform::Json& value, TitleText* title, std::string* error);
// The "animation" member of a title object, which effect parameters also carry on its own.
vy::platform::Json TitleAnimationJson(const TitleAnimation& animation);
// Reads the "animation" member as ReadTitle does, into a default animation.
bool ReadTitleAnimation(const vy::platform::Json& value, TitleAnimation* animation, std::string* error);
bool ReadMarquee(const vy::platform::Json& value, TitleMarquee* marquee, std::string* error);
// One tick value of an animation, within 100 days either side of 0; `label` names it in the sentence.
bool ReadAnimationTicks(const vy::platform::Json& value, const char* label, std::int64_t* ticks,
                        std::string* error);
bool ReadTextAlign(std::string_view token, TextAlign* align);
bool ReadVerticalAlign(std::string_view token, TextVerticalAlign* align);
// Word and line by their tokens; any other text is a character.
TitleAnimationUnit ReadUnitKindKey(std::string_view token);
const char* TitleUnitKey(TitleAnimationUnit unit);
// Tick values as an array of integers.
vy::platform::Json TicksJson(const std::vector<std::int64_t>& ticks);
// More than 4096 marks fail with `tooMany`; a value that is not an array holds no marks.
bool ReadMarks(const vy::platform::Json& value, const char* tooMany, std::vector<std::int64_t>* marks,
               std::string* error);

vy::platform::Json WriteUnitMotion(const UnitMotion& motion);
// The preset of the motion read is always none.
bool ReadUnitMotion(const vy::platform::Json& value, UnitMotion* motion, std::string* error);
vy::platform::Json WriteUnitProgram(const TitleUnitProgram& program);
// A program without groups leaves *box as it was.
bool ReadUnitProgram(const vy::platform::Json& value, TitleUnitProgramBox* box, std::string* error);

// ---- Masks ----

// The full form carries score images and tracked frames; the summary leaves both out.
vy::platform::Json MaskJson(const Mask& mask, bool full);
bool ReadMask(const vy::platform::Json& value, Mask* mask, std::string* error);

// ---- Effects ----

vy::platform::Json EffectJson(const Effect& effect);
bool ReadEffect(const vy::platform::Json& value, Effect* effect, std::string* error);
vy::platform::Json GeneratedParamsJson(const std::vector<EffectParam>& params);
// Updates the parameters named by the array; those updated before a failing element stay updated.
bool ReadGeneratedParams(const vy::platform::Json& value, std::vector<EffectParam>* params,
                         std::string* error);
bool ReadBackdropType(std::string_view key, EffectType* type);
void WriteTypedEffectParameter(vy::platform::Json& object, const EffectParam& param);
bool ReadTypedEffectParameter(const vy::platform::Json& object, EffectParam& param, std::string* error);
// The current name of an Analog Finish parameter stored under its older name, else the name itself.
std::wstring_view CurrentAnalogFinishParamName(std::wstring_view name);

// ---- Transcripts ----

vy::platform::Json TranscriptJson(const Transcript& transcript);
bool ReadTranscript(const vy::platform::Json& value, Transcript* transcript, std::string* error);

// ---- Clip motion ----

vy::platform::Json MotionJson(const Motion& motion);
bool ReadMotion(const vy::platform::Json& value, Motion* motion, std::string* error);
vy::platform::Json UvTransformJson(const UvTransform& transform);
bool ReadUvTransform(const vy::platform::Json& value, UvTransform* transform, std::string* error);
// None or auto for any text that is not a token.
ScaleMode ScaleModeFromName(const std::string& name);
ScaleFilter ScaleFilterFromName(const std::string& name);

// ---- Transitions ----

vy::platform::Json TransitionJson(const Transition& transition);
// Registers the id read with the project's id counter.
bool ReadTransition(const vy::platform::Json& value, Project& project, Transition* transition,
                    std::string* error);

// ---- Clips ----

vy::platform::Json ClipJson(const Clip& clip);
// Registers the ids it accepts with the project (a scratch project when null).
bool ReadClip(const vy::platform::Json& value, Clip* clip, Project* project, std::string* error);

// ---- Sequences, tracks and markers ----

vy::platform::Json SequenceJson(const Sequence& sequence);
// `project` is the project being read and must not be null; *hadTitleTracks becomes true when the object
// carried a list of title tracks, and is never cleared here.
bool ReadSequence(const vy::platform::Json& value, Sequence* sequence, Project* project, std::string* error,
                  bool* hadTitleTracks);
bool ReadMarker(const vy::platform::Json& value, Marker* marker, std::string* error);
// "T" and one or more decimal digits.
bool IsPositionalTitleName(const std::wstring& name);

// ---- Graphic nodes and definitions ----

vy::platform::Json GraphicPaintJson(const GraphicPaint& paint);
bool ReadGraphicPaint(const vy::platform::Json& value, GraphicPaint* paint, std::string* message);
bool ReadGraphicStroke(const vy::platform::Json& value, GraphicStroke* stroke, std::string* message);
bool ReadGraphicOperators(const vy::platform::Json& value, GraphicOutlineOperators* operators,
                          std::string* message);
bool ReadGraphicRepeater(const vy::platform::Json& value, GraphicRepeater* repeater, std::string* message);
// Replaces the contour's start point, closed flag and segments.
bool ReadGraphicPathContour(const vy::platform::Json& value, GraphicPathContour* contour,
                            std::string* message);
vy::platform::Json GraphicNodeJson(const GraphicNode& node);
// Starts from a default node, whatever *node holds.
bool ReadGraphicNode(const vy::platform::Json& value, GraphicNode* node, std::string* message);
// Exact tokens; false leaves *out untouched.
bool ReadGraphicNodeCondition(std::string_view token, GraphicNodeCondition* out);
bool ReadGraphicVideoFit(std::string_view token, GraphicVideoFit* out);
bool ReadGraphicPolystarType(std::string_view token, GraphicPolystarType* out);
// A known token sets *out; any other text leaves it.
void ReadGraphicFitMode(std::string_view token, GraphicFitMode* out);
void ReadGraphicFitAnchor(std::string_view token, GraphicFitAnchor* out);

vy::platform::Json GraphicDefinitionJson(const GraphicDefinition& definition);
// Validates the whole definition before it replaces *out.
bool ReadGraphicDefinitionFields(const vy::platform::Json& value, GraphicDefinition* out,
                                 std::string* message);
// As ReadGraphicDefinitionFields; on success the project is made unique and its id counter raised to the id.
bool ReadGraphicDefinition(const vy::platform::Json& value, GraphicDefinition* out, Project& project,
                           std::string* message);

// ---- Media ----

// The path to store relative to the project file's folder, lexically, at most four levels up; empty when
// none is to be stored.
std::filesystem::path RelativeMediaPath(const std::filesystem::path& mediaPath,
                                        const std::filesystem::path& projectPath);
// The item's source file by the fixed list of candidates beside the project; empty when none exists.
std::filesystem::path LocateProjectMediaImpl(const MediaItem& item, const std::filesystem::path& projectPath);
vy::platform::Json MediaJson(const MediaItem& item, const std::filesystem::path& projectPath);
// Locates the item's file beside the project's path and registers its id; missing files load offline.
bool ReadMedia(const vy::platform::Json& value, MediaItem* out, Project* project, std::string* error);

// ---- Migration and load repair ----

// Marks the nested clips whose sequence's sound already lies on an audio track of the sequence, by the
// sequences the project holds so far.
void MigrateNestedAudioOwnership(Sequence& sequence, const Project& project);
// Takes a project read from a document of that version to the current one; true when that changed it.
bool ApplyProjectMigrations(int version, Project& project, bool hadTitleTracks, bool* removedGraphicAudio);
// Makes clip rates positive, durations match their sources and fades fit; the number of clips changed.
// *trimmedClips counts those whose source was shortened to end before the next clip.
int RepairLoadedProject(Project& project, int* trimmedClips);

}  // namespace kvr::project
