#include <algorithm>
#include <array>
#include <unordered_set>

#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::array<const char*, 4> kSequenceKinds = {"timeline", "easy", "image_sequence",
                                                       "transcript_cut"};
constexpr std::array<const char*, 3> kTrackKinds = {"video", "audio", "transcript"};
constexpr const char* kInvalidTrack = "A track has an invalid id or kind.";
const TranscriptRules kDefaultRules{};

std::int32_t ReadDivisor(const Json& value) {
    const auto divisor = static_cast<std::int32_t>(value.AsInt(0));
    return divisor == 1 || divisor == 2 || divisor == 4 || divisor == 8 || divisor == 16 ? divisor : 0;
}

Json TrackJson(const Track& track) {
    Json clips{Json::Array{}};
    for (const auto& clip : track.Clips()) clips.Push(ClipJson(*clip));
    Json transitions{Json::Array{}};
    for (const Transition& transition : track.Transitions()) transitions.Push(TransitionJson(transition));
    const Track::Data& data = track.data();
    Json object = Json::MakeObject();
    object.Set("id", data.id)
        .Set("kind", detail::TokenAt(kTrackKinds, data.kind, kTrackKinds[0]))
        .Set("name", vy::ToUtf8(data.name))
        .Set("enabled", data.enabled)
        .Set("locked", data.locked)
        .Set("syncLocked", data.syncLocked)
        .Set("muted", data.muted)
        .Set("soloed", data.soloed)
        .Set("targeted", data.targeted)
        .Set("height", data.height)
        .Set("clips", std::move(clips))
        .Set("transitions", std::move(transitions));
    if (data.kind == TrackKind::Video && data.showSceneColors) object.Set("showSceneColors", true);
    return object;
}

Json TrackListJson(const std::vector<Track>& tracks) {
    Json list{Json::Array{}};
    for (const Track& track : tracks) {
        if (track) list.Push(TrackJson(track));
    }
    return list;
}

Json MarkerJson(const Marker& marker) {
    Json object = Json::MakeObject();
    object.Set("id", marker.id)
        .Set("time", marker.time)
        .Set("duration", marker.duration)
        .Set("name", vy::ToUtf8(marker.name))
        .Set("comment", vy::ToUtf8(marker.comment))
        .Set("color", static_cast<std::int64_t>(marker.color));
    if (marker.kind == MarkerKind::Beat) object.Set("kind", "beat");
    return object;
}

Json GroupJson(const TranscriptGroup& group) {
    Json object = Json::MakeObject();
    object.Set("id", group.id)
        .Set("name", vy::ToUtf8(group.name))
        .Set("start", group.start)
        .Set("end", group.end);
    if (group.color != 0) object.Set("color", static_cast<std::int64_t>(group.color));
    if (group.collapsed) object.Set("collapsed", true);
    return object;
}

Json RulesJson(const TranscriptRules& rules) {
    Json object = Json::MakeObject();
    if (rules.charsPerLine != kDefaultRules.charsPerLine)
        object.Set("charsPerLine", static_cast<std::int64_t>(rules.charsPerLine));
    if (rules.maxLines != kDefaultRules.maxLines)
        object.Set("maxLines", static_cast<std::int64_t>(rules.maxLines));
    if (rules.minDuration != kDefaultRules.minDuration) object.Set("minDuration", rules.minDuration);
    if (rules.maxDuration != kDefaultRules.maxDuration) object.Set("maxDuration", rules.maxDuration);
    if (rules.minGap != kDefaultRules.minGap) object.Set("minGap", rules.minGap);
    if (rules.charsPerSecond != kDefaultRules.charsPerSecond)
        object.Set("charsPerSecond", rules.charsPerSecond);
    return object;
}

