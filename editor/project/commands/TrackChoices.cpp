#include "editor/project/commands/TrackChoices.h"

namespace kvr::project::command_detail {

TrackChoiceView ChoicesOf(const Sequence::Data& data) {
    return {{&data.videoTracks, &data.transcriptTracks, &data.audioTracks},
            {data.activeVideoTrack, data.activeTranscriptTrack, data.activeAudioTrack}};
}

std::array<std::uint64_t*, 3> ActiveChoicesOf(Sequence::Data& data) {
    return {&data.activeVideoTrack, &data.activeTranscriptTrack, &data.activeAudioTrack};
}

void KeepLiveChoices(Sequence::Data& data, const TrackChoiceView& other, const TrackChoiceView& live) {
    const std::array<std::vector<Track>*, 3> lists{&data.videoTracks, &data.transcriptTracks,
                                                   &data.audioTracks};
    const std::array<std::uint64_t*, 3> active = ActiveChoicesOf(data);
    VisitLiveChoices(
        ChoicesOf(data), other, live,
        [&](std::size_t kind, std::size_t position, bool targeted) {
            (*lists[kind])[position].MutableData().targeted = targeted;
            return false;
        },
        [&](std::size_t kind, std::uint64_t id) {
            *active[kind] = id;
            return false;
        });
}

}  // namespace kvr::project::command_detail
