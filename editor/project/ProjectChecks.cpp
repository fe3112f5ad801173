#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "editor/project/GraphicValidation.h"
#include "editor/project/Project.h"

namespace kvr::project {

namespace {

using IdSet = std::unordered_set<std::uint64_t>;

bool Takes(const Clip& clip, const IdSet& media, const IdSet& sequences) {
    const bool plays =
        clip.kind == ClipKind::Video || clip.kind == ClipKind::Audio || clip.kind == ClipKind::Nested;
    return plays && (media.contains(clip.sourceId) || sequences.contains(clip.sourceId));
}

void EraseIds(std::vector<std::uint64_t>& ids, const IdSet& removed) {
    std::erase_if(ids, [&removed](std::uint64_t id) { return removed.contains(id); });
}

void ForgetInBin(Bin& bin, std::vector<std::uint64_t> Bin::*list, const IdSet& removed) {
    EraseIds(bin.*list, removed);
    EraseIds(bin.iconOrder, removed);
    const auto placed = [&removed](const FreeformItemPlacement& placement) {
        return removed.contains(placement.itemId);
    };
    std::erase_if(bin.freeformItems, placed);
    for (FreeformLayout& layout : bin.freeformLayouts) std::erase_if(layout.items, placed);
}

bool InCoordinateBounds(const FreeformItemPlacement& placement) {
    const auto within = [](std::int32_t v) {
        return v >= -freeform::kCoordinateBound && v <= freeform::kCoordinateBound;
    };
    return placement.itemId != 0 && within(placement.x) && within(placement.y);
}

// Fills the set; false when an id repeats or the test refuses one.
template <typename Accept>
bool ListedOnce(const std::vector<std::uint64_t>& ids, IdSet& set, Accept&& accept) {
    for (const std::uint64_t id : ids) {
        if (!set.insert(id).second || !accept(id)) return false;
    }
    return true;
}

bool CheckBinContents(const Bin& bin, const IdSet& listed) {
    if (!bin.iconOrder.empty() || bin.manualIconOrder) {
        if (bin.iconOrder.size() != listed.size()) return false;
        IdSet order;
        if (!ListedOnce(bin.iconOrder, order, [&listed](std::uint64_t id) { return listed.contains(id); }))
            return false;
    }
    IdSet placed;
    for (const FreeformItemPlacement& placement : bin.freeformItems) {
        const auto size = static_cast<std::uint32_t>(placement.size);
        if (!InCoordinateBounds(placement) || size > 2 || !placed.insert(placement.itemId).second ||
            !listed.contains(placement.itemId)) {
            return false;
        }
    }
    if (!bin.freeformItems.empty() && placed.size() != listed.size()) return false;
    std::unordered_set<std::wstring> names;
    for (const FreeformLayout& layout : bin.freeformLayouts) {
        if (layout.name.empty() || !names.insert(layout.name).second) return false;
        IdSet items;
        for (const FreeformItemPlacement& placement : layout.items) {
            if (!InCoordinateBounds(placement) || !items.insert(placement.itemId).second ||
                !listed.contains(placement.itemId)) {
                return false;
            }
        }
    }
    return bin.activeFreeformLayout.empty() || names.contains(bin.activeFreeformLayout);
}

}  // namespace

ProjectItemRemovalImpact Project::PreviewProjectItemRemoval(const std::vector<std::uint64_t>& mediaIds,
                                                            const std::vector<std::uint64_t>& sequenceIds,
                                                            const std::vector<std::uint64_t>& binIds) const {
    ProjectItemRemovalImpact impact;
    const std::vector<Bin>& bins = *data_->bins;
    if (bins.empty()) return impact;
    IdSet media;
    IdSet sequences;
    const auto addMedia = [&](std::uint64_t id) {
        if (FindMedia(id) && media.insert(id).second) impact.mediaIds.push_back(id);
    };
    const auto addSequence = [&](std::uint64_t id) {
        if (FindSequence(id) && sequences.insert(id).second) impact.sequenceIds.push_back(id);
    };
    for (const std::uint64_t id : mediaIds) addMedia(id);
    for (const std::uint64_t id : sequenceIds) addSequence(id);
    IdSet requested;
    std::vector<std::uint64_t> stack;
    for (const std::uint64_t id : binIds) {
        const Bin* bin = FindBin(id);
        if (!bin || id == bins.front().id || !requested.insert(id).second) continue;
        ++impact.selectedBinCount;
        if (!bin->mediaIds.empty() || !bin->sequenceIds.empty() || !bin->childBinIds.empty())
            impact.selectedBinsHaveContent = true;
        stack.push_back(id);
    }
    IdSet visited;
    while (!stack.empty()) {
        const std::uint64_t id = stack.back();
        stack.pop_back();
        const Bin* bin = FindBin(id);
        if (!bin || !visited.insert(id).second) continue;
        impact.binIds.push_back(id);
        for (const std::uint64_t item : bin->mediaIds) addMedia(item);
        for (const std::uint64_t item : bin->sequenceIds) addSequence(item);
        stack.insert(stack.end(), bin->childBinIds.begin(), bin->childBinIds.end());
    }
    const std::vector<Sequence>& all = *data_->sequences;
    if (!all.empty() && impact.sequenceIds.size() >= all.size()) {
        impact.refusal = RemovalRefusal::LastSequence;
        return impact;
    }
    for (const Sequence& sequence : all) {
        if (sequences.contains(sequence->id)) continue;
        for (const Track* track : sequence.AllTracks()) {
            const auto count = [&] {
                ++impact.clipCount;
                if ((*track)->locked && impact.refusal == RemovalRefusal::None) {
                    impact.refusal = RemovalRefusal::LockedTrack;
                    impact.refusalSequenceId = sequence->id;
                    impact.refusalTrackId = (*track)->id;
                }
            };
            for (const Transition& transition : track->Transitions()) {
                if (media.contains(transition.soundMediaId)) count();
            }
            for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                if (Takes(*clip, media, sequences)) count();
            }
        }
    }
    return impact;
}