TranscriptRules ReadRules(const Json& value) {
    TranscriptRules rules;
    rules.charsPerLine =
        std::max<std::int32_t>(static_cast<std::int32_t>(value["charsPerLine"].AsInt(rules.charsPerLine)), 1);
    rules.maxLines =
        std::max<std::int32_t>(static_cast<std::int32_t>(value["maxLines"].AsInt(rules.maxLines)), 1);
    rules.minDuration = std::max<std::int64_t>(value["minDuration"].AsInt(rules.minDuration), 1);
    rules.maxDuration =
        std::max<std::int64_t>(value["maxDuration"].AsInt(rules.maxDuration), rules.minDuration);
    rules.minGap = std::max<std::int64_t>(value["minGap"].AsInt(rules.minGap), 0);
    const double speed = value["charsPerSecond"].AsDouble(rules.charsPerSecond);
    rules.charsPerSecond = speed > 0 ? speed : kDefaultRules.charsPerSecond;
    return rules;
}

// One list of tracks; `token` is the kind every track of the list must state.
bool ReadTrackList(const Json& list, const char* token, TrackKind kind, Project& project,
                   std::vector<Track>* tracks, std::string* error) {
    if (!list.IsArray()) return detail::Refuse(error, "Sequence tracks must be arrays.");
    for (const Json& element : list.AsArray()) {
        if (!element.IsObject()) return detail::Refuse(error, "Expected a track object.");
        std::uint64_t id = 0;
        if (!ReadDocumentId(element["id"], "track", &id, error)) return false;
        if (id == 0 || element["kind"].AsString("") != token) return detail::Refuse(error, kInvalidTrack);
        Track track(id, kind, element["name"].AsWide(L""));
        Track::Data& data = track.MutableData();
        data.enabled = element["enabled"].AsBool(true);
        data.locked = element["locked"].AsBool(false);
        data.syncLocked = element["syncLocked"].AsBool(true);
        data.muted = element["muted"].AsBool(false);
        data.soloed = element["soloed"].AsBool(false);
        data.targeted = element["targeted"].AsBool(false);
        data.showSceneColors = element["showSceneColors"].AsBool(false);
        data.height = static_cast<float>(element["height"].AsDouble(0));
        const Json& clips = element["clips"];
        if (!clips.IsArray()) return detail::Refuse(error, "Track clips must be an array.");
        for (const Json& value : clips.AsArray()) {
            Clip clip;
            if (!ReadClip(value, &clip, &project, error)) return false;
            track.AppendClipForProjectIO(clip);
        }
        track.SortClips();
        const Json& transitions = element["transitions"];
        if (!transitions.IsNull() && !transitions.IsArray())
            return detail::Refuse(error, "Track transitions must be an array.");
        if (transitions.Size() > 0) {
            track.EnsureUniqueTransitions();
            for (const Json& value : transitions.AsArray()) {
                Transition transition;
                if (!ReadTransition(value, project, &transition, error)) return false;
                track.MutableData().transitions->push_back(std::move(transition));
            }
        }
        project.AdoptId(id);
        tracks->push_back(std::move(track));
    }
    return true;
}

// Older documents kept title tracks apart; they join the video tracks, empty ones dropped and positional
// names renumbered among the video tracks.
void MergeTitleTracks(std::vector<Track> titleTracks, std::vector<Track>& videoTracks) {
    for (Track& track : titleTracks) {
        if (track.Clips().empty() && track.Transitions().empty()) continue;
        if (IsPositionalTitleName(track->name)) track.SetName(L"V" + std::to_wstring(videoTracks.size() + 1));
        videoTracks.push_back(std::move(track));
    }
}

// Non-zero ids are registered first; then each element without one takes the counter's next value.
template <typename T>
void AssignListIds(std::vector<T>& elements, Project& project) {
    for (const T& element : elements) {
        if (element.id != 0) project.AdoptId(element.id);
    }
    for (T& element : elements) {
        if (element.id == 0) element.id = project.TakeId();
    }
}

