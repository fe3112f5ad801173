#include <algorithm>
#include <cwctype>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "editor/project/Project.h"

namespace kvr::project {

namespace {

using IdSet = std::unordered_set<std::uint64_t>;

std::int32_t Bound(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, -freeform::kCoordinateBound, freeform::kCoordinateBound));
}

// To the nearest step of the alignment grid, halves away from zero.
std::int32_t AlignToGrid(std::int32_t value) {
    const std::int64_t step = freeform::kAlignmentStep;
    const std::int64_t v = value;
    const std::int64_t steps = v >= 0 ? (v + step / 2) / step : -((-v + step / 2) / step);
    return Bound(steps * step);
}

// Fills ids into a set; false when one repeats.
bool Distinct(const std::vector<std::uint64_t>& ids, IdSet& set) {
    set.reserve(ids.size());
    for (const std::uint64_t id : ids) {
        if (!set.insert(id).second) return false;
    }
    return true;
}

std::vector<std::uint64_t> PlacedIds(const Bin& bin) {
    std::vector<std::uint64_t> ids;
    ids.reserve(bin.freeformItems.size());
    for (const FreeformItemPlacement& placement : bin.freeformItems) ids.push_back(placement.itemId);
    return ids;
}

bool EveryIdPlaced(const Bin& bin, const IdSet& ids) {
    IdSet placed;
    for (const FreeformItemPlacement& placement : bin.freeformItems) {
        if (ids.contains(placement.itemId)) placed.insert(placement.itemId);
    }
    return placed.size() == ids.size();
}

std::wstring Trimmed(std::wstring name) {
    const auto space = [](wchar_t c) { return std::iswspace(static_cast<std::wint_t>(c)) != 0; };
    const auto first = std::find_if_not(name.begin(), name.end(), space);
    const auto last = std::find_if_not(name.rbegin(), std::make_reverse_iterator(first), space).base();
    return std::wstring(first, last);
}

}  // namespace

std::size_t Project::BinIndex(std::uint64_t id) const {
    const std::vector<Bin>& bins = *data_->bins;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        if (bins[i].id == id) return i;
    }
    return kNoIndex;
}

std::size_t Project::BinIndexOrRoot(std::uint64_t id) const {
    const std::size_t index = id != 0 ? BinIndex(id) : kNoIndex;
    if (index != kNoIndex) return index;
    return data_->bins->empty() ? kNoIndex : 0;
}

template <typename Edit>
bool Project::EditBin(std::uint64_t binId, Edit&& edit) {
    EnsureUniqueBins();
    const std::size_t index = BinIndex(binId);
    if (index == kNoIndex) return false;
    Bin bin = (*data_->bins)[index];
    if (!edit(bin)) return false;
    (*data_->bins)[index] = std::move(bin);
    data_->modified = true;
    return true;
}

const Bin* Project::FindBin(std::uint64_t id) const {
    const std::size_t index = BinIndex(id);
    return index == kNoIndex ? nullptr : &(*data_->bins)[index];
}

Bin* Project::FindBin(std::uint64_t id) {
    EnsureUniqueBins();
    const std::size_t index = BinIndex(id);
    return index == kNoIndex ? nullptr : &(*data_->bins)[index];
}

void Project::AppendBinForProjectIO(Bin bin) {
    EnsureUniqueBins();
    data_->bins->push_back(std::move(bin));
}

Bin* Project::AddBin(std::wstring name, std::uint64_t parentId) {
    EnsureUniqueBins();
    const std::size_t parent = BinIndexOrRoot(parentId);
    std::vector<Bin>& bins = *data_->bins;
    Bin bin;
    bin.id = TakeId();
    bin.name = std::move(name);
    bin.parentId = parent == kNoIndex ? 0 : bins[parent].id;
    const std::uint64_t id = bin.id;
    bins.push_back(std::move(bin));
    if (parent != kNoIndex) FileInBin(bins[parent], &Bin::childBinIds, id);
    data_->modified = true;
    return &bins.back();
}

bool Project::RenameBin(std::uint64_t id, std::wstring name) {
    if (name.empty()) return false;
    return EditBin(id, [&name](Bin& bin) {
        if (bin.name == name) return false;
        bin.name = std::move(name);
        return true;
    });
}

bool Project::FileItemInBin(std::uint64_t id, std::vector<std::uint64_t> Bin::*list, std::uint64_t binId) {
    const std::size_t target = BinIndex(binId);
    if (target == kNoIndex) return false;
    const std::vector<std::uint64_t>& listed = (*data_->bins)[target].*list;
    if (std::find(listed.begin(), listed.end(), id) != listed.end()) return false;
    EnsureUniqueBins();
    for (Bin& bin : *data_->bins) {
        std::erase(bin.*list, id);
        RemoveFromIconOrder(bin, id);
        RemoveFromFreeform(bin, id);
    }
    FileInBin((*data_->bins)[target], list, id);
    data_->modified = true;
    return true;
}

