#include "editor/project/PlaybackChangeSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kvr::project::PlaybackChangeRange;
using kvr::project::PlaybackChangeSet;

PlaybackChangeSet Ranges(std::vector<PlaybackChangeRange> ranges) {
    return {false, std::move(ranges)};
}

TEST(PlaybackChangeSet, MergeJoinsTouchingRangesOfOneSequence) {
    struct Case {
        const char* label;
        PlaybackChangeSet into;
        PlaybackChangeSet other;
        PlaybackChangeSet merged;
    };
    std::vector<PlaybackChangeRange> full;
    for (int i = 0; i < 64; ++i) full.push_back({1, i * 10, i * 10 + 5});
    std::vector<PlaybackChangeRange> tooMany(65, PlaybackChangeRange{1, 0, 1});
    const Case cases[] = {
        {"into an empty set", {}, Ranges({{1, 0, 10}}), Ranges({{1, 0, 10}})},
        {"touching ranges become one", Ranges({{1, 0, 10}}), Ranges({{1, 10, 20}}), Ranges({{1, 0, 20}})},
        {"a range that bridges two", Ranges({{1, 0, 10}, {1, 20, 30}}), Ranges({{1, 5, 25}}),
         Ranges({{1, 0, 30}})},
        {"other sequences stay apart", Ranges({{1, 0, 10}}), Ranges({{2, 5, 15}}),
         Ranges({{1, 0, 10}, {2, 5, 15}})},
        {"a gap keeps two ranges", Ranges({{1, 0, 10}}), Ranges({{1, 11, 20}}),
         Ranges({{1, 0, 10}, {1, 11, 20}})},
        {"anything into all stays all", {true, {}}, Ranges({{1, 0, 10}}), {true, {}}},
        {"all makes all", Ranges({{1, 0, 10}}), {true, {}}, {true, {}}},
        {"more than the limit makes all", {}, Ranges(tooMany), {true, {}}},
        {"a 65th range makes all", Ranges(full), Ranges({{2, 0, 1}}), {true, {}}},
        {"a range that joins a full set fits", Ranges(full), Ranges({{1, 5, 6}}),
         [&] {
             std::vector<PlaybackChangeRange> joined(full.begin() + 1, full.end());
             joined.push_back({1, 0, 6});
             return Ranges(joined);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlaybackChangeSet set = c.into;
        set.Merge(c.other);
        EXPECT_EQ(set, c.merged);
    }
}

}  // namespace
