#include "editor/project/Bin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"

namespace kvr::project {

void PrintTo(const FreeformItemPlacement& p, std::ostream* os) {
    *os << "{" << p.itemId << ", " << p.x << ", " << p.y << ", " << static_cast<int>(p.size) << "}";
}

}  // namespace kvr::project

namespace {

using kvr::project::Bin;
using kvr::project::FreeformItemPlacement;
using kvr::project::FreeformItemSize;
using kvr::project::Project;
using kvr::project::testing::MakeMedia;
using kvr::project::testing::MakeSequence;

using Ids = std::vector<std::uint64_t>;
using Placements = std::vector<FreeformItemPlacement>;

constexpr auto kSmall = FreeformItemSize::Small;
constexpr auto kMedium = FreeformItemSize::Medium;
constexpr auto kLarge = FreeformItemSize::Large;
constexpr std::uint64_t kBin = 50;

// A document whose bin 50 holds the media ids 1..n (no media items needed) with these placements.
Project WithPlacedBin(const Placements& placements, std::size_t items = 0) {
    Project project;
    Bin bin;
    bin.id = kBin;
    bin.name = L"Shots";
    bin.parentId = 1;
    for (std::uint64_t id = 101; id < 101 + std::max(items, placements.size()); ++id)
        bin.mediaIds.push_back(id);
    kvr::project::RebuildAutomaticIconOrder(bin);
    bin.freeformItems = placements;
    project.AppendBinForProjectIO(bin);
    project.AdoptId(200);
    return project;
}

const Bin& Shots(const Project& project) {
    return *project.FindBin(kBin);
}

TEST(Bins, FilingPlacesItemsOnTheFiveColumnGrid) {
    Project project;
    const std::uint64_t parent = project.AddBin(L"Parent", 0)->id;
    std::vector<std::uint64_t> children;
    for (int i = 0; i < 6; ++i) children.push_back(project.AddBin(L"Child", parent)->id);
    const Bin& bin = *project.FindBin(parent);
    EXPECT_EQ(bin.childBinIds, children);
    EXPECT_EQ(bin.freeformItems.front(), (FreeformItemPlacement{children[0], 0, 0, kMedium}));
    EXPECT_EQ(bin.freeformItems[4], (FreeformItemPlacement{children[4], 4 * 184, 0, kMedium}));
    EXPECT_EQ(bin.freeformItems[5], (FreeformItemPlacement{children[5], 0, 136, kMedium}));
    EXPECT_EQ(project.FindBin(children[0])->parentId, parent);
    // A parent that names no bin is the root.
    EXPECT_EQ(project.AddBin(L"", 999)->parentId, 1u);
}

TEST(Bins, FilingASecondItemArrangesTheWholeBin) {
    Project project = WithPlacedBin({}, 1);
    project.AddSequence(MakeSequence(0), kBin);
    const std::uint64_t sequence = project.Sequences()[0]->id;
    EXPECT_EQ(Shots(project).iconOrder, (Ids{sequence, 101}));
    EXPECT_EQ(Shots(project).freeformItems, (Placements{{sequence, 0, 0, kMedium}, {101, 184, 0, kMedium}}));
}

TEST(Bins, IconOrderIsAutomaticUntilTheUserReorders) {
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(30, "/m/a.mov"));
    project.AppendMediaForProjectIO(MakeMedia(31, "/m/b.mov"));
    ASSERT_TRUE(project.MoveMediaToBin(30, 1));
    const std::uint64_t sequence = (*project.AddSequence(MakeSequence(0), 0))->id;
    const std::uint64_t child = project.AddBin(L"Child", 0)->id;
    EXPECT_EQ(project.Bins()[0].iconOrder, (Ids{child, sequence, 30}));

