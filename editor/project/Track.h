#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/project/Clip.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

enum class TrackKind : std::uint32_t { Video = 0, Audio = 1, Transcript = 2 };

// A clip edge on a track: the clip that ends there and the clip that starts there (0 = none).
struct TrackCut {
    std::int64_t time = 0;
    std::uint64_t outgoingClipId = 0;
    std::uint64_t incomingClipId = 0;

    bool operator==(const TrackCut&) const = default;
};

// A half-open range of positions in a list of the track.
struct TrackRange {
    std::size_t first = 0;
    std::size_t last = 0;

    bool operator==(const TrackRange&) const = default;
};

// A copy-on-write handle: copying a track costs one reference count, and the data is copied the
// first time a copy is changed, level by level: the data block, then the clip list, the index or
// the transition list, then the one clip that changes.
class Track {
public:
    using ClipList = std::vector<std::shared_ptr<Clip>>;
    using ClipIndex = std::unordered_map<std::uint64_t, std::size_t>;
    using TransitionList = std::vector<Transition>;

    struct Data {
        std::uint64_t id = 0;
        TrackKind kind = TrackKind::Video;
        std::wstring name;
        bool enabled = true;
        bool locked = false;  // edits of its clips are refused
        bool syncLocked = true;
        bool muted = false;
        bool soloed = false;
        bool targeted = true;
        bool showSceneColors = false;
        double height = 0;
        // Sorted by timelineStart, no two overlapping. Never null.
        std::shared_ptr<ClipList> clips = std::make_shared<ClipList>();
        // Clip id to position in clips. Never null.
        std::shared_ptr<ClipIndex> clipIndex = MakeEmptyIndex();
        // Sorted by Transition::Start. Never null.
        std::shared_ptr<TransitionList> transitions = std::make_shared<TransitionList>();
    };

    // An empty handle, skipped wherever tracks are walked.
    Track() = default;
    Track(std::uint64_t id, TrackKind kind, std::wstring name);

    explicit operator bool() const { return data_ != nullptr; }
    const Data& data() const { return *data_; }
    const Data* operator->() const { return data_.get(); }
    const ClipList& Clips() const { return *data_->clips; }
    const TransitionList& Transitions() const { return *data_->transitions; }

    // Gives this handle a private copy of the data block; clips, index and transitions stay shared.
    void EnsureUnique();
    void EnsureUniqueClips();
    void EnsureUniqueClipIndex();
    void EnsureUniqueTransitions();
    Data& MutableData();
    void SetName(std::wstring name);
    // The position must be in range; the clip is copied first when another list shares it.
    Clip& MutableClipAt(std::size_t position);
    void RebuildClipIndex();
    bool SharesDataWith(const Track& other) const { return data_ == other.data_; }

    std::size_t LowerBound(std::int64_t time) const;
    const Clip* FindClip(std::uint64_t id) const;
    Clip* FindClip(std::uint64_t id);
    // -1 when the id is not indexed.
    std::ptrdiff_t IndexOf(std::uint64_t id) const;
    std::ptrdiff_t IndexAt(std::int64_t time) const;
    const Clip* ClipAt(std::int64_t time) const;
    Clip* ClipAt(std::int64_t time);
    TrackRange ClipRange(std::int64_t start, std::int64_t end) const;
    bool IsRangeFree(std::int64_t start, std::int64_t length, std::uint64_t ignoreId) const;
    std::optional<std::pair<std::int64_t, std::int64_t>> BoundedGapAt(std::int64_t time) const;
    std::optional<std::int64_t> AdjacentEdge(std::int64_t time, bool forward) const;
    std::vector<std::uint64_t> ClipsFrom(std::int64_t time, bool forward) const;
    void CollectEdges(std::vector<std::int64_t>& edges) const;
    std::optional<TrackCut> CutAt(std::int64_t time, std::int64_t tolerance) const;
    const Transition* FindTransition(std::uint64_t id) const;
    Transition* FindTransition(std::uint64_t id);
    TrackRange TransitionRange(std::int64_t start, std::int64_t end) const;
    const Transition* TransitionAt(std::int64_t time) const;
    bool CanAddTransition(std::int64_t cut, TransitionType type, std::int64_t duration,
                          TransitionAlignment alignment) const;
    bool CheckInvariants(const vy::Rational& frameRate) const;

    bool Insert(const Clip& clip);
    bool InsertBatch(std::vector<Clip> clips);
    void Overwrite(const Clip& clip, std::uint64_t newId, const vy::Rational& frameRate);
    void SortClips();
    void InsertAndRipple(const Clip& clip, std::uint64_t newId, const vy::Rational& frameRate);
    void InsertGap(std::int64_t time, std::int64_t length, std::uint64_t newId,
                   const vy::Rational& frameRate);
    // The tail piece's id (newId), or 0 when no clip covers the time strictly inside.
    std::uint64_t SplitAt(std::int64_t time, std::uint64_t newId, const vy::Rational& frameRate);
    void ShiftClips(std::int64_t time, std::int64_t delta, std::uint64_t skipId, bool inclusive);
    bool Remove(std::uint64_t id);
    std::size_t RemoveSourceClips(std::uint64_t mediaId);
    bool RemoveAndRipple(std::uint64_t id);
    bool MoveTo(std::uint64_t id, std::int64_t newStart);
    bool TrimHead(std::uint64_t id, std::int64_t newStart, const vy::Rational& frameRate);
    bool TrimTail(std::uint64_t id, std::int64_t newEnd, const vy::Rational& frameRate);
    bool AddTransition(std::int64_t cut, TransitionType type, std::int64_t duration,
                       TransitionAlignment alignment, std::uint64_t id);
    bool AddSmartTransition(std::int64_t cut, std::string_view packageId, std::int64_t duration,
                            TransitionAlignment alignment, std::uint64_t id);
    bool RemoveTransition(std::uint64_t id);
    // Re-binds transitions to the clips they name after an edit and drops the broken ones.
    void ReanchorTransitions();
    // For the project reader: appends in file order without any test.
    void AppendClipForProjectIO(const Clip& clip);

private:
    static std::shared_ptr<ClipIndex> MakeEmptyIndex();
    void SortTransitions();

    std::shared_ptr<Data> data_;
};

}  // namespace kvr::project