bool Project::RemoveProjectItems(std::vector<std::uint64_t> mediaIds, std::vector<std::uint64_t> sequenceIds,
                                 std::vector<std::uint64_t> binIds) {
    const ProjectItemRemovalImpact impact = PreviewProjectItemRemoval(mediaIds, sequenceIds, binIds);
    if (impact.refusal != RemovalRefusal::None ||
        (impact.mediaIds.empty() && impact.sequenceIds.empty() && impact.binIds.empty())) {
        return false;
    }
    const IdSet media(impact.mediaIds.begin(), impact.mediaIds.end());
    const IdSet sequences(impact.sequenceIds.begin(), impact.sequenceIds.end());
    const IdSet bins(impact.binIds.begin(), impact.binIds.end());
    EnsureUniqueSequences();
    EnsureUniqueBins();
    for (Sequence& sequence : *data_->sequences) {
        if (sequences.contains(sequence->id)) continue;
        bool touches = false;
        for (const Track* track : std::as_const(sequence).AllTracks()) {
            for (const Transition& transition : track->Transitions())
                touches = touches || media.contains(transition.soundMediaId);
            for (const std::shared_ptr<Clip>& clip : track->Clips())
                touches = touches || Takes(*clip, media, sequences);
        }
        if (!touches) continue;
        for (Track* track : sequence.AllTracks()) {
            track->EnsureUniqueTransitions();
            for (Transition& transition : *track->MutableData().transitions) {
                if (!media.contains(transition.soundMediaId)) continue;
                transition.soundId.clear();
                transition.soundMediaId = 0;
            }
            for (const std::uint64_t id : impact.mediaIds) track->RemoveSourceClips(id);
            for (const std::uint64_t id : impact.sequenceIds) track->RemoveSourceClips(id);
        }
    }
    if (!media.empty()) {
        EnsureUniqueMedia();
        std::erase_if(*data_->media,
                      [&media](const std::shared_ptr<MediaItem>& item) { return media.contains(item->id); });
        RebuildMediaIndices();
        for (Bin& bin : *data_->bins) ForgetInBin(bin, &Bin::mediaIds, media);
    }
    if (!sequences.empty()) {
        std::erase_if(*data_->sequences,
                      [&sequences](const Sequence& sequence) { return sequences.contains(sequence->id); });
        for (Bin& bin : *data_->bins) ForgetInBin(bin, &Bin::sequenceIds, sequences);
        if (sequences.contains(data_->activeSequenceId)) {
            data_->activeSequenceId = data_->sequences->empty() ? 0 : data_->sequences->front()->id;
        }
    }
    for (Bin& bin : *data_->bins) {
        ForgetInBin(bin, &Bin::childBinIds, bins);
        if (!bin.manualIconOrder) RebuildAutomaticIconOrder(bin);
    }
    std::erase_if(*data_->bins, [&bins](const Bin& bin) { return bins.contains(bin.id); });
    data_->modified = true;
    return true;
}