    struct Case {
        const char* label;
        Ids ids;
        std::uint64_t before;
        bool changed;
        Ids order;
    };
    // The order is A, B, C, D = child, sequence, 30, 31.
    const std::uint64_t a = child, b = sequence, c = 30, d = 31;
    const Case cases[] = {
        {"a block before another item keeps its icon order", {c, a}, d, true, {b, a, c, d}},
        {"a block to the end", {c, a}, 0, true, {b, d, a, c}},
        {"before one of the moving items", {c, a}, a, false, {a, b, c, d}},
        {"an id twice", {c, c}, d, false, {a, b, c, d}},
        {"an id not in the bin", {77}, 0, false, {a, b, c, d}},
        {"before an id not in the bin", {a}, 77, false, {a, b, c, d}},
        {"to where it already is", {d}, 0, false, {a, b, c, d}},
        {"nothing to move", {}, 0, false, {a, b, c, d}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Project copy = project;
        ASSERT_TRUE(copy.MoveMediaToBin(31, 1));
        copy.SetModified(false);
        EXPECT_EQ(copy.ReorderBinItems(1, k.ids, k.before), k.changed);
        EXPECT_EQ(copy.Bins()[0].iconOrder, k.order);
        EXPECT_EQ(copy.Bins()[0].manualIconOrder, k.changed);
        EXPECT_EQ(copy.modified(), k.changed);
    }

    ASSERT_TRUE(project.MoveMediaToBin(31, 1));
    ASSERT_TRUE(project.ReorderBinItems(1, {d}, a));
    const std::uint64_t later = (*project.AddSequence(MakeSequence(0), 0))->id;
    EXPECT_EQ(project.Bins()[0].iconOrder, (Ids{d, a, b, c, later}));
    EXPECT_FALSE(project.ReorderBinItems(999, {d}, 0));
}

TEST(Bins, MovingAnItemTakesItOutOfEveryOtherBinAndLayout) {
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(30, "/m/a.mov"));
    const std::uint64_t other = project.AddBin(L"Other", 0)->id;
    ASSERT_TRUE(project.MoveMediaToBin(30, 1));
    ASSERT_TRUE(project.SaveFreeformLayout(1, L"Saved"));
    EXPECT_FALSE(project.MoveMediaToBin(30, 1));
    EXPECT_FALSE(project.MoveMediaToBin(99, other));
    EXPECT_FALSE(project.MoveMediaToBin(30, 999));

    ASSERT_TRUE(project.MoveMediaToBin(30, other));
    const Bin& root = project.Bins()[0];
    EXPECT_TRUE(root.mediaIds.empty());
    EXPECT_EQ(root.iconOrder, (Ids{other}));
    EXPECT_EQ(root.freeformItems.size(), 1u);
    EXPECT_EQ(root.freeformLayouts.at(0).items.size(), 1u);
    EXPECT_EQ(project.FindBin(other)->mediaIds, (Ids{30}));
    EXPECT_EQ(project.FindBin(other)->freeformItems, (Placements{{30, 0, 0, kMedium}}));

    const std::uint64_t sequence = (*project.AddSequence(MakeSequence(0), 0))->id;
    EXPECT_FALSE(project.MoveSequenceToBin(sequence, 1));
    EXPECT_FALSE(project.MoveSequenceToBin(999, other));
    ASSERT_TRUE(project.MoveSequenceToBin(sequence, other));
    EXPECT_EQ(project.FindBin(other)->iconOrder, (Ids{sequence, 30}));
}

