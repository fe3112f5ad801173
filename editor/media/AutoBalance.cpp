#include "editor/media/AutoBalance.h"

#include <algorithm>
#include <optional>

#include "editor/media/VideoDecoder.h"
#include "framework/base/Text.h"

namespace kvr::media {
namespace {

const std::filesystem::path& PathInUse(const kvr::project::MediaItem& item) {
    return item.optimizedState == kvr::project::MediaOptimizedState::Ready && !item.optimizedPath.empty()
               ? item.optimizedPath
               : item.path;
}

std::string FileNameOf(const kvr::project::MediaItem& item) {
    const std::filesystem::path name = PathInUse(item).filename();
    if (!name.empty()) return name.string();
    if (!item.name.empty()) return vy::ToUtf8(item.name);
    return "the media file";
}

std::string WithDecoderText(std::string text, const std::string& decoderError) {
    if (!decoderError.empty()) text += ": " + decoderError;
    return text + ".";
}

}  // namespace

vy::look::LookImage DecodeAutoBalanceFrame(const kvr::project::MediaItem& item, std::int64_t time,
                                           const std::atomic<bool>& cancel, std::string* error) {
    const auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return vy::look::LookImage{};
    };
    if (item.videoStreams <= 0 || PathInUse(item).empty())
        return fail("This clip has no picture to balance.");
    if (item.offline) return fail("The media is offline. Relink it first.");
    kvr::project::MediaItem copy = item;
    copy.softwareDecodeOnly = true;
    VideoDecoder decoder;
    if (!decoder.Open(copy, nullptr, nullptr))
        return fail(WithDecoderText(FileNameOf(item) + " could not be decoded", decoder.LastError()));

    const std::int64_t limit = item.videoDuration > 0 ? item.videoDuration : item.duration;
    const std::int64_t lastTick = limit >= 2 ? limit - 1 : 0;
    const std::int64_t target = std::clamp<std::int64_t>(time, 0, lastTick);
    if (!decoder.Seek(target))
        return fail(FileNameOf(item) + " could not seek to the frame at the playhead.");

    std::optional<VideoFrame> candidate;
    for (int i = 0; i < 1200; ++i) {
        if (cancel.load()) return fail("Auto Balance was canceled.");
        std::optional<VideoFrame> frame = decoder.DecodeNext();
        if (!frame) break;
        if (!frame->pixels || frame->width <= 0 || frame->height <= 0) continue;
        const std::int64_t duration = std::max<std::int64_t>(frame->duration, 0);
        const bool accepted = item.stillImage || frame->pts >= target || target < frame->pts + duration;
        candidate = std::move(frame);
        if (accepted) break;
    }
    if (!candidate)
        return fail(WithDecoderText(FileNameOf(item) + " has no readable picture", decoder.LastError()));
    const std::uint32_t stride =
        candidate->rowBytes ? candidate->rowBytes : static_cast<std::uint32_t>(candidate->width) * 4;
    if (candidate->pixels->size() <
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(candidate->height))
        return fail(WithDecoderText(FileNameOf(item) + " has no readable picture", decoder.LastError()));
    return vy::look::LookImageFromBgra8(candidate->pixels->data(), candidate->width, candidate->height,
                                        stride, 256);
}

}  // namespace kvr::media
