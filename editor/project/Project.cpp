#include "editor/project/Project.h"

#include <algorithm>
#include <utility>

#include "editor/project/CopyOnWrite.h"
#include "framework/base/Text.h"

namespace kvr::project {

namespace {

using detail::MakeUnique;

}  // namespace

Project::Project() : data_(std::make_shared<Data>()) {
    Bin root;
    root.id = TakeId();
    root.name = L"Project";
    data_->bins->push_back(std::move(root));
}

void Project::SetModified(bool modified) {
    EnsureUnique();
    data_->modified = modified;
}

void Project::SetActiveSequenceId(std::uint64_t id) {
    EnsureUnique();
    data_->activeSequenceId = id;
}

void Project::SetName(std::wstring name) {
    EnsureUnique();
    data_->name = std::move(name);
}

void Project::SetPath(std::filesystem::path path) {
    EnsureUnique();
    data_->path = std::move(path);
}

void Project::SetFileState(ProjectFileState state) {
    EnsureUnique();
    data_->fileState = std::move(state);
}

std::uint64_t Project::TakeId() {
    EnsureUnique();
    return ++data_->idCounter;
}

void Project::AdoptId(std::uint64_t id) {
    EnsureUnique();
    data_->idCounter = std::max(data_->idCounter, std::min(id, kMaxIdCounter));
}

void Project::EnsureUnique() {
    MakeUnique(data_);
}

void Project::EnsureUniqueMedia() {
    EnsureUnique();
    // A media change must not leave a font list computed for the old media behind.
    std::shared_ptr<FontFilesCache>& cache = data_->fontFilesCache;
    if (!cache || cache.use_count() != 1 || std::atomic_load(&cache->slot))
        cache = std::make_shared<FontFilesCache>();
    MakeUnique(data_->media);
}

void Project::EnsureUniqueMediaIndices() {
    EnsureUnique();
    MakeUnique(data_->mediaIndexById);
    MakeUnique(data_->mediaIndexByPath);
}

void Project::EnsureUniqueSequences() {
    EnsureUnique();
    MakeUnique(data_->sequences);
}

void Project::EnsureUniqueGraphicDefinitions() {
    EnsureUnique();
    MakeUnique(data_->graphicDefinitions);
}

void Project::EnsureUniqueCaptionStyles() {
    EnsureUnique();
    MakeUnique(data_->captionStyles);
}

void Project::EnsureUniqueBins() {
    EnsureUnique();
    MakeUnique(data_->bins);
}

MediaItem& Project::MutableMediaAt(std::size_t index) {
    EnsureUniqueMedia();
    std::shared_ptr<MediaItem>& item = (*data_->media)[index];
    MakeUnique(item);
    return *item;
}

std::wstring Project::MediaPathKey(const std::filesystem::path& path) {
    return vy::ToWide(path.lexically_normal().native());
}

void Project::RebuildMediaIndices() {
    const MediaList& media = *data_->media;
    auto byId = std::make_shared<MediaIdIndex>();
    auto byPath = std::make_shared<MediaPathIndex>();
    byId->max_load_factor(1.0f);
    byPath->max_load_factor(1.0f);
    byId->reserve(media.size());
    byPath->reserve(media.size());
    for (std::size_t i = 0; i < media.size(); ++i) {
        (*byId)[media[i]->id] = i;
        (*byPath)[MediaPathKey(media[i]->path)] = i;
    }
    EnsureUnique();
    data_->mediaIndexById = std::move(byId);
    data_->mediaIndexByPath = std::move(byPath);
}

std::size_t Project::MediaIndexByPath(const std::filesystem::path& path) const {
    const std::wstring key = MediaPathKey(path);
    const MediaList& media = *data_->media;
    const auto found = data_->mediaIndexByPath->find(key);
    if (found != data_->mediaIndexByPath->end() && found->second < media.size() &&
        MediaPathKey(media[found->second]->path) == key) {
        return found->second;
    }
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (MediaPathKey(media[i]->path) == key) return i;
    }
    return kNoIndex;
}

