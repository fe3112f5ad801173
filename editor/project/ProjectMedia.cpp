#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "editor/project/Project.h"
#include "framework/base/Text.h"

namespace kvr::project {

namespace {

std::wstring LastComponent(const std::filesystem::path& path) {
    return vy::ToWide(path.filename().native());
}

void ForgetInBin(Bin& bin, std::uint64_t id) {
    std::erase(bin.mediaIds, id);
    RemoveFromIconOrder(bin, id);
    RemoveFromFreeform(bin, id);
}

void ClearClipMaskTracking(Clip& clip) {
    for (Mask& mask : clip.masks) {
        for (MaskContour& contour : mask.contours) ClearMaskTracking(contour);
    }
}

}  // namespace

MediaItem* Project::AddMedia(MediaItem item, std::uint64_t binId) {
    EnsureUniqueMedia();
    EnsureUniqueMediaIndices();
    EnsureUniqueBins();
    if (item.id != 0) {
        AdoptId(item.id);
    } else {
        item.id = TakeId();
    }
    if (item.fileName.empty() && !item.path.empty()) item.fileName = LastComponent(item.path);
    if (item.name.empty()) item.name = !item.fileName.empty() ? item.fileName : LastComponent(item.path);
    const std::size_t index = data_->media->size();
    const std::uint64_t id = item.id;
    const std::wstring key = MediaPathKey(item.path);
    data_->media->push_back(std::make_shared<MediaItem>(std::move(item)));
    const std::size_t bin = BinIndexOrRoot(binId);
    if (bin != kNoIndex) FileInBin((*data_->bins)[bin], &Bin::mediaIds, id);
    (*data_->mediaIndexById)[id] = index;
    (*data_->mediaIndexByPath)[key] = index;
    data_->modified = true;
    return data_->media->back().get();
}

bool Project::RemoveMedia(std::uint64_t id) {
    const auto found = data_->mediaIndexById->find(id);
    if (found == data_->mediaIndexById->end() || found->second >= data_->media->size()) return false;
    const std::size_t index = found->second;
    EnsureUniqueMedia();
    EnsureUniqueBins();
    data_->media->erase(data_->media->begin() + static_cast<std::ptrdiff_t>(index));
    RebuildMediaIndices();
    for (Bin& bin : *data_->bins) ForgetInBin(bin, id);
    data_->modified = true;
    return true;
}

bool Project::RenameMedia(std::uint64_t id, std::wstring name) {
    const MediaItem* current = std::as_const(*this).FindMedia(id);
    if (name.empty() || !current || current->name == name) return false;
    FindMedia(id)->name = std::move(name);
    data_->modified = true;
    return true;
}

bool Project::SetMediaGeometry(std::uint64_t id, vy::Rational pixelAspect, MediaFieldOrder fieldOrder,
                               MediaAlphaMode alphaMode, std::int32_t rotation, std::int32_t width,
                               std::int32_t height) {
    const MediaItem* current = std::as_const(*this).FindMedia(id);
    if (!current) return false;
    if (pixelAspect.den == 0 || pixelAspect.num < 1) pixelAspect = {1, 1};
    if (fieldOrder == MediaFieldOrder::Source) fieldOrder = MediaFieldOrder::Progressive;
    if (alphaMode == MediaAlphaMode::Source) alphaMode = MediaAlphaMode::Straight;
    rotation %= 360;
    if (rotation < 0) rotation += 360;
    const bool takeSize = current->videoStreams >= 1 && width >= 1 && height >= 1 &&
                          (current->width < 1 || current->height < 1);
    const bool sameAspect = vy::SameRatio(current->pixelAspect, pixelAspect);
    if (!takeSize && current->geometryKnown && sameAspect && current->fieldOrder == fieldOrder &&
        current->alphaMode == alphaMode && current->rotationDegrees == rotation) {
        return false;
    }
    MediaItem* item = FindMedia(id);
    item->pixelAspect = pixelAspect;
    item->fieldOrder = fieldOrder;
    item->alphaMode = alphaMode;
    item->rotationDegrees = rotation;
    if (takeSize) {
        item->width = width;
        item->height = height;
    }
    item->geometryKnown = true;
    data_->modified = true;
    return true;
}

bool Project::SetMediaIdentity(std::uint64_t id, std::uint64_t identityHigh, std::uint64_t identityLow,
                               std::uint64_t fileSize, std::int64_t sourceWriteStamp,
                               std::int64_t sourceChangeStamp, std::int64_t duration, std::int32_t sampleRate,
                               std::int32_t channelCount) {
    const MediaItem* current = std::as_const(*this).FindMedia(id);
    if (!current) return false;
    if (current->identityHigh == identityHigh && current->identityLow == identityLow &&
        current->fileSize == fileSize && current->sourceWriteStamp == sourceWriteStamp &&
        current->sourceChangeStamp == sourceChangeStamp && current->duration == duration &&
        current->sampleRate == sampleRate && current->channelCount == channelCount) {
        return false;
    }
    MediaItem* item = FindMedia(id);
    item->identityHigh = identityHigh;
    item->identityLow = identityLow;
    item->fileSize = fileSize;
    item->sourceWriteStamp = sourceWriteStamp;
    item->sourceChangeStamp = sourceChangeStamp;
    item->duration = duration;
    if (sampleRate >= 1) item->sampleRate = sampleRate;
    if (channelCount >= 1) item->channelCount = channelCount;
    item->offline = false;
    item->offlineReason = MediaOfflineReason::None;
    data_->modified = true;
    return true;
}

bool Project::SetMediaPosterFrame(std::uint64_t id, std::int64_t ticks) {
    const MediaItem* current = std::as_const(*this).FindMedia(id);
    if (!current || current->videoStreams <= 0) return false;
    constexpr std::int64_t kClear = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = kClear;
    if (ticks != kClear) {
        if (current->duration <= 0) return false;
        value = std::clamp<std::int64_t>(ticks, 0, current->duration - 1);
    }
    if (value == current->posterFrame) return false;
    FindMedia(id)->posterFrame = value;
    data_->modified = true;
    return true;
}

bool Project::SetMediaLabelColor(const std::vector<std::uint64_t>& ids, std::int32_t color) {
    if (color < 0 || color > 9 || ids.empty()) return false;
    std::unordered_set<std::uint64_t> seen;
    bool changes = false;
    for (const std::uint64_t id : ids) {
        const MediaItem* item = std::as_const(*this).FindMedia(id);
        if (!seen.insert(id).second || !item) return false;
        changes = changes || item->labelColor != color;
    }
    if (!changes) return false;
    for (const std::uint64_t id : ids) FindMedia(id)->labelColor = color;
    data_->modified = true;
    return true;
}

bool Project::RelinkMedia(std::uint64_t id, MediaItem replacement) {
    if (!std::as_const(*this).FindMedia(id) || replacement.offline || replacement.path.empty()) return false;
    const std::size_t other = MediaIndexByPath(replacement.path);
    if (other != kNoIndex && MediaAt(other).id != id) return false;
    MediaItem* current = FindMedia(id);
    replacement.id = current->id;
    replacement.name = current->name;
    replacement.labelColor = current->labelColor;
    replacement.posterFrame = current->posterFrame;
    replacement.interpretation = current->interpretation;
    replacement.colorOverride = current->colorOverride;
    replacement.optimizedPath.clear();
    replacement.optimizedState = MediaOptimizedState::NotRequested;
    replacement.optimizedWidth = 0;
    replacement.optimizedHeight = 0;
    replacement.optimizedCodec.clear();
    replacement.optimizedError.clear();
    if (replacement.fileName.empty()) replacement.fileName = LastComponent(replacement.path);
    const bool identityChanged =
        current->identityHigh != replacement.identityHigh || current->identityLow != replacement.identityLow;
    *current = std::move(replacement);
    RebuildMediaIndices();
    if (identityChanged) {
        EnsureUniqueSequences();
        for (Sequence& sequence : *data_->sequences) {
            for (Track* track : sequence.AllTracks()) {
                std::vector<std::uint64_t> masked;
                for (const std::shared_ptr<Clip>& clip : track->Clips()) {
                    if (clip->sourceId == id && !clip->masks.empty()) masked.push_back(clip->id);
                }
                for (const std::uint64_t clipId : masked) ClearClipMaskTracking(*track->FindClip(clipId));
            }
        }
    }
    data_->modified = true;
    return true;
}

}  // namespace kvr::project