bool Project::CheckInvariants() const {
    const Data& data = *data_;
    const std::uint64_t counter = data.idCounter;
    const std::vector<Bin>& bins = *data.bins;
    const std::vector<Sequence>& sequences = *data.sequences;
    const MediaList& media = *data.media;
    if (bins.empty()) return false;

    IdSet seen;
    for (std::size_t i = 0; i < media.size(); ++i) {
        const MediaItem& item = *media[i];
        if (item.id == 0 || !seen.insert(item.id).second) return false;
        if (item.posterFrame != std::numeric_limits<std::int64_t>::min() &&
            (item.videoStreams < 1 || item.duration < 1 || item.posterFrame < 0 ||
             item.posterFrame >= item.duration)) {
            return false;
        }
        const auto indexed = data.mediaIndexById->find(item.id);
        if (indexed == data.mediaIndexById->end() || indexed->second != i || item.id > counter) return false;
    }

    std::unordered_map<std::uint64_t, const Bin*> binById;
    binById.reserve(bins.size());
    for (const Bin& bin : bins) {
        if (bin.id == 0 || !seen.insert(bin.id).second || bin.id > counter) return false;
        binById.emplace(bin.id, &bin);
    }

    std::unordered_set<std::string> graphicKeys;
    const std::vector<GraphicDefinition>& definitions = *data.graphicDefinitions;
    for (const GraphicDefinition& definition : definitions) {
        if (!seen.insert(definition.id).second || definition.id > counter) return false;
        if (!ValidateGraphicDefinition(definition, nullptr)) return false;
        std::string key = definition.presetId + '\n' + std::to_string(definition.presetVersion) + '\n' +
                          definition.sourceHash;
        if (!graphicKeys.insert(std::move(key)).second) return false;
    }

    for (const Sequence& sequence : sequences) {
        if (sequence->id == 0 || !seen.insert(sequence->id).second) return false;
        if (!sequence.CheckInvariants() || sequence->id > counter) return false;
        for (const Track* track : sequence.AllTracks()) {
            for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                if (clip->kind != ClipKind::Graphic) continue;
                const GraphicDefinition* definition = FindGraphicDefinition(clip->graphic.definitionId);
                if (!definition || !ValidateGraphicInstance(*definition, clip->graphic, nullptr))
                    return false;
            }
        }
    }

    const Bin& root = bins.front();
    if (root.parentId != 0) return false;
    std::unordered_map<std::uint64_t, std::uint32_t> mediaCount;
    std::unordered_map<std::uint64_t, std::uint32_t> sequenceCount;
    std::unordered_map<std::uint64_t, std::uint32_t> binCount;
    for (const Bin& bin : bins) {
        if (&bin != &root && (bin.parentId == 0 || !binById.contains(bin.parentId))) return false;
        IdSet listed;
        IdSet own;
        const auto mediaOk = [&](std::uint64_t id) {
            ++mediaCount[id];
            return listed.insert(id).second && FindMedia(id) != nullptr;
        };
        const auto sequenceOk = [&](std::uint64_t id) {
            ++sequenceCount[id];
            return listed.insert(id).second && FindSequence(id) != nullptr;
        };
        const auto childOk = [&](std::uint64_t id) {
            ++binCount[id];
            const auto child = binById.find(id);
            return listed.insert(id).second && child != binById.end() && child->second != &root &&
                   child->second->parentId == bin.id;
        };
        if (!ListedOnce(bin.mediaIds, own, mediaOk)) return false;
        own.clear();
        if (!ListedOnce(bin.sequenceIds, own, sequenceOk)) return false;
        own.clear();
        if (!ListedOnce(bin.childBinIds, own, childOk)) return false;
        if (!CheckBinContents(bin, listed)) return false;
    }

    const auto once = [](const std::unordered_map<std::uint64_t, std::uint32_t>& counts, std::uint64_t id) {
        const auto found = counts.find(id);
        return found != counts.end() && found->second == 1;
    };
    for (const std::shared_ptr<MediaItem>& item : media) {
        if (!once(mediaCount, item->id)) return false;
    }
    for (const Sequence& sequence : sequences) {
        if (!once(sequenceCount, sequence->id)) return false;
    }
    if (binCount.contains(root.id)) return false;
    for (const Bin& bin : bins) {
        if (&bin == &root) continue;
        if (!once(binCount, bin.id)) return false;
        IdSet path{bin.id};
        std::uint64_t parent = bin.parentId;
        while (parent != root.id) {
            const auto found = binById.find(parent);
            if (found == binById.end() || !path.insert(parent).second) return false;
            parent = found->second->parentId;
        }
    }

    for (const Sequence& sequence : sequences) {
        for (const Track* track : sequence.AllTracks()) {
            for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                const std::uint64_t source = clip->sourceId;
                if (source == 0) continue;
                const bool isMedia = FindMedia(source) != nullptr;
                const bool isSequence = FindSequence(source) != nullptr;
                switch (clip->kind) {
                    case ClipKind::Video:
                        if (!isMedia) return false;
                        break;
                    case ClipKind::Audio:
                        if (!isMedia && !isSequence) return false;
                        if (source == sequence->id) return false;
                        break;
                    case ClipKind::Nested:
                        if (!isSequence || source == sequence->id) return false;
                        break;
                    default:
                        break;
                }
            }
        }
    }

    if (!CheckNestingGraph(0, 0)) return false;
    return data.activeSequenceId == 0 || FindSequence(data.activeSequenceId) != nullptr;
}

}  // namespace kvr::project