const MediaItem* Project::FindMedia(std::uint64_t id) const {
    const auto found = data_->mediaIndexById->find(id);
    if (found == data_->mediaIndexById->end() || found->second >= data_->media->size()) return nullptr;
    return (*data_->media)[found->second].get();
}

MediaItem* Project::FindMedia(std::uint64_t id) {
    const auto found = data_->mediaIndexById->find(id);
    if (found == data_->mediaIndexById->end() || found->second >= data_->media->size()) return nullptr;
    return &MutableMediaAt(found->second);
}

const MediaItem* Project::FindMediaByPath(const std::filesystem::path& path) const {
    const std::size_t index = MediaIndexByPath(path);
    return index == kNoIndex ? nullptr : (*data_->media)[index].get();
}

MediaItem* Project::FindMediaByPath(const std::filesystem::path& path) {
    const std::size_t index = MediaIndexByPath(path);
    return index == kNoIndex ? nullptr : &MutableMediaAt(index);
}

void Project::AppendMediaForProjectIO(MediaItem item) {
    EnsureUniqueMedia();
    EnsureUniqueMediaIndices();
    const std::size_t index = data_->media->size();
    (*data_->mediaIndexById)[item.id] = index;
    (*data_->mediaIndexByPath)[MediaPathKey(item.path)] = index;
    data_->media->push_back(std::make_shared<MediaItem>(std::move(item)));
}

bool Project::SetMediaOffline(std::uint64_t id, bool offline, MediaOfflineReason reason) {
    const MediaItem* current = std::as_const(*this).FindMedia(id);
    if (!current) return false;
    const MediaOfflineReason stored = offline ? reason : MediaOfflineReason::None;
    if (current->offline == offline && current->offlineReason == stored) return false;
    MediaItem* item = FindMedia(id);
    item->offline = offline;
    item->offlineReason = stored;
    data_->modified = true;
    return true;
}

const Sequence* Project::FindSequence(std::uint64_t id) const {
    for (const Sequence& sequence : *data_->sequences) {
        if (sequence->id == id) return &sequence;
    }
    return nullptr;
}

Sequence* Project::FindSequence(std::uint64_t id) {
    EnsureUniqueSequences();
    for (Sequence& sequence : *data_->sequences) {
        if (sequence->id == id) return &sequence;
    }
    return nullptr;
}

void Project::AppendSequenceForProjectIO(Sequence sequence) {
    EnsureUniqueSequences();
    data_->sequences->push_back(std::move(sequence));
}

Sequence* Project::AddSequence(Sequence sequence, std::uint64_t binId) {
    EnsureUniqueSequences();
    EnsureUniqueBins();
    std::uint64_t id = sequence->id;
    if (id != 0) {
        AdoptId(id);
    } else {
        id = TakeId();
        sequence.MutableData().id = id;
    }
    data_->sequences->push_back(std::move(sequence));
    const std::size_t bin = BinIndexOrRoot(binId);
    if (bin != kNoIndex) FileInBin((*data_->bins)[bin], &Bin::sequenceIds, id);
    if (data_->activeSequenceId == 0) data_->activeSequenceId = id;
    data_->modified = true;
    return &data_->sequences->back();
}

bool Project::RemoveSequence(std::uint64_t id) {
    if (data_->sequences->size() <= 1 || !std::as_const(*this).FindSequence(id)) return false;
    EnsureUniqueSequences();
    EnsureUniqueBins();
    std::vector<Sequence>& sequences = *data_->sequences;
    sequences.erase(std::find_if(sequences.begin(), sequences.end(),
                                 [id](const Sequence& sequence) { return sequence->id == id; }));
    for (Bin& bin : *data_->bins) {
        std::erase(bin.sequenceIds, id);
        RemoveFromIconOrder(bin, id);
        RemoveFromFreeform(bin, id);
    }
    if (data_->activeSequenceId == id)
        data_->activeSequenceId = sequences.empty() ? 0 : sequences.front()->id;
    data_->modified = true;
    return true;
}

