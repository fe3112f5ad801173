#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/project/Bin.h"
#include "editor/project/CaptionStyle.h"
#include "editor/project/GraphicDefinition.h"
#include "editor/project/MediaItem.h"
#include "editor/project/ProjectFileState.h"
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
    using FontFiles = std::vector<std::filesystem::path>;

    // Copies of a document share this slot and read it from several threads, so it is only ever
    // loaded and compare-exchanged with the atomic shared-pointer functions; empty = not computed.
    // (Those functions lock through a pool that ThreadSanitizer sees, unlike the lock bit inside this
    // library's std::atomic<std::shared_ptr>.)
    struct FontFilesCache {
        std::shared_ptr<const FontFiles> slot;
    };

    struct Data {
        std::wstring name = L"Untitled Project";
        std::filesystem::path path;  // empty for a new document
        ProjectFileState fileState;
        std::uint64_t idCounter = 0;  // the last id handed out
        std::uint64_t activeSequenceId = 0;
        bool modified = false;
        // Never null.
        std::shared_ptr<FontFilesCache> fontFilesCache = std::make_shared<FontFilesCache>();
        std::shared_ptr<MediaList> media = std::make_shared<MediaList>();
        std::shared_ptr<MediaIdIndex> mediaIndexById = std::make_shared<MediaIdIndex>();
        // A hint keyed by MediaPathKey, checked on use.
        std::shared_ptr<MediaPathIndex> mediaIndexByPath = std::make_shared<MediaPathIndex>();
        std::shared_ptr<std::vector<Sequence>> sequences = std::make_shared<std::vector<Sequence>>();
        std::shared_ptr<std::vector<GraphicDefinition>> graphicDefinitions =
            std::make_shared<std::vector<GraphicDefinition>>();
        std::shared_ptr<std::vector<CaptionStyle>> captionStyles =
            std::make_shared<std::vector<CaptionStyle>>();
        // Element 0 is the root bin.
        std::shared_ptr<std::vector<Bin>> bins = std::make_shared<std::vector<Bin>>();
    };

    static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
    // A carried id raises the counter no further than this.
    static constexpr std::uint64_t kMaxIdCounter = std::uint64_t{1} << 48;

    // A new document: "Untitled Project" with its root bin "Project" (id 1) and no sequence.
    Project();

    const Data& data() const { return *data_; }
    bool modified() const { return data_->modified; }
    void SetModified(bool modified);
    void SetActiveSequenceId(std::uint64_t id);
    // None of the three marks the document modified.
    void SetName(std::wstring name);
    void SetPath(std::filesystem::path path);
    void SetFileState(ProjectFileState state);
    bool SharesDataWith(const Project& other) const { return data_ == other.data_; }

    // Each makes private what it names (and the data record first); blocks it does not name stay
    // shared.
    void EnsureUnique();
    void EnsureUniqueMedia();
    void EnsureUniqueMediaIndices();
    void EnsureUniqueSequences();
    void EnsureUniqueGraphicDefinitions();
    void EnsureUniqueCaptionStyles();
    void EnsureUniqueBins();

    // Every identified object of the document takes its id here; 0 is never handed out.
    std::uint64_t TakeId();
    // An object that carries its own id keeps it; the counter rises to it, at most to kMaxIdCounter,
    // and never falls.
    void AdoptId(std::uint64_t id);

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
    // A sequence without an id takes a new one. Filed in the bin with binId, else in the root bin;
    // becomes the active sequence when there is none.
    Sequence* AddSequence(Sequence sequence, std::uint64_t binId);
    // The last sequence cannot be removed; removing the active one activates the first remaining.
    bool RemoveSequence(std::uint64_t id);

    const std::vector<GraphicDefinition>& GraphicDefinitions() const { return *data_->graphicDefinitions; }
    // An existing definition of the same preset, version and source is returned instead of a new one.
    GraphicDefinition* AddGraphicDefinition(GraphicDefinition definition);
    void AppendGraphicDefinitionForProjectIO(GraphicDefinition definition);
    // Refused while a graphic clip uses the definition.
    bool RemoveGraphicDefinition(std::uint64_t id);
    const GraphicDefinition* FindGraphicDefinition(std::uint64_t id) const;
    GraphicDefinition* FindGraphicDefinition(std::uint64_t id);

    const std::vector<CaptionStyle>& CaptionStyles() const { return *data_->captionStyles; }
    // A stored style is never a built-in preset.
    CaptionStyle* AddCaptionStyle(CaptionStyle style);
    void AppendCaptionStyleForProjectIO(CaptionStyle style);
    // Refused while a sequence's captions use the style.
    bool RemoveCaptionStyle(std::uint64_t id);
    const CaptionStyle* FindCaptionStyle(std::uint64_t id) const;
    CaptionStyle* FindCaptionStyle(std::uint64_t id);

    // The paths of the online font files among the media, computed once per media state; safe to call
    // on copies of one document from several threads.
    std::shared_ptr<const FontFiles> FontFilesSnapshot() const;

    const std::vector<Bin>& Bins() const { return *data_->bins; }
    const Bin* FindBin(std::uint64_t id) const;
    Bin* FindBin(std::uint64_t id);
    // For the project reader: appends the bin as it is; the document stays unmodified.
    void AppendBinForProjectIO(Bin bin);
    // A parent id that names no bin files the new bin in the root.
    Bin* AddBin(std::wstring name, std::uint64_t parentId);
    bool RenameBin(std::uint64_t id, std::wstring name);
    bool MoveMediaToBin(std::uint64_t mediaId, std::uint64_t binId);
    bool MoveSequenceToBin(std::uint64_t sequenceId, std::uint64_t binId);
    // The root never moves, and a bin never moves into its own subtree.
    bool MoveBinToBin(std::uint64_t binId, std::uint64_t targetId);
    // Moves the items, as a block in their icon order, before beforeId (0 = to the end); the order is
    // manual from then on.
    bool ReorderBinItems(std::uint64_t binId, std::vector<std::uint64_t> ids, std::uint64_t beforeId);

    // The freeform operations refuse, leaving the document as it was, unless every listed item has a
    // placement and something changes; an empty list means every item where noted.
    bool MoveFreeformItems(std::uint64_t binId, const std::vector<std::uint64_t>& ids, std::int32_t dx,
                           std::int32_t dy);
    bool SetFreeformItemSize(std::uint64_t binId, const std::vector<std::uint64_t>& ids,
                             FreeformItemSize size);
    // Every item when ids is empty.
    bool AlignFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& ids);
    // Every item from (0, 0) when ids is empty; else from the selection's top-left corner.
    bool ResetFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& ids);
    // The name is trimmed; saving over a layout of the same name replaces it.
    bool SaveFreeformLayout(std::uint64_t binId, std::wstring name);
    bool RestoreFreeformLayout(std::uint64_t binId, std::wstring_view name);
    bool DeleteFreeformLayout(std::uint64_t binId, std::wstring_view name);

private:
    // The bin's position, or the root's (0) when no bin has the id; kNoIndex without bins.
    std::size_t BinIndexOrRoot(std::uint64_t id) const;
    std::size_t BinIndex(std::uint64_t id) const;
    // Takes a media item or sequence out of every bin and files it in the target; false when it is
    // there already or no bin has the id.
    bool FileItemInBin(std::uint64_t id, std::vector<std::uint64_t> Bin::*list, std::uint64_t binId);
    // Runs an edit on a copy of one bin and keeps the copy only when the edit answers true.
    template <typename Edit>
    bool EditBin(std::uint64_t binId, Edit&& edit);

    std::shared_ptr<Data> data_;
};

}  // namespace kvr::project
