#include "editor/project/OperationalMedia.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/MediaRelinkEntry.h"
#include "editor/project/PlaybackChangeSet.h"

namespace {

using kvr::project::MediaItem;
using kvr::project::command_detail::KeepLiveOperationalMediaFields;

struct Field {
    std::string name;
    // Gives the field one of two values distinct from the default (a flag has only one).
    std::function<void(MediaItem&, int variant)> set;
    std::function<bool(const MediaItem&, const MediaItem&)> same;
};

template <typename T>
std::function<bool(const MediaItem&, const MediaItem&)> Same(T MediaItem::*member) {
    return [member](const MediaItem& a, const MediaItem& b) { return a.*member == b.*member; };
}

std::vector<Field> OperationalFields() {
    using kvr::project::MediaOfflineReason;
    using kvr::project::MediaOptimizedState;
    return {
        {"offline", [](MediaItem& m, int) { m.offline = true; }, Same(&MediaItem::offline)},
        {"offlineReason",
         [](MediaItem& m, int v) { m.offlineReason = static_cast<MediaOfflineReason>(1 + v); },
         Same(&MediaItem::offlineReason)},
        {"optimizedPath", [](MediaItem& m, int v) { m.optimizedPath = "/proxies/" + std::to_string(v); },
         Same(&MediaItem::optimizedPath)},
        {"optimizedState",
         [](MediaItem& m, int v) { m.optimizedState = static_cast<MediaOptimizedState>(2 + v); },
         Same(&MediaItem::optimizedState)},
        {"optimizedWidth", [](MediaItem& m, int v) { m.optimizedWidth = 960 + v; },
         Same(&MediaItem::optimizedWidth)},
        {"optimizedHeight", [](MediaItem& m, int v) { m.optimizedHeight = 540 + v; },
         Same(&MediaItem::optimizedHeight)},
        {"optimizedCodec", [](MediaItem& m, int v) { m.optimizedCodec = v ? L"prores" : L"h264"; },
         Same(&MediaItem::optimizedCodec)},
        {"optimizedError", [](MediaItem& m, int v) { m.optimizedError = v ? L"disk full" : L"cancelled"; },
         Same(&MediaItem::optimizedError)},
        {"beats",
         [](MediaItem& m, int v) {
             m.beats.ticks = {1, 2 + v};
             m.beats.present = true;
         },
         Same(&MediaItem::beats)},
        {"sceneColors",
         [](MediaItem& m, int v) {
             m.sceneColors.runs = {{1, 2, 3, 40 + v}};
         },
         Same(&MediaItem::sceneColors)},
        {"trackedTargets", [](MediaItem& m, int v) { m.trackedTargets.resize(1 + v); },
         Same(&MediaItem::trackedTargets)},
    };
}

TEST(OperationalMedia, UndoKeepsLiveValuesOfFieldsTheEditDidNotTouch) {
    for (const Field& f : OperationalFields()) {
        SCOPED_TRACE(f.name);
        const MediaItem other;  // the edit left this field alone
        MediaItem restored = other;
        MediaItem live = other;
        f.set(live, 0);  // background work changed it meanwhile

        KeepLiveOperationalMediaFields(restored, other, live);
        EXPECT_TRUE(f.same(restored, live));
    }
}

TEST(OperationalMedia, AFieldTheEditChangedIsRestoredDespiteLiveChanges) {
    for (const Field& f : OperationalFields()) {
        SCOPED_TRACE(f.name);
        const MediaItem before;  // the value undo brings back
        MediaItem restored = before;
        MediaItem other;  // the value the edit set
        f.set(other, 1);
        MediaItem live = other;
        f.set(live, 0);

        KeepLiveOperationalMediaFields(restored, other, live);
        EXPECT_TRUE(f.same(restored, before));
    }
}

TEST(OperationalMedia, EachFieldIsMergedOnItsOwn) {
    const auto fields = OperationalFields();
    for (size_t changedByEdit = 0; changedByEdit < fields.size(); ++changedByEdit) {
        SCOPED_TRACE(fields[changedByEdit].name);
        const MediaItem before;
        MediaItem restored = before;
        MediaItem other;
        fields[changedByEdit].set(other, 1);
        MediaItem live = other;
        for (const Field& f : fields) f.set(live, 0);

        KeepLiveOperationalMediaFields(restored, other, live);
        for (size_t i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i].name);
            EXPECT_TRUE(fields[i].same(restored, i == changedByEdit ? before : live));
        }
    }
}

TEST(OperationalMedia, OtherFieldsAreNeverTakenFromTheLiveItem) {
    MediaItem restored;
    restored.name = L"Before";
    MediaItem other = restored;
    MediaItem live = restored;
    live.name = L"Renamed live";
    live.width = 3840;
    live.stabilizationState = kvr::project::StabilizationState::Queued;
    KeepLiveOperationalMediaFields(restored, other, live);
    EXPECT_EQ(restored.name, L"Before");
    EXPECT_EQ(restored.width, 0);
    EXPECT_EQ(restored.stabilizationState, kvr::project::StabilizationState::None);
}

TEST(OperationalMedia, RelinkEntriesAndChangeSetsAreValues) {
    kvr::project::commands::MediaRelinkEntry entry;
    entry.mediaId = 4;
    entry.item.path = "/media/new.mov";
    const auto copy = entry;
    EXPECT_EQ(copy.item.path, entry.item.path);

    const kvr::project::PlaybackChangeRange whole{7};
    EXPECT_EQ(whole.start, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(whole.end, std::numeric_limits<int64_t>::max());
    kvr::project::PlaybackChangeSet changes;
    EXPECT_FALSE(changes.all);
    changes.ranges.push_back(whole);
    EXPECT_FALSE(changes == kvr::project::PlaybackChangeSet{});
}

}  // namespace
