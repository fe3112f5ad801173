#include "editor/project/Bin.h"

#include <algorithm>
#include <unordered_set>

namespace kvr::project {

namespace {

std::vector<std::uint64_t> AutomaticOrder(const Bin& bin) {
    std::vector<std::uint64_t> order;
    order.reserve(bin.childBinIds.size() + bin.sequenceIds.size() + bin.mediaIds.size());
    order.insert(order.end(), bin.childBinIds.begin(), bin.childBinIds.end());
    order.insert(order.end(), bin.sequenceIds.begin(), bin.sequenceIds.end());
    order.insert(order.end(), bin.mediaIds.begin(), bin.mediaIds.end());
    return order;
}

FreeformItemPlacement AutomaticPlacement(std::uint64_t id, std::size_t slot) {
    const auto columns = static_cast<std::size_t>(freeform::kAutomaticColumns);
    const auto x = static_cast<std::int64_t>(slot % columns) * freeform::kCellWidth;
    const auto y = static_cast<std::int64_t>(slot / columns) * freeform::kCellHeight;
    const auto bound = [](std::int64_t value) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(value, -freeform::kCoordinateBound, freeform::kCoordinateBound));
    };
    return {id, bound(x), bound(y), FreeformItemSize::Medium};
}

}  // namespace

void RebuildAutomaticIconOrder(Bin& bin) {
    bin.iconOrder = AutomaticOrder(bin);
}

void RemoveFromIconOrder(Bin& bin, std::uint64_t id) {
    std::erase(bin.iconOrder, id);
    if (!bin.manualIconOrder) RebuildAutomaticIconOrder(bin);
}

void AddToFreeform(Bin& bin, std::uint64_t id) {
    const std::size_t items = bin.childBinIds.size() + bin.sequenceIds.size() + bin.mediaIds.size();
    if (bin.freeformItems.empty() && items > 1) {
        EnsureCurrentFreeformItems(bin);
        return;
    }
    bin.freeformItems.push_back(AutomaticPlacement(id, bin.freeformItems.size()));
}

void RemoveFromFreeform(Bin& bin, std::uint64_t id) {
    const auto placed = [id](const FreeformItemPlacement& placement) { return placement.itemId == id; };
    std::erase_if(bin.freeformItems, placed);
    for (FreeformLayout& layout : bin.freeformLayouts) std::erase_if(layout.items, placed);
}

void EnsureCurrentFreeformItems(Bin& bin) {
    const std::vector<std::uint64_t> items = bin.iconOrder.empty() ? AutomaticOrder(bin) : bin.iconOrder;
    const std::unordered_set<std::uint64_t> inBin(items.begin(), items.end());
    std::erase_if(bin.freeformItems, [&inBin](const FreeformItemPlacement& placement) {
        return !inBin.contains(placement.itemId);
    });
    std::unordered_set<std::uint64_t> placed;
    for (const FreeformItemPlacement& placement : bin.freeformItems) placed.insert(placement.itemId);
    for (const std::uint64_t id : items) {
        if (placed.insert(id).second)
            bin.freeformItems.push_back(AutomaticPlacement(id, bin.freeformItems.size()));
    }
}

void FileInBin(Bin& bin, std::vector<std::uint64_t> Bin::*list, std::uint64_t id) {
    (bin.*list).push_back(id);
    if (bin.manualIconOrder) {
        bin.iconOrder.push_back(id);
    } else {
        RebuildAutomaticIconOrder(bin);
    }
    AddToFreeform(bin, id);
}

}  // namespace kvr::project