bool ReadMarkers(const Json& value, Project& project, std::vector<Marker>* markers, std::string* error) {
    if (value.IsNull()) return true;
    if (!value.IsArray()) return detail::Refuse(error, "Sequence markers must be an array.");
    std::vector<Marker> read;
    read.reserve(value.Size());
    for (const Json& element : value.AsArray()) {
        Marker marker;
        if (!ReadMarker(element, &marker, error)) return false;
        read.push_back(std::move(marker));
    }
    AssignListIds(read, project);
    *markers = std::move(read);
    return true;
}

bool ReadGroups(const Json& value, Project& project, std::vector<TranscriptGroup>* groups,
                std::string* error) {
    if (value.IsNull()) return true;
    if (!value.IsArray()) return detail::Refuse(error, "Sequence transcript groups must be an array.");
    std::vector<TranscriptGroup> read;
    for (const Json& element : value.AsArray()) {
        if (!element.IsObject()) return detail::Refuse(error, "A transcript group must be an object.");
        TranscriptGroup group;
        group.id = static_cast<std::uint64_t>(element["id"].AsInt(0));
        group.name = element["name"].AsWide(L"");
        group.start = element["start"].AsInt(0);
        group.end = element["end"].AsInt(0);
        group.color = static_cast<std::int32_t>(element["color"].AsInt(0));
        group.collapsed = element["collapsed"].AsBool(false);
        if (group.start >= 0 && group.start < group.end) read.push_back(std::move(group));
    }
    AssignListIds(read, project);
    *groups = std::move(read);
    return true;
}

bool ReadSelection(const Json& value, Sequence& sequence, std::string* error) {
    if (value.IsNull()) return true;
    if (!value.IsArray()) return detail::Refuse(error, "Sequence selection must be an array.");
    std::vector<std::uint64_t> selection;
    std::unordered_set<std::uint64_t> seen;
    for (const Json& element : value.AsArray()) {
        const auto id = static_cast<std::uint64_t>(element.AsInt(0));
        if (id != 0 && sequence.FindClip(id) && seen.insert(id).second) selection.push_back(id);
    }
    sequence.SetSelection(std::move(selection));
    return true;
}

}  // namespace

