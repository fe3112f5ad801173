#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/project/MediaItem.h"
#include "editor/project/Sequence.h"

namespace kvr::project {

// The document: a copy-on-write handle over shared data. Copying a project copies one pointer; a
// write first makes private the data record and then only the blocks it touches, so earlier copies
// (undo steps, workers reading a snapshot) never see the change. Media items are shared one by one.
class Project {
public:
    using MediaList = std::vector<std::shared_ptr<MediaItem>>;
    using MediaIdIndex = std::unordered_map<std::uint64_t, std::size_t>;
    using MediaPathIndex = std::unordered_map<std::wstring, std::size_t>;

    struct Data {
        bool modified = false;
        // Never null.
        std::shared_ptr<MediaList> media = std::make_shared<MediaList>();
        std::shared_ptr<MediaIdIndex> mediaIndexById = std::make_shared<MediaIdIndex>();
        // A hint keyed by MediaPathKey, checked on use.
        std::shared_ptr<MediaPathIndex> mediaIndexByPath = std::make_shared<MediaPathIndex>();
        std::shared_ptr<std::vector<Sequence>> sequences = std::make_shared<std::vector<Sequence>>();
    };

    static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

    Project();

    const Data& data() const { return *data_; }
    bool modified() const { return data_->modified; }
    void SetModified(bool modified);
    bool SharesDataWith(const Project& other) const { return data_ == other.data_; }

    // Each makes private what it names (and the data record first); blocks it does not name stay
    // shared.
    void EnsureUnique();
    void EnsureUniqueMedia();
    void EnsureUniqueMediaIndices();
    void EnsureUniqueSequences();

    // The media items in the order they were added.
    std::size_t MediaCount() const { return data_->media->size(); }
    const MediaItem& MediaAt(std::size_t index) const { return *(*data_->media)[index]; }
    // The index must be in range; the item is copied first when another project shares it.
    MediaItem& MutableMediaAt(std::size_t index);

    // The lexically normal form as wide text: no disk access, case kept.
    static std::wstring MediaPathKey(const std::filesystem::path& path);
    // Later items win over earlier ones with the same id or path.
    void RebuildMediaIndices();
    // kNoIndex when no item has that path.
    std::size_t MediaIndexByPath(const std::filesystem::path& path) const;

    const MediaItem* FindMedia(std::uint64_t id) const;
    MediaItem* FindMedia(std::uint64_t id);
    const MediaItem* FindMediaByPath(const std::filesystem::path& path) const;
    MediaItem* FindMediaByPath(const std::filesystem::path& path);

    // For the project reader: appends the item as it is and indexes it; the document stays unmodified.
    void AppendMediaForProjectIO(MediaItem item);
    // The reason is kept only while the item is offline. False when nothing changes or no item has
    // the id.
    bool SetMediaOffline(std::uint64_t id, bool offline, MediaOfflineReason reason);

    // The sequences in the order they were added.
    const std::vector<Sequence>& Sequences() const { return *data_->sequences; }
    const Sequence* FindSequence(std::uint64_t id) const;
    Sequence* FindSequence(std::uint64_t id);
    // For the project reader: appends the sequence as it is; the document stays unmodified.
    void AppendSequenceForProjectIO(Sequence sequence);

private:
    std::shared_ptr<Data> data_;
};

}  // namespace kvr::project
