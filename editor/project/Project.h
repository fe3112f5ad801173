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

// The deepest nesting of sequences a project may hold.
inline constexpr int kMaxNestingDepth = 8;

enum class NestSyncState : std::int32_t { NotNested = 0, InSync = 1, OutOfDate = 2, SequenceMissing = 3 };

enum class RemovalRefusal : std::int32_t { None = 0, LastSequence = 1, LockedTrack = 2 };

// What deleting project items takes with it; all empty and None means nothing to do.
struct ProjectItemRemovalImpact {
    std::vector<std::uint64_t> mediaIds;
    std::vector<std::uint64_t> sequenceIds;
    std::vector<std::uint64_t> binIds;
    std::uint64_t selectedBinCount = 0;
    bool selectedBinsHaveContent = false;
    std::uint64_t clipCount = 0;  // clips and transition sounds of surviving sequences
    RemovalRefusal refusal = RemovalRefusal::None;
    std::uint64_t refusalSequenceId = 0;
    std::uint64_t refusalTrackId = 0;

    bool operator==(const ProjectItemRemovalImpact&) const = default;
};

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

    // Id 0 takes a new id; empty names default from the path. Filed in the bin with binId, else in
    // the root bin. Never refuses: duplicates are judged by CheckInvariants.
    MediaItem* AddMedia(MediaItem item, std::uint64_t binId);
    // For the project reader: appends the item as it is and indexes it; the document stays unmodified.
    void AppendMediaForProjectIO(MediaItem item);
    // Takes the item out of the list and every bin; clips that play it stay (see RemoveProjectItems).
    bool RemoveMedia(std::uint64_t id);
    bool RenameMedia(std::uint64_t id, std::wstring name);
    // What probing found about the picture; the size is taken only while it is unknown.
    bool SetMediaGeometry(std::uint64_t id, vy::Rational pixelAspect, MediaFieldOrder fieldOrder,
                          MediaAlphaMode alphaMode, std::int32_t rotation, std::int32_t width,
                          std::int32_t height);
    // The reason is kept only while the item is offline. False when nothing changes or no item has
    // the id.
    bool SetMediaOffline(std::uint64_t id, bool offline, MediaOfflineReason reason);
    // Brings the item online; a sample rate or channel count below 1 is not stored.
    bool SetMediaIdentity(std::uint64_t id, std::uint64_t identityHigh, std::uint64_t identityLow,
                          std::uint64_t fileSize, std::int64_t sourceWriteStamp,
                          std::int64_t sourceChangeStamp, std::int64_t duration, std::int32_t sampleRate,
                          std::int32_t channelCount);
    // The minimum tick value clears; other values are clamped into the item's duration.
    bool SetMediaPosterFrame(std::uint64_t id, std::int64_t ticks);
    // All ids are checked before any item changes.
    bool SetMediaLabelColor(const std::vector<std::uint64_t>& ids, std::int32_t color);
    // Points the item at another file, keeping its id and the user's naming, label, poster frame,
    // interpretation and colour override.
    bool RelinkMedia(std::uint64_t id, MediaItem replacement);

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

    // One sequence that nests another, with how many of its clips reference it.
    struct NestingHost {
        std::uint64_t sequenceId = 0;
        std::wstring name;
        std::int32_t clipCount = 0;

        bool operator==(const NestingHost&) const = default;
    };

    // A new sequence with tracks "V1" and "A1", both targeted and active; out-of-range rates and sizes
    // are corrected. Filed as AddSequence files it.
    Sequence& CreateSequence(std::wstring name, vy::Rational frameRate, std::int32_t width,
                             std::int32_t height, std::int32_t sampleRate, SequenceKind kind,
                             std::uint64_t binId);
    SequenceSettings SequenceSettingsFromMedia(const MediaItem& media) const;
    Sequence& CreateSequenceFrom(const MediaItem& media, std::wstring name);
    // Whether the nesting graph is acyclic and at most kMaxNestingDepth deep, with host holding one
    // more clip of nested when both are given; both 0 checks the graph as it is.
    bool CheckNestingGraph(std::uint64_t hostId, std::uint64_t nestedId) const;
    bool CanNestSequence(std::uint64_t hostId, std::uint64_t nestedId) const;
    std::vector<NestingHost> NestingHosts(std::uint64_t sequenceId) const;
    NestSyncState NestSyncStateOf(const Sequence& holder, const Clip& clip) const;
    // Looks into nested sequences, at most 8 levels deep.
    bool SequenceHasAudioContent(std::uint64_t sequenceId, int depth) const;
    // Does not look into nested sequences.
    bool SequenceHasVideoContent(std::uint64_t sequenceId) const;
    // The length of what the clip plays; 0 when not known.
    std::int64_t KnownSourceDurationFor(const Clip& clip) const;

    // What removing the items would take with it, and whether it must be refused; changes nothing.
    ProjectItemRemovalImpact PreviewProjectItemRemoval(const std::vector<std::uint64_t>& mediaIds,
                                                       const std::vector<std::uint64_t>& sequenceIds,
                                                       const std::vector<std::uint64_t>& binIds) const;
    // Removes the items with the clips and transition sounds that use them; false (nothing changed)
    // when refused or when nothing names an item.
    bool RemoveProjectItems(std::vector<std::uint64_t> mediaIds, std::vector<std::uint64_t> sequenceIds,
                            std::vector<std::uint64_t> binIds);

    // Every rule a whole document must keep; false at the first violation.
    bool CheckInvariants() const;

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