bool IsPositionalTitleName(const std::wstring& name) {
    return name.size() >= 2 && name[0] == L'T' &&
           std::all_of(name.begin() + 1, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool ReadMarker(const Json& value, Marker* marker, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a marker object.");
    Marker read;
    if (!value["id"].IsNull() && !ReadDocumentId(value["id"], "marker", &read.id, error)) return false;
    read.time = value["time"].AsInt(0);
    read.duration = value["duration"].AsInt(0);
    if (read.time < 0 || read.duration < 0)
        return detail::Refuse(error, "A marker contains an invalid time range.");
    read.name = value["name"].AsWide(L"");
    read.comment = value["comment"].AsWide(L"");
    read.color = static_cast<std::int32_t>(value["color"].AsInt(0));
    read.kind = value["kind"].AsString("") == "beat" ? MarkerKind::Beat : MarkerKind::Editorial;
    if (marker) *marker = std::move(read);
    return true;
}

Json SequenceJson(const Sequence& sequence) {
    const Sequence::Data& data = sequence.data();
    Json markers{Json::Array{}};
    for (const Marker& marker : *data.markers) markers.Push(MarkerJson(marker));
    Json selection{Json::Array{}};
    for (std::uint64_t id : data.selection) selection.Push(id);
    Json active = Json::MakeObject();
    active.Set("video", data.activeVideoTrack).Set("audio", data.activeAudioTrack);
    if (data.activeTranscriptTrack != 0) active.Set("transcript", data.activeTranscriptTrack);

    Json object = Json::MakeObject();
    object.Set("id", data.id)
        .Set("name", vy::ToUtf8(data.name))
        .Set("kind", detail::TokenAt(kSequenceKinds, data.kind, kSequenceKinds[0]))
        .Set("frameRate", RationalJson(data.frameRate))
        .Set("pixelAspect", RationalJson(data.pixelAspect))
        .Set("width", static_cast<std::int64_t>(data.width))
        .Set("height", static_cast<std::int64_t>(data.height))
        .Set("sampleRate", static_cast<std::int64_t>(data.sampleRate))
        .Set("blendSpace", BlendSpaceToken(data.blendSpace))
        .Set("channelCount", static_cast<std::int64_t>(data.channelCount))
        .Set("playhead", data.playhead)
        .Set("inPoint", data.inPoint)
        .Set("outPoint", data.outPoint)
        .Set("workAreaIn", data.workAreaIn)
        .Set("workAreaOut", data.workAreaOut)
        .Set("videoTracks", TrackListJson(data.videoTracks))
        .Set("audioTracks", TrackListJson(data.audioTracks))
        .Set("activeTracks", std::move(active))
        .Set("markers", std::move(markers))
        .Set("selection", std::move(selection));
    if (data.previewDivisor > 0) object.Set("previewDivisor", static_cast<std::int64_t>(data.previewDivisor));
    if (data.pausedDivisor > 0) object.Set("pausedDivisor", static_cast<std::int64_t>(data.pausedDivisor));
    if (!data.transcriptTracks.empty()) object.Set("transcriptTracks", TrackListJson(data.transcriptTracks));
    if (!data.transcriptLocale.empty()) object.Set("transcriptLocale", vy::ToUtf8(data.transcriptLocale));
    if (data.captionsEnabled || data.captionSourceTrack != 0 || data.captionStyle != 0) {
        Json captions = Json::MakeObject();
        captions.Set("enabled", data.captionsEnabled);
        if (data.captionSourceTrack != 0) captions.Set("sourceTrack", data.captionSourceTrack);
        if (data.captionStyle != 0) captions.Set("style", data.captionStyle);
        object.Set("captions", std::move(captions));
    }
    if (data.readingRules) object.Set("readingRules", RulesJson(*data.readingRules));
    if (!data.transcriptGroups->empty()) {
        Json groups{Json::Array{}};
        for (const TranscriptGroup& group : *data.transcriptGroups) groups.Push(GroupJson(group));
        object.Set("transcriptGroups", std::move(groups));
    }
    return object;
}

bool ReadSequence(const Json& value, Sequence* sequence, Project* project, std::string* error,
                  bool* hadTitleTracks) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a sequence object.");
    if (!project) return detail::Refuse(error, "Expected a project to read the sequence into.");
    Sequence::Data data;
    if (!ReadDocumentId(value["id"], "sequence", &data.id, error)) return false;
    if (data.id == 0) return detail::Refuse(error, "A sequence has an invalid id.");
    data.name = value["name"].AsWide(L"Sequence");
    const std::string kind = value["kind"].AsString("");
    if (!kind.empty() && !detail::ReadToken(kSequenceKinds, kind, &data.kind))
        return detail::Refuse(error, "A sequence has an unsupported kind.");
    if (!ReadRational(value["frameRate"], &data.frameRate, nullptr) || data.frameRate.num == 0 ||
        !ReadRational(value["pixelAspect"], &data.pixelAspect, nullptr) || data.pixelAspect.num == 0) {
        return detail::Refuse(error, "A sequence has invalid rate data.");
    }
    data.width = std::max<std::int32_t>(static_cast<std::int32_t>(value["width"].AsInt(1920)), 1);
    data.height = std::max<std::int32_t>(static_cast<std::int32_t>(value["height"].AsInt(1080)), 1);
    data.sampleRate =
        std::max<std::int32_t>(static_cast<std::int32_t>(value["sampleRate"].AsInt(48000)), 8000);
    data.blendSpace =
        value["blendSpace"].AsString("linear") == "gamma" ? BlendSpace::Gamma : BlendSpace::Linear;
    data.channelCount =
        std::clamp<std::int32_t>(static_cast<std::int32_t>(value["channelCount"].AsInt(2)), 1, 8);
    data.previewDivisor = ReadDivisor(value["previewDivisor"]);
    data.pausedDivisor = ReadDivisor(value["pausedDivisor"]);
    const std::int64_t playhead = value["playhead"].AsInt(0);
    data.inPoint = value["inPoint"].AsInt(kUnsetTime);
    data.outPoint = value["outPoint"].AsInt(kUnsetTime);
    data.workAreaIn = std::max<std::int64_t>(value["workAreaIn"].AsInt(0), 0);
    data.workAreaOut = std::max<std::int64_t>(value["workAreaOut"].AsInt(0), data.workAreaIn);

    if (!ReadTrackList(value["videoTracks"], "video", TrackKind::Video, *project, &data.videoTracks, error) ||
        !ReadTrackList(value["audioTracks"], "audio", TrackKind::Audio, *project, &data.audioTracks, error)) {
        return false;
    }
    const Json& titleTracks = value["titleTracks"];
    if (!titleTracks.IsNull()) {
        std::vector<Track> titles;
        if (!ReadTrackList(titleTracks, "title", TrackKind::Video, *project, &titles, error)) return false;
        MergeTitleTracks(std::move(titles), data.videoTracks);
        if (hadTitleTracks) *hadTitleTracks = true;
    }
    const Json& transcriptTracks = value["transcriptTracks"];
    if (!transcriptTracks.IsNull() && !ReadTrackList(transcriptTracks, "transcript", TrackKind::Transcript,
                                                     *project, &data.transcriptTracks, error)) {
        return false;
    }

    if (!value["transcriptLocale"].IsNull()) data.transcriptLocale = value["transcriptLocale"].AsWide(L"");
    const Json& captions = value["captions"];
    if (!captions.IsNull()) {
        if (!captions.IsObject()) return detail::Refuse(error, "Sequence captions must be an object.");
        data.captionsEnabled = captions["enabled"].AsBool(false);
        const auto source = static_cast<std::uint64_t>(captions["sourceTrack"].AsInt(0));
        const bool transcriptTrack =
            std::any_of(data.transcriptTracks.begin(), data.transcriptTracks.end(),
                        [source](const Track& track) { return track->id == source; });
        data.captionSourceTrack = source != 0 && transcriptTrack ? source : 0;
        const auto style = static_cast<std::uint64_t>(captions["style"].AsInt(0));
        data.captionStyle = style != 0 && project->FindCaptionStyle(style) ? style : 0;
    }
    const Json& rules = value["readingRules"];
    if (!rules.IsNull()) {
        if (!rules.IsObject()) return detail::Refuse(error, "Sequence reading rules must be an object.");
        data.readingRules = ReadRules(rules);
    }
    const Json& active = value["activeTracks"];
    if (!active.IsNull()) {
        if (!active.IsObject()) return detail::Refuse(error, "Sequence active tracks must be an object.");
        data.activeVideoTrack = static_cast<std::uint64_t>(active["video"].AsInt(0));
        data.activeTranscriptTrack = static_cast<std::uint64_t>(active["transcript"].AsInt(0));
        data.activeAudioTrack = static_cast<std::uint64_t>(active["audio"].AsInt(0));
    }
    if (!ReadMarkers(value["markers"], *project, data.markers.get(), error) ||
        !ReadGroups(value["transcriptGroups"], *project, data.transcriptGroups.get(), error)) {
        return false;
    }

    Sequence read(std::move(data));
    read.SetPlayhead(playhead);
    read.NormalizeActiveTracks();
    if (!ReadSelection(value["selection"], read, error)) return false;
    project->AdoptId(read->id);
    MigrateNestedAudioOwnership(read, *project);
    if (sequence) *sequence = std::move(read);
    return true;
}

}  // namespace kvr::project
