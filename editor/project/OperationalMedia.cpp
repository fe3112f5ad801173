#include "editor/project/OperationalMedia.h"

namespace kvr::project::command_detail {

namespace {

template <typename Field>
bool TakesLive(Field MediaItem::*field, const MediaItem& restored, const MediaItem& other,
               const MediaItem& live) {
    return restored.*field == other.*field && !(live.*field == restored.*field);
}

}  // namespace

void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& other, const MediaItem& live) {
    ForEachOperationalMediaField([&](auto field) {
        if (TakesLive(field, restored, other, live)) restored.*field = live.*field;
        return false;
    });
}

bool OperationalMediaNeedsLiveMerge(const MediaItem& restored, const MediaItem& other,
                                    const MediaItem& live) {
    return ForEachOperationalMediaField([&](auto field) { return TakesLive(field, restored, other, live); });
}

}  // namespace kvr::project::command_detail