bool Project::MoveMediaToBin(std::uint64_t mediaId, std::uint64_t binId) {
    return std::as_const(*this).FindMedia(mediaId) && FileItemInBin(mediaId, &Bin::mediaIds, binId);
}

bool Project::MoveSequenceToBin(std::uint64_t sequenceId, std::uint64_t binId) {
    return std::as_const(*this).FindSequence(sequenceId) &&
           FileItemInBin(sequenceId, &Bin::sequenceIds, binId);
}

bool Project::MoveBinToBin(std::uint64_t binId, std::uint64_t targetId) {
    const std::vector<Bin>& bins = *data_->bins;
    if (bins.empty() || binId == targetId || binId == bins.front().id) return false;
    const std::size_t moved = BinIndex(binId);
    const std::size_t target = BinIndex(targetId);
    if (moved == kNoIndex || target == kNoIndex) return false;
    // A damaged file can hold a parent cycle: a walk longer than the bin count has gone round one.
    std::size_t walk = target;
    for (std::size_t steps = 0; walk != kNoIndex && steps <= bins.size(); ++steps) {
        if (bins[walk].id == binId) return false;
        const std::uint64_t parentId = bins[walk].parentId;
        walk = parentId == 0 ? kNoIndex : BinIndex(parentId);
    }
    if (bins[moved].parentId == targetId) return false;

    EnsureUniqueBins();
    std::vector<Bin>& mutableBins = *data_->bins;
    const std::size_t oldParent = BinIndex(mutableBins[moved].parentId);
    if (oldParent != kNoIndex) {
        Bin& parent = mutableBins[oldParent];
        std::erase(parent.childBinIds, binId);
        RemoveFromIconOrder(parent, binId);
        RemoveFromFreeform(parent, binId);
    }
    FileInBin(mutableBins[target], &Bin::childBinIds, binId);
    mutableBins[moved].parentId = targetId;
    data_->modified = true;
    return true;
}

bool Project::ReorderBinItems(std::uint64_t binId, std::vector<std::uint64_t> ids, std::uint64_t beforeId) {
    if (ids.empty()) return false;
    return EditBin(binId, [&](Bin& bin) {
        if (bin.iconOrder.empty()) RebuildAutomaticIconOrder(bin);
        IdSet moving;
        if (!Distinct(ids, moving)) return false;
        const IdSet order(bin.iconOrder.begin(), bin.iconOrder.end());
        for (const std::uint64_t id : ids) {
            if (!order.contains(id)) return false;
        }
        if (beforeId != 0 && (!order.contains(beforeId) || moving.contains(beforeId))) return false;

        std::vector<std::uint64_t> block;
        std::vector<std::uint64_t> rest;
        for (const std::uint64_t id : bin.iconOrder) (moving.contains(id) ? block : rest).push_back(id);
        const auto at = beforeId == 0 ? rest.end() : std::find(rest.begin(), rest.end(), beforeId);
        rest.insert(at, block.begin(), block.end());
        if (rest == bin.iconOrder) return false;
        bin.iconOrder = std::move(rest);
        bin.manualIconOrder = true;
        return true;
    });
}

bool Project::MoveFreeformItems(std::uint64_t binId, const std::vector<std::uint64_t>& ids, std::int32_t dx,
                                std::int32_t dy) {
    if ((dx == 0 && dy == 0) || ids.empty()) return false;
    return EditBin(binId, [&](Bin& bin) {
        EnsureCurrentFreeformItems(bin);
        IdSet moving;
        if (!Distinct(ids, moving) || bin.freeformItems.empty() || !EveryIdPlaced(bin, moving)) return false;
        std::vector<FreeformItemPlacement> moved;
        std::erase_if(bin.freeformItems, [&](const FreeformItemPlacement& placement) {
            if (!moving.contains(placement.itemId)) return false;
            moved.push_back(placement);
            return true;
        });
        for (FreeformItemPlacement& placement : moved) {
            placement.x = Bound(std::int64_t{placement.x} + dx);
            placement.y = Bound(std::int64_t{placement.y} + dy);
        }
        bin.freeformItems.insert(bin.freeformItems.end(), moved.begin(), moved.end());
        return true;
    });
}

bool Project::SetFreeformItemSize(std::uint64_t binId, const std::vector<std::uint64_t>& ids,
                                  FreeformItemSize size) {
    if (ids.empty()) return false;
    return EditBin(binId, [&](Bin& bin) {
        EnsureCurrentFreeformItems(bin);
        IdSet listed;
        if (!Distinct(ids, listed) || !EveryIdPlaced(bin, listed)) return false;
        bool changed = false;
        for (FreeformItemPlacement& placement : bin.freeformItems) {
            if (listed.contains(placement.itemId) && placement.size != size) {
                placement.size = size;
                changed = true;
            }
        }
        return changed;
    });
}

