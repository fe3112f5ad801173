#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::project {

enum class FreeformItemSize : std::uint32_t { Small = 0, Medium = 1, Large = 2 };

// Where one item of a bin sits on the bin's freeform canvas.
struct FreeformItemPlacement {
    std::uint64_t itemId = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    FreeformItemSize size = FreeformItemSize::Medium;

    bool operator==(const FreeformItemPlacement&) const = default;
};

// A saved arrangement of a bin's freeform canvas.
struct FreeformLayout {
    std::wstring name;
    std::vector<FreeformItemPlacement> items;

    bool operator==(const FreeformLayout&) const = default;
};

// A folder of the project browser. Its items are media items, sequences and child bins, all named
// by id from the document's one id space.
struct Bin {
    std::uint64_t id = 0;
    std::wstring name;
    std::uint64_t parentId = 0;  // 0 for the root bin
    std::vector<std::uint64_t> mediaIds;
    std::vector<std::uint64_t> sequenceIds;
    std::vector<std::uint64_t> childBinIds;
    std::vector<std::uint64_t> iconOrder;
    bool manualIconOrder = false;  // set by the user; no longer rebuilt
    std::vector<FreeformItemPlacement> freeformItems;
    std::vector<FreeformLayout> freeformLayouts;
    std::wstring activeFreeformLayout;  // the layout last saved or restored

    bool operator==(const Bin&) const = default;
};

namespace freeform {

inline constexpr std::int32_t kCellWidth = 184;
inline constexpr std::int32_t kCellHeight = 136;
inline constexpr std::int32_t kAutomaticColumns = 5;
inline constexpr std::int32_t kAlignmentStep = 16;
inline constexpr std::int32_t kCoordinateBound = 100'000;

}  // namespace freeform

// Child bins, then sequences, then media, each in filing order.
void RebuildAutomaticIconOrder(Bin& bin);
void RemoveFromIconOrder(Bin& bin, std::uint64_t id);
// Places an item that was just filed in the bin.
void AddToFreeform(Bin& bin, std::uint64_t id);
// From the current arrangement and from every saved layout.
void RemoveFromFreeform(Bin& bin, std::uint64_t id);
// Drops placements of items that left the bin and places the items that have none, after the others.
void EnsureCurrentFreeformItems(Bin& bin);
// Appends the id to one of the bin's item lists, keeps the icon order and places the item.
void FileInBin(Bin& bin, std::vector<std::uint64_t> Bin::*list, std::uint64_t id);

}  // namespace kvr::project
