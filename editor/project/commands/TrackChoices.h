#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/project/Sequence.h"

// The one rule for track targeting and active tracks, shared by sequence snapshots and project
// restores.
namespace kvr::project::command_detail {

// The three track lists and active choices of one state, in the order video, transcript, audio.
struct TrackChoiceView {
    std::array<const std::vector<Track>*, 3> lists{};
    std::array<std::uint64_t, 3> active{};
};

TrackChoiceView ChoicesOf(const Sequence::Data& data);
std::array<std::uint64_t*, 3> ActiveChoicesOf(Sequence::Data& data);

// Calls onTrack(kind, position, liveTargeted) for each restored track, and onChoice(kind, liveId) for
// each active choice, that should take the live value; stops and answers true when a call does.
template <typename OnTrack, typename OnChoice>
bool VisitLiveChoices(const TrackChoiceView& restored, const TrackChoiceView& other,
                      const TrackChoiceView& live, OnTrack&& onTrack, OnChoice&& onChoice) {
    const auto find = [](const std::vector<Track>& list, std::size_t position,
                         std::uint64_t id) -> const Track* {
        if (position < list.size() && list[position] && list[position]->id == id) return &list[position];
        for (const Track& track : list) {
            if (track && track->id == id) return &track;
        }
        return nullptr;
    };
    for (std::size_t kind = 0; kind < 3; ++kind) {
        const std::vector<Track>& tracks = *restored.lists[kind];
        for (std::size_t position = 0; position < tracks.size(); ++position) {
            const Track& track = tracks[position];
            if (!track) continue;
            const Track* before = find(*other.lists[kind], position, track->id);
            if (!before || (*before)->targeted != track->targeted) continue;
            const Track* now = find(*live.lists[kind], position, track->id);
            if (now && (*now)->targeted != track->targeted && onTrack(kind, position, (*now)->targeted))
                return true;
        }
    }
    for (std::size_t kind = 0; kind < 3; ++kind) {
        const std::uint64_t id = live.active[kind];
        if (restored.active[kind] != other.active[kind] || id == restored.active[kind]) continue;
        if ((id == 0 || find(*restored.lists[kind], 0, id)) && onChoice(kind, id)) return true;
    }
    return false;
}

// Writes into data, the restored state, what the rule takes from live.
void KeepLiveChoices(Sequence::Data& data, const TrackChoiceView& other, const TrackChoiceView& live);

}  // namespace kvr::project::command_detail