bool Project::AlignFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& ids) {
    return EditBin(binId, [&](Bin& bin) {
        EnsureCurrentFreeformItems(bin);
        IdSet listed;
        if (!Distinct(ids.empty() ? PlacedIds(bin) : ids, listed) || !EveryIdPlaced(bin, listed))
            return false;
        bool changed = false;
        for (FreeformItemPlacement& placement : bin.freeformItems) {
            if (!listed.contains(placement.itemId)) continue;
            const FreeformItemPlacement before = placement;
            placement.x = AlignToGrid(placement.x);
            placement.y = AlignToGrid(placement.y);
            changed = changed || placement != before;
        }
        return changed;
    });
}

bool Project::ResetFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& ids) {
    return EditBin(binId, [&](Bin& bin) {
        EnsureCurrentFreeformItems(bin);
        IdSet listed;
        if (!Distinct(ids.empty() ? PlacedIds(bin) : ids, listed) || !EveryIdPlaced(bin, listed))
            return false;
        std::int64_t originX = 0;
        std::int64_t originY = 0;
        if (!ids.empty()) {
            originX = std::numeric_limits<std::int64_t>::max();
            originY = std::numeric_limits<std::int64_t>::max();
            for (const FreeformItemPlacement& placement : bin.freeformItems) {
                if (!listed.contains(placement.itemId)) continue;
                originX = std::min<std::int64_t>(originX, placement.x);
                originY = std::min<std::int64_t>(originY, placement.y);
            }
            originX = AlignToGrid(static_cast<std::int32_t>(originX));
            originY = AlignToGrid(static_cast<std::int32_t>(originY));
        }
        std::size_t columns = 1;
        while (columns * columns < listed.size()) ++columns;
        bool changed = false;
        std::size_t slot = 0;
        for (FreeformItemPlacement& placement : bin.freeformItems) {
            if (!listed.contains(placement.itemId)) continue;
            const FreeformItemPlacement before = placement;
            placement.x = Bound(originX + static_cast<std::int64_t>(slot % columns) * freeform::kCellWidth);
            placement.y = Bound(originY + static_cast<std::int64_t>(slot / columns) * freeform::kCellHeight);
            changed = changed || placement != before;
            ++slot;
        }
        return changed;
    });
}

bool Project::SaveFreeformLayout(std::uint64_t binId, std::wstring name) {
    name = Trimmed(std::move(name));
    if (name.empty()) return false;
    return EditBin(binId, [&](Bin& bin) {
        EnsureCurrentFreeformItems(bin);
        const auto found =
            std::find_if(bin.freeformLayouts.begin(), bin.freeformLayouts.end(),
                         [&name](const FreeformLayout& layout) { return layout.name == name; });
        if (found != bin.freeformLayouts.end()) {
            if (found->items == bin.freeformItems && bin.activeFreeformLayout == name) return false;
            found->items = bin.freeformItems;
        } else {
            bin.freeformLayouts.push_back({name, bin.freeformItems});
        }
        bin.activeFreeformLayout = name;
        return true;
    });
}

bool Project::RestoreFreeformLayout(std::uint64_t binId, std::wstring_view name) {
    return EditBin(binId, [&](Bin& bin) {
        EnsureCurrentFreeformItems(bin);
        const auto found = std::find_if(bin.freeformLayouts.begin(), bin.freeformLayouts.end(),
                                        [name](const FreeformLayout& layout) { return layout.name == name; });
        if (found == bin.freeformLayouts.end()) return false;
        const std::vector<std::uint64_t> placed = PlacedIds(bin);
        const IdSet current(placed.begin(), placed.end());
        IdSet taken;
        std::vector<FreeformItemPlacement> arranged;
        arranged.reserve(bin.freeformItems.size());
        for (const FreeformItemPlacement& placement : found->items) {
            if (current.contains(placement.itemId) && taken.insert(placement.itemId).second) {
                arranged.push_back(placement);
            }
        }
        for (const FreeformItemPlacement& placement : bin.freeformItems) {
            if (!taken.contains(placement.itemId)) arranged.push_back(placement);
        }
        if (bin.activeFreeformLayout == name && arranged == bin.freeformItems) return false;
        bin.freeformItems = std::move(arranged);
        bin.activeFreeformLayout = name;
        return true;
    });
}

bool Project::DeleteFreeformLayout(std::uint64_t binId, std::wstring_view name) {
    return EditBin(binId, [&](Bin& bin) {
        if (std::erase_if(bin.freeformLayouts,
                          [name](const FreeformLayout& layout) { return layout.name == name; }) == 0) {
            return false;
        }
        if (bin.activeFreeformLayout == name) bin.activeFreeformLayout.clear();
        return true;
    });
}

}  // namespace kvr::project
