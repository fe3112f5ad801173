#include "editor/project/Project.h"

#include <utility>

#include "framework/base/Text.h"

namespace kvr::project {

namespace {

template <typename T>
void MakeUnique(std::shared_ptr<T>& block) {
    if (!block) {
        block = std::make_shared<T>();
    } else if (block.use_count() != 1) {
        block = std::make_shared<T>(*block);
    }
}

}  // namespace

Project::Project() : data_(std::make_shared<Data>()) {}

void Project::SetModified(bool modified) {
    EnsureUnique();
    data_->modified = modified;
}

void Project::EnsureUnique() {
    MakeUnique(data_);
}

void Project::EnsureUniqueMedia() {
    EnsureUnique();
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

}  // namespace kvr::project
