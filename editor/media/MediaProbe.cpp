#include "editor/media/MediaProbe.h"

#include <numeric>
#include <span>
#include <system_error>

#include "editor/media/AnimatedGifInfo.h"
#include "editor/media/CoreMediaProbe.h"
#include "editor/media/FontFiles.h"
#include "editor/media/MediaFileKind.h"
#include "editor/media/SvgProbe.h"
#include "editor/project/LottieImport.h"
#include "framework/base/Text.h"

namespace kvr::media {

namespace {

using kvr::project::MediaItem;

constexpr std::int64_t kOneFrameAt25 = vy::kTicksPerSecond / 25;
const char* const kNotFound =
    "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
    "source file again.";

bool HasToken(const std::string& text, const std::string& token) {
    return text.find(token) != std::string::npos;
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code code;
    return !path.empty() && std::filesystem::is_regular_file(path, code) && !code;
}

MediaProbeResult NewResult(const std::filesystem::path& path) {
    MediaProbeResult result;
    result.path = path;
    result.item.path = path;
    result.item.name = path.filename().wstring();
    return result;
}

void ApplyIdentity(MediaItem& item, const std::filesystem::path& path) {
    ApplyProbedFileIdentity(item, ReadProbedFileIdentity(path));
}

void ApplyPictureFormat(MediaItem& item, const wchar_t* codec) {
    item.videoStreams = 1;
    item.codec = codec;
    item.pixelFormat = L"bgra";
    item.videoBitDepth = 8;
    item.pixelAspect = {1, 1};
    item.fieldOrder = kvr::project::MediaFieldOrder::Progressive;
    item.alphaMode = kvr::project::MediaAlphaMode::Premultiplied;
    item.rotationDegrees = 0;
    item.geometryKnown = true;
    item.offline = false;
    item.color = {kvr::project::ColorMatrix::Rgb, kvr::project::ColorRange::Full,
                  kvr::project::ColorTransfer::Srgb, kvr::project::ColorPrimaries::Bt709, 8};
}

std::wstring JoinFeatures(const std::vector<std::string>& features) {
    std::wstring joined;
    for (const std::string& feature : features) {
        if (!joined.empty()) joined += L", ";
        joined += vy::ToWide(feature);
    }
    return joined;
}

MediaProbeResult ToProjectResult(CoreMediaProbeResult core) {
    MediaProbeResult result;
    result.path = core.path;
    result.error = std::move(core.error);
    MediaItem& item = result.item;
    item.path = std::move(core.path);
    item.name = std::move(core.name);
    ApplyProbedFileIdentity(item, {core.identityHigh, core.identityLow, core.fileSize, core.sourceWriteStamp,
                                   core.sourceChangeStamp});
    item.duration = core.duration;
    item.videoDuration = core.videoDuration;
    item.frameRate = core.frameRate;
    item.width = core.width;
    item.height = core.height;
    item.videoStreams = core.videoStreams;
    item.audioStreams = core.audioStreams;
    item.sampleRate = core.sampleRate;
    item.channelCount = core.channelCount;
    item.codec = std::move(core.codec);
    item.pixelFormat = std::move(core.pixelFormat);
    item.videoBitDepth = core.videoBitDepth;
    item.codecProfile = core.codecProfile;
    item.codecLevel = core.codecLevel;
    item.pixelAspect = core.pixelAspect;
    item.fieldOrder = core.fieldOrder;
    item.alphaMode = core.alphaMode;
    item.rotationDegrees = core.rotationDegrees;
    item.color = core.color;
    item.metadata = std::move(core.metadata);
    item.offline = core.offline;
    item.geometryKnown = true;
    NormalizeStillImageMetadata(item);
    return result;
}

void ApplyGifRule(MediaItem& item, const AnimatedGifInfo& gif) {
    if (gif.frameCount < 2) {
        item.stillImage = true;
        item.animatedImage = false;
        item.animatedImageLoopCount = -1;
        item.frameRate = {25, 1};
        item.duration = item.videoDuration = kOneFrameAt25;
        return;
    }
    item.stillImage = false;
    item.animatedImage = true;
    item.animatedImageLoopCount = gif.loopCount;
    const std::int64_t centiseconds = gif.DurationCentiseconds();
    if (centiseconds <= 0) return;
    item.duration = item.videoDuration = vy::detail::MulDivRound(centiseconds, vy::kTicksPerSecond, 100);
    const std::int64_t frames = static_cast<std::int64_t>(gif.frameCount) * 100;
    const std::int64_t divisor = std::gcd(frames, centiseconds);
    item.frameRate = {frames / divisor, centiseconds / divisor};
}

std::string CopyText(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

void NormalizeStillImageMetadata(MediaItem& item) {
    item.stillImage = ClassifyMediaFile(item.path) == MediaFileKind::StillImage;
    if (!item.stillImage) return;
    if (item.frameRate.num == 0 || item.frameRate.den == 0) item.frameRate = {25, 1};
    item.duration = vy::detail::MulDivRound(1, item.frameRate.den * vy::kTicksPerSecond, item.frameRate.num);
}

std::string CoreProbeFailureMessage(const std::filesystem::path& path, const std::string& detail) {
    if (!IsRegularFile(path)) return kNotFound;
    std::error_code code;
    if (const std::uintmax_t size = std::filesystem::file_size(path, code); !code && size == 0)
        return "The media file is empty. Recopy or restore the source file, then try again.";
    if (HasToken(detail, "Operation not permitted"))
        return "KVR does not have permission to read this folder. Choose File > Grant Access to Media "
               "Folder... and "
               "select the folder this file is in; every offline item stored there comes back at once. "
               "Decoder "
               "detail: " +
               detail;
    if (HasToken(detail, "Permission denied") || HasToken(detail, "Access is denied"))
        return "KVR cannot read this file. Check its permissions and whether another application has locked "
               "it, then "
               "try again. Decoder detail: " +
               detail;
    if (ClassifyMediaFile(path) != MediaFileKind::None) {
        if (HasToken(detail, "Invalid data found") || HasToken(detail, "End of file"))
            return "The media file is damaged or incomplete. Recopy or restore the source file, then try "
                   "again. "
                   "Decoder detail: " +
                   detail;
        if (HasToken(detail, "no supported video or audio streams"))
            return "The file contains no video or audio stream KVR can edit. Choose a file with a supported "
                   "media "
                   "stream. Decoder detail: " +
                   detail;
        return "KVR could not read this media file. Check that it is complete and supported, then try again. "
               "Decoder detail: " +
               detail;
    }
    return "KVR does not recognize this as a video, audio, image, or font file. Choose a supported media "
           "file. "
           "Decoder detail: " +
           detail;
}

void ApplyLottieProbe(MediaItem& item, const kvr::project::LottieProbe& probe) {
    item.width = probe.width;
    item.height = probe.height;
    ApplyPictureFormat(item, L"lottie");
    item.stillImage = false;
    item.frameRate = probe.frameRate;
    item.duration = item.videoDuration = probe.duration;
    if (!probe.skippedFeatures.empty())
        item.metadata.description =
            L"Some Lottie features are not drawn: " + JoinFeatures(probe.skippedFeatures) + L".";
}

MediaProbeResult ProbeLottieMedia(const std::filesystem::path& path, const std::string& text) {
    MediaProbeResult result = NewResult(path);
    const kvr::project::LottieProbe probe = text.empty()
                                                ? kvr::project::ProbeLottieFile(path)
                                                : kvr::project::ProbeLottieBytes(text, result.item.name);
    if (!probe.error.empty() || probe.width < 1 || probe.height < 1 || probe.duration < 1) {
        result.error = !probe.error.empty() ? probe.error : "KVR could not read this Lottie file.";
        return result;
    }
    ApplyLottieProbe(result.item, probe);
    if (text.empty()) ApplyIdentity(result.item, path);
    return result;
}

MediaProbeResult ProbeSvgMedia(const std::filesystem::path& path, const std::string& text) {
    MediaProbeResult result = NewResult(path);
    const SvgProbe probe = text.empty() ? ProbeSvgFile(path) : ProbeSvgBytes(text);
    if (!probe.error.empty() || probe.width < 1 || probe.height < 1) {
        result.error = probe.error;
        return result;
    }
    MediaItem& item = result.item;
    item.width = probe.width;
    item.height = probe.height;
    ApplyPictureFormat(item, L"svg");
    if (!probe.features.empty()) {
        bool animated = false;
        for (const std::string& feature : probe.features)
            animated = animated || feature.starts_with("SVG animation") || feature == "SVG scripts";
        item.metadata.description =
            L"Some SVG features are not drawn: " + JoinFeatures(probe.features) +
            (animated ? L". This SVG is currently shown as a still image; its animation is "
                        L"not evaluated."
                      : L". Convert those to paths for a complete picture.");
        if (!probe.animationError.empty())
            item.metadata.description += L" " + vy::ToWide(probe.animationError);
    }
    if (text.empty()) ApplyIdentity(item, path);
    if (probe.duration >= 1) {
        item.stillImage = false;
        item.frameRate = {30, 1};
        item.duration = item.videoDuration = probe.duration;
    } else {
        NormalizeStillImageMetadata(item);
    }
    return result;
}

MediaProbeResult ProbeFontMedia(const std::filesystem::path& path) {
    MediaProbeResult result = NewResult(path);
    if (!IsRegularFile(path)) {
        result.error = kNotFound;
        return result;
    }
    OpenTypeFontProbe probe = ProbeOpenTypeFont(path);
    if (!probe.error.empty() || probe.families.empty()) {
        result.error =
            !probe.error.empty() ? probe.error : "The file is not a TrueType or OpenType font KVR can read.";
        return result;
    }
    MediaItem& item = result.item;
    item.fontFamilies = std::move(probe.families);
    item.stillImage = false;
    item.duration = item.videoDuration = 0;
    item.codec = L"opentype";
    item.geometryKnown = true;
    item.offline = false;
    ApplyIdentity(item, path);
    return result;
}

MediaProbeResult ProbeMedia(const std::filesystem::path& path) {
    if (IsLottiePath(path)) return ProbeLottieMedia(path, {});
    if (IsSvgPath(path)) return ProbeSvgMedia(path, {});
    if (IsFontPath(path)) return ProbeFontMedia(path);
    CoreMediaProbeResult core = ProbeMediaCore(path);
    if (!core.error.empty()) core.error = CoreProbeFailureMessage(path, core.error);
    MediaProbeResult result = ToProjectResult(std::move(core));
    if (result.error.empty() && IsAnimatedGifPath(path)) {
        const AnimatedGifInfo gif = ReadAnimatedGifInfo(path);
        if (gif.valid) ApplyGifRule(result.item, gif);
    }
    return result;
}

MediaProbeResult ProbeMedia(const std::filesystem::path& path,
                            std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    const std::uint64_t size = bytes ? bytes->size() : 0;
    const bool lottie = IsLottiePath(path);
    if (lottie || IsSvgPath(path)) {
        const std::string text = CopyText(bytes);
        MediaProbeResult result = lottie ? ProbeLottieMedia(path, text) : ProbeSvgMedia(path, text);
        result.item.fileSize = size;
        return result;
    }
    if (IsFontPath(path)) return ProbeFontMedia(path);
    AnimatedGifInfo gif;
    if (IsAnimatedGifPath(path) && bytes) gif = ReadAnimatedGifInfo(std::span<const std::uint8_t>(*bytes));
    MediaProbeResult result = ToProjectResult(ProbeMediaCore(path, std::move(bytes)));
    if (result.error.empty() && gif.valid) ApplyGifRule(result.item, gif);
    return result;
}

}  // namespace kvr::media
