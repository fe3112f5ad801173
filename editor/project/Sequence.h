#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/project/Track.h"
#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

// The minimum tick value marks an unset time.
inline constexpr std::int64_t kUnsetTime = std::numeric_limits<std::int64_t>::min();

enum class MarkerKind : std::uint32_t { Editorial = 0, Beat = 1 };

struct Marker {
    std::uint64_t id = 0;
    std::int64_t time = 0;
    std::int64_t duration = 0;  // 0 for a point marker
    std::wstring name;
    std::wstring comment;
    std::int32_t color = 0;
    MarkerKind kind = MarkerKind::Editorial;
};

// A line group of a transcript-cut sequence.
struct TranscriptGroup {
    std::uint64_t id = 0;
    std::wstring name;
    std::int32_t color = 0;  // 0 = none
    bool collapsed = false;
    std::int64_t start = 0;  // sequence ticks
    std::int64_t end = 0;
};

enum class BlendSpace : std::uint8_t { Linear = 0, Gamma = 1 };

// "gamma" for gamma, "linear" for every other value.
const char* BlendSpaceToken(BlendSpace space);
// "linear" and "gamma" only; anything else, or null text, answers false and leaves *out alone.
bool ParseBlendSpace(const char* text, BlendSpace& out);
enum class SequenceKind : std::uint32_t { Timeline = 0, Easy = 1, ImageSequence = 2, TranscriptCut = 3 };

// The format of a sequence, applied as one unit.
struct SequenceSettings {
    std::wstring name;
    vy::Rational frameRate{25, 1};
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    vy::Rational pixelAspect{1, 1};
    std::int32_t sampleRate = 48000;
    std::int32_t channelCount = 2;
    BlendSpace blendSpace = BlendSpace::Linear;
    std::int32_t previewDivisor = 0;
    std::int32_t pausedDivisor = 0;

    // Rates and pixel aspects compare as ratios, so 30/1 equals 60/2.
    bool operator==(const SequenceSettings& other) const;
};

// A copy-on-write handle over a timeline's data. Copies share the data until one of them changes;
// the tracks, markers and transcript groups stay shared even then until they change themselves.
class Sequence {
public:
    struct Data {
        std::uint64_t id = 0;
        std::wstring name;
        vy::Rational frameRate{25, 1};
        std::int32_t width = 1920;
        std::int32_t height = 1080;
        vy::Rational pixelAspect{1, 1};
        std::int32_t sampleRate = 48000;
        std::int32_t channelCount = 2;
        BlendSpace blendSpace = BlendSpace::Linear;
        std::int32_t previewDivisor = 0;  // below 1 = not set
        std::int32_t pausedDivisor = 0;   // below 1 = not set
        SequenceKind kind = SequenceKind::Timeline;
        std::vector<Track> videoTracks;
        std::vector<Track> transcriptTracks;
        std::vector<Track> audioTracks;
        std::uint64_t activeVideoTrack = 0;  // 0 = none
        std::uint64_t activeTranscriptTrack = 0;
        std::uint64_t activeAudioTrack = 0;
        std::wstring transcriptLocale;
        bool captionsEnabled = false;
        std::uint64_t captionSourceTrack = 0;
        std::uint64_t captionStyle = 0;
        std::optional<TranscriptRules> readingRules;  // none = the default rules
        // Never null.
        std::shared_ptr<std::vector<Marker>> markers = std::make_shared<std::vector<Marker>>();
        std::shared_ptr<std::vector<TranscriptGroup>> transcriptGroups =
            std::make_shared<std::vector<TranscriptGroup>>();
        std::int64_t playhead = 0;
        std::int64_t inPoint = kUnsetTime;
        std::int64_t outPoint = kUnsetTime;
        std::int64_t workAreaIn = 0;
        std::int64_t workAreaOut = 0;
        std::vector<std::uint64_t> selection;  // selected clip ids
    };

    Sequence() : data_(std::make_shared<Data>()) {}
    explicit Sequence(Data data) : data_(std::make_shared<Data>(std::move(data))) {}

    const Data& data() const { return *data_; }
    const Data* operator->() const { return data_.get(); }
    // Makes the data private to this handle first.
    Data& MutableData();
    void EnsureUnique();
    bool SharesDataWith(const Sequence& other) const { return data_ == other.data_; }

    void EnsureUniqueMarkers();
    void EnsureUniqueTranscriptGroups();

    // Video, then transcript, then audio tracks, each list in its order; empty handles are left out.
    // Every walk over the tracks uses this order, and the first match wins.
    std::vector<const Track*> AllTracks() const;
    std::vector<Track*> AllTracks();
    // Audio and transcript name their lists; any other kind names the video tracks.
    const std::vector<Track>& TracksOfKind(TrackKind kind) const;
    std::vector<Track>& TracksOfKind(TrackKind kind);
    // The position in its kind's list of the track with that id; -1 when absent.
    std::ptrdiff_t IndexInKind(const Track& track) const;
    std::ptrdiff_t IndexInKind(std::uint64_t trackId) const;
    const Track* FindTrack(std::uint64_t trackId) const;
    Track* FindTrack(std::uint64_t trackId);
    const Track* FindTrackOfClip(std::uint64_t clipId) const;
    Track* FindTrackOfClip(std::uint64_t clipId);
    const Clip* FindClip(std::uint64_t clipId) const;
    Clip* FindClip(std::uint64_t clipId);
    // The clip's id, then the clips that share its link or group; empty when the clip is absent.
    std::vector<std::uint64_t> LinkedClips(std::uint64_t clipId) const;
    // Append a track with default flags; the caller allocates the id.
    Track& AddVideoTrack(std::uint64_t id, std::wstring name);
    Track& AddAudioTrack(std::uint64_t id, std::wstring name);
    Track& AddTranscriptTrack(std::uint64_t id, std::wstring name);

    // The latest clip end over the video and audio tracks.
    std::int64_t Duration() const;
    // The latest clip end over every track, transcript tracks included.
    std::int64_t ViewExtent() const;
    // The video tracks, lowest first.
    std::vector<const Track*> CompositeOrder() const;
    // Sorted, without duplicates, always holding 0.
    std::vector<std::int64_t> EditPoints(bool targetedOnly) const;
    std::optional<std::int64_t> AdjacentEdit(std::int64_t time, bool forward, bool targetedOnly) const;
    // Ties favour clip edges, then the playhead, then the sequence start, then markers.
    std::int64_t Snap(std::int64_t time, std::int64_t tolerance, std::uint64_t ignoreClipId) const;
    bool CheckInvariants() const;

    SequenceSettings Settings() const;
    // The active track of the kind when it exists, is of that kind and is not locked.
    const Track* ActiveTrack(TrackKind kind) const;

    // Copies the format; the kind, tracks, markers, playhead and marks stay as they are.
    void ApplySettings(const SequenceSettings& settings);
    // Snaps down to the start of the frame, never before 0; 0 without a usable frame rate.
    void SetPlayhead(std::int64_t ticks);
    // Repairs each list's active track: a named unlocked track stays, else the first targeted
    // unlocked one, else the first unlocked one, else none.
    void NormalizeActiveTracks();
    void SetTranscriptLocale(std::wstring locale);
    // A list equal to the current selection leaves the data shared.
    void SetSelection(std::vector<std::uint64_t> ids);

private:
    std::shared_ptr<Data> data_;
};

// Clears link and group ids that only one clip of the sequence still carries.
void DropBondsWithOneMember(Sequence& sequence);

}  // namespace kvr::project