GraphicDefinition* Project::AddGraphicDefinition(GraphicDefinition definition) {
    EnsureUniqueGraphicDefinitions();
    std::vector<GraphicDefinition>& definitions = *data_->graphicDefinitions;
    for (GraphicDefinition& existing : definitions) {
        if (existing.presetId == definition.presetId && existing.presetVersion == definition.presetVersion &&
            existing.sourceHash == definition.sourceHash) {
            return &existing;
        }
    }
    if (definition.id != 0) {
        AdoptId(definition.id);
    } else {
        definition.id = TakeId();
    }
    definitions.push_back(std::move(definition));
    data_->modified = true;
    return &definitions.back();
}

void Project::AppendGraphicDefinitionForProjectIO(GraphicDefinition definition) {
    EnsureUniqueGraphicDefinitions();
    data_->graphicDefinitions->push_back(std::move(definition));
}

bool Project::RemoveGraphicDefinition(std::uint64_t id) {
    for (const Sequence& sequence : *data_->sequences) {
        for (const Track* track : sequence.AllTracks()) {
            for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                if (clip->kind == ClipKind::Graphic && clip->graphic.definitionId == id) return false;
            }
        }
    }
    if (!std::as_const(*this).FindGraphicDefinition(id)) return false;
    EnsureUniqueGraphicDefinitions();
    std::erase_if(*data_->graphicDefinitions,
                  [id](const GraphicDefinition& definition) { return definition.id == id; });
    data_->modified = true;
    return true;
}

const GraphicDefinition* Project::FindGraphicDefinition(std::uint64_t id) const {
    for (const GraphicDefinition& definition : *data_->graphicDefinitions) {
        if (definition.id == id) return &definition;
    }
    return nullptr;
}

GraphicDefinition* Project::FindGraphicDefinition(std::uint64_t id) {
    EnsureUniqueGraphicDefinitions();
    return const_cast<GraphicDefinition*>(std::as_const(*this).FindGraphicDefinition(id));
}

CaptionStyle* Project::AddCaptionStyle(CaptionStyle style) {
    EnsureUniqueCaptionStyles();
    if (style.id != 0) {
        AdoptId(style.id);
    } else {
        style.id = TakeId();
    }
    style.builtIn = false;
    data_->captionStyles->push_back(std::move(style));
    data_->modified = true;
    return &data_->captionStyles->back();
}

void Project::AppendCaptionStyleForProjectIO(CaptionStyle style) {
    EnsureUniqueCaptionStyles();
    data_->captionStyles->push_back(std::move(style));
}

bool Project::RemoveCaptionStyle(std::uint64_t id) {
    for (const Sequence& sequence : *data_->sequences) {
        if (sequence->captionStyle == id) return false;
    }
    if (!std::as_const(*this).FindCaptionStyle(id)) return false;
    EnsureUniqueCaptionStyles();
    std::erase_if(*data_->captionStyles, [id](const CaptionStyle& style) { return style.id == id; });
    data_->modified = true;
    return true;
}

const CaptionStyle* Project::FindCaptionStyle(std::uint64_t id) const {
    for (const CaptionStyle& style : *data_->captionStyles) {
        if (style.id == id) return &style;
    }
    return nullptr;
}

CaptionStyle* Project::FindCaptionStyle(std::uint64_t id) {
    EnsureUniqueCaptionStyles();
    return const_cast<CaptionStyle*>(std::as_const(*this).FindCaptionStyle(id));
}

std::shared_ptr<const Project::FontFiles> Project::FontFilesSnapshot() const {
    std::shared_ptr<const FontFiles>* slot = &data_->fontFilesCache->slot;
    std::shared_ptr<const FontFiles> published = std::atomic_load(slot);
    if (published) return published;
    auto files = std::make_shared<FontFiles>();
    for (const std::shared_ptr<MediaItem>& item : *data_->media) {
        if (!item->fontFamilies.empty() && !item->offline && !item->path.empty())
            files->push_back(item->path);
    }
    std::shared_ptr<const FontFiles> built = std::move(files);
    // The first snapshot published wins; a caller that lost the race returns the winner's.
    if (std::atomic_compare_exchange_strong(slot, &published, built)) return built;
    return published;
}

}  // namespace kvr::project