TEST(Bins, MoveBinToBinRefusesTheRootCyclesAndTheCurrentParent) {
    Project project;
    const std::uint64_t a = project.AddBin(L"A", 0)->id;
    const std::uint64_t b = project.AddBin(L"B", a)->id;
    const std::uint64_t c = project.AddBin(L"C", b)->id;
    const std::uint64_t d = project.AddBin(L"D", 0)->id;
    struct Case {
        const char* label;
        std::uint64_t moved;
        std::uint64_t target;
        bool done;
    };
    const Case cases[] = {
        {"the root", 1, d, false},
        {"into itself", a, a, false},
        {"into its own descendant", a, c, false},
        {"into its current parent", b, a, false},
        {"an unknown bin", 999, d, false},
        {"to an unknown bin", b, 999, false},
        {"into another bin", b, d, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Project copy = project;
        EXPECT_EQ(copy.MoveBinToBin(k.moved, k.target), k.done);
        EXPECT_EQ(copy.SharesDataWith(project), !k.done);
        EXPECT_EQ(copy.Bins() == project.Bins(), !k.done);
    }
    ASSERT_TRUE(project.MoveBinToBin(b, d));
    EXPECT_TRUE(project.FindBin(a)->childBinIds.empty());
    EXPECT_TRUE(project.FindBin(a)->freeformItems.empty());
    EXPECT_EQ(project.FindBin(d)->childBinIds, (Ids{b}));
    EXPECT_EQ(project.FindBin(b)->parentId, d);
    EXPECT_EQ(project.FindBin(b)->childBinIds, (Ids{c}));
}

TEST(Bins, MoveBinToBinEndsItsWalkOnADamagedParentCycle) {
    Project project;
    Bin x;
    x.id = 60;
    x.parentId = 61;
    Bin y;
    y.id = 61;
    y.parentId = 60;
    project.AppendBinForProjectIO(x);
    project.AppendBinForProjectIO(y);
    const std::uint64_t z = project.AddBin(L"Z", 0)->id;
    EXPECT_TRUE(project.MoveBinToBin(z, 60));
    EXPECT_EQ(project.FindBin(z)->parentId, 60u);
}

TEST(Bins, RenameNeedsANewNonEmptyName) {
    Project project;
    EXPECT_FALSE(project.RenameBin(1, L""));
    EXPECT_FALSE(project.RenameBin(1, L"Project"));
    EXPECT_FALSE(project.RenameBin(999, L"Other"));
    EXPECT_FALSE(project.modified());
    EXPECT_TRUE(project.RenameBin(1, L"Everything"));
    EXPECT_EQ(project.Bins()[0].name, L"Everything");
    EXPECT_TRUE(project.modified());
}

TEST(Bins, FreeformMovesClampAndGoToTheEnd) {
    struct Case {
        const char* label;
        Ids ids;
        std::int32_t dx;
        std::int32_t dy;
        bool moved;
        Placements after;
    };
    const Placements start{{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {103, 368, 0, kSmall}};
    const Case cases[] = {
        {"past the coordinate bound",
         {101, 102},
         200000,
         0,
         true,
         {{103, 368, 0, kSmall}, {101, 100000, 0, kMedium}, {102, 100000, 0, kMedium}}},
        {"up and left",
         {102},
         -200,
         -16,
         true,
         {{101, 0, 0, kMedium}, {103, 368, 0, kSmall}, {102, -16, -16, kMedium}}},
        {"by nothing", {101}, 0, 0, false, start},
        {"an id twice", {101, 101}, 5, 5, false, start},
        {"an id without a placement", {101, 999}, 5, 5, false, start},
        {"no ids", {}, 5, 5, false, start},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Project project = WithPlacedBin(start);
        EXPECT_EQ(project.MoveFreeformItems(kBin, k.ids, k.dx, k.dy), k.moved);
        EXPECT_EQ(Shots(project).freeformItems, k.after);
        EXPECT_EQ(project.modified(), k.moved);
    }
}

TEST(Bins, SizingChangesEveryListedItemOrNothing) {
    const Placements start{{101, 0, 0, kMedium}, {102, 184, 0, kLarge}};
    Project project = WithPlacedBin(start);
    EXPECT_FALSE(project.SetFreeformItemSize(kBin, {101, 999}, kSmall));
    EXPECT_FALSE(project.SetFreeformItemSize(kBin, {101, 101}, kSmall));
    EXPECT_FALSE(project.SetFreeformItemSize(kBin, {101}, kMedium));
    EXPECT_FALSE(project.SetFreeformItemSize(kBin, {}, kSmall));
    EXPECT_EQ(Shots(project).freeformItems, start);
    EXPECT_TRUE(project.SetFreeformItemSize(kBin, {101, 102}, kLarge));
    EXPECT_EQ(Shots(project).freeformItems[0].size, kLarge);
}

TEST(Bins, AligningRoundsHalvesAwayFromZero) {
    struct Case {
        std::int32_t x;
        std::int32_t aligned;
    };
    const Case cases[] = {{24, 32}, {-24, -32}, {23, 16}, {8, 16}, {7, 0}, {-8, -16}, {99999, 100000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        Project project = WithPlacedBin({{101, k.x, 16, kMedium}, {102, 5, 5, kMedium}});
        EXPECT_TRUE(project.AlignFreeformItemsToGrid(kBin, {101}));
        EXPECT_EQ(Shots(project).freeformItems[0].x, k.aligned);
        EXPECT_EQ(Shots(project).freeformItems[1].x, 5);
    }
    Project aligned = WithPlacedBin({{101, 32, 16, kMedium}, {102, 5, 5, kMedium}});
    EXPECT_FALSE(aligned.AlignFreeformItemsToGrid(kBin, {101}));
    EXPECT_FALSE(aligned.AlignFreeformItemsToGrid(kBin, {101, 999}));
    EXPECT_FALSE(aligned.AlignFreeformItemsToGrid(999, {}));
    EXPECT_TRUE(aligned.AlignFreeformItemsToGrid(kBin, {}));
    EXPECT_EQ(Shots(aligned).freeformItems[1], (FreeformItemPlacement{102, 0, 0, kMedium}));
}

TEST(Bins, ResettingLaysTheItemsOnASquareGrid) {
    const Placements scattered{{101, 500, 700, kSmall}, {102, 90, 41, kMedium}, {103, -10, 300, kMedium},
                               {104, 2000, 20, kLarge}, {105, 40, 40, kMedium}, {106, 77, 77, kMedium}};
    Project some = WithPlacedBin(scattered);
    ASSERT_TRUE(some.ResetFreeformItemsToGrid(kBin, {101, 102, 103, 104, 105}));
    // Five items: three columns from (round16(-10), round16(20)) = (-16, 16).
    EXPECT_EQ(Shots(some).freeformItems, (Placements{{101, -16, 16, kSmall},
                                                     {102, 168, 16, kMedium},
                                                     {103, 352, 16, kMedium},
                                                     {104, -16, 152, kLarge},
                                                     {105, 168, 152, kMedium},
                                                     {106, 77, 77, kMedium}}));
    EXPECT_FALSE(some.ResetFreeformItemsToGrid(kBin, {101, 102, 103, 104, 105}));

    Project all = WithPlacedBin(scattered);
    ASSERT_TRUE(all.ResetFreeformItemsToGrid(kBin, {}));
    EXPECT_EQ(Shots(all).freeformItems[0], (FreeformItemPlacement{101, 0, 0, kSmall}));
    EXPECT_EQ(Shots(all).freeformItems[3], (FreeformItemPlacement{104, 0, 136, kLarge}));
    EXPECT_EQ(Shots(all).freeformItems[5], (FreeformItemPlacement{106, 368, 136, kMedium}));
    EXPECT_FALSE(all.ResetFreeformItemsToGrid(kBin, {101, 101}));
}

TEST(Bins, LayoutsSaveRestoreAndDelete) {
    struct Step {
        const char* label;
        std::function<bool(Project&)> run;
        bool changed;
        Placements items;
        std::wstring active;
    };
    const Placements start{{101, 0, 0, kMedium}, {102, 184, 0, kMedium}};
    const Placements moved{{101, 0, 0, kMedium}, {102, 200, 16, kMedium}};
    const Step steps[] = {
        {"a blank name", [](Project& p) { return p.SaveFreeformLayout(kBin, L" \t"); }, false, start, L""},
        {"saving trims the name", [](Project& p) { return p.SaveFreeformLayout(kBin, L"  Wide  "); }, true,
         start, L"Wide"},
        {"saving again unchanged", [](Project& p) { return p.SaveFreeformLayout(kBin, L"Wide"); }, false,
         start, L"Wide"},
        {"moving keeps the active name", [](Project& p) { return p.MoveFreeformItems(kBin, {102}, 16, 16); },
         true, moved, L"Wide"},
        {"a new item arrives",
         [](Project& p) {
             p.AddSequence(MakeSequence(0), kBin);
             return true;
         },
         true,
         {{101, 0, 0, kMedium}, {102, 200, 16, kMedium}, {201, 368, 0, kMedium}},
         L"Wide"},
        {"restoring keeps the new item where it is",
         [](Project& p) { return p.RestoreFreeformLayout(kBin, L"Wide"); },
         true,
         {{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {201, 368, 0, kMedium}},
         L"Wide"},
        {"restoring again",
         [](Project& p) { return p.RestoreFreeformLayout(kBin, L"Wide"); },
         false,
         {{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {201, 368, 0, kMedium}},
         L"Wide"},
        {"restoring an unknown name",
         [](Project& p) { return p.RestoreFreeformLayout(kBin, L"Tall"); },
         false,
         {{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {201, 368, 0, kMedium}},
         L"Wide"},
        {"deleting an unknown name",
         [](Project& p) { return p.DeleteFreeformLayout(kBin, L"Tall"); },
         false,
         {{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {201, 368, 0, kMedium}},
         L"Wide"},
        {"deleting the active layout",
         [](Project& p) { return p.DeleteFreeformLayout(kBin, L"Wide"); },
         true,
         {{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {201, 368, 0, kMedium}},
         L""},
    };
    Project project = WithPlacedBin(start);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        EXPECT_EQ(step.run(project), step.changed);
        EXPECT_EQ(Shots(project).freeformItems, step.items);
        EXPECT_EQ(Shots(project).activeFreeformLayout, step.active);
    }
    EXPECT_TRUE(Shots(project).freeformLayouts.empty());
}

TEST(Bins, StalePlacementsAreDroppedAndMissingOnesAddedBeforeAFreeformEdit) {
    // 104 has left the bin; 103 has no placement yet.
    Project project =
        WithPlacedBin({{104, 10, 10, kMedium}, {101, 0, 0, kMedium}, {102, 184, 0, kMedium}}, 3);
    Bin bin = Shots(project);
    std::erase(bin.mediaIds, 104u);
    kvr::project::RebuildAutomaticIconOrder(bin);
    kvr::project::EnsureCurrentFreeformItems(bin);
    EXPECT_EQ(bin.freeformItems,
              (Placements{{101, 0, 0, kMedium}, {102, 184, 0, kMedium}, {103, 368, 0, kMedium}}));
}

}  // namespace
