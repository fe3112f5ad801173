#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "editor/project/ColorInfoRecord.h"
#include "editor/project/SampleFields.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

using vy::platform::Json;
namespace fs = std::filesystem;

namespace {

template <typename Enum>
struct NamedValue_ {
    Enum value;
    const char* token;
};

// The value whose token is the text, else the fallback.
template <typename Enum, std::size_t N>
Enum ValueOf(const std::array<NamedValue_<Enum>, N>& table, std::string_view token, Enum fallback) {
    for (const NamedValue_<Enum>& entry : table) {
        if (token == entry.token) return entry.value;
    }
    return fallback;
}

// The token of a value, else the table's first token.
template <typename Enum, std::size_t N>
const char* TokenOf(const std::array<NamedValue_<Enum>, N>& table, Enum value) {
    for (const NamedValue_<Enum>& entry : table) {
        if (entry.value == value) return entry.token;
    }
    return table[0].token;
}

constexpr std::array<NamedValue_<MediaFieldOrder>, 4> kFieldOrders = {
    {{MediaFieldOrder::Source, "source"},
     {MediaFieldOrder::Progressive, "progressive"},
     {MediaFieldOrder::UpperFirst, "upperFirst"},
     {MediaFieldOrder::LowerFirst, "lowerFirst"}}};
constexpr std::array<NamedValue_<MediaAlphaMode>, 4> kAlphaModes = {
    {{MediaAlphaMode::Source, "source"},
     {MediaAlphaMode::Straight, "straight"},
     {MediaAlphaMode::Premultiplied, "premultiplied"},
     {MediaAlphaMode::Ignore, "ignore"}}};
constexpr std::array<NamedValue_<MediaRotation>, 5> kRotations = {
    {{MediaRotation::Source, "source"},
     {MediaRotation::None, "none"},
     {MediaRotation::Clockwise90, "clockwise90"},
     {MediaRotation::Clockwise180, "clockwise180"},
     {MediaRotation::Clockwise270, "clockwise270"}}};
constexpr std::array<NamedValue_<MediaAudioChannels>, 5> kAudioChannels = {
    {{MediaAudioChannels::Source, "source"},
     {MediaAudioChannels::Mono, "mono"},
     {MediaAudioChannels::Stereo, "stereo"},
     {MediaAudioChannels::Left, "left"},
     {MediaAudioChannels::Right, "right"}}};
constexpr std::array<NamedValue_<MediaOptimizedState>, 4> kOptimizedStates = {
    {{MediaOptimizedState::NotRequested, "notRequested"},
     {MediaOptimizedState::Queued, "queued"},
     {MediaOptimizedState::Ready, "ready"},
     {MediaOptimizedState::Failed, "failed"}}};

constexpr std::array<std::wstring_view, 7> kStillImageExtensions = {L".png",  L".jpg", L".jpeg", L".tif",
                                                                    L".tiff", L".exr", L".bmp"};
constexpr std::int64_t kNoPosterFrame = std::numeric_limits<std::int64_t>::min();
constexpr const char* kNewerStabilization = "Stabilized by a newer KVR. Analyzing it again on the timeline.";
constexpr const char* kUnreadableStabilization =
    "Its stabilization data could not be read. Analyzing it again on the timeline.";

// A 32-bit field holds the integer read, saturated to its range.
std::int32_t Int32(const Json& value, std::int32_t fallback) {
    return static_cast<std::int32_t>(std::clamp<long long>(value.AsInt(fallback),
                                                           std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

std::wstring PathText(const fs::path& path) {
    return vy::ToWide(path.string());
}

std::string PathUtf8(const fs::path& path) {
    return path.string();
}

// Probes keep the whole keyword text in one entry.
std::wstring JoinKeywords(const std::vector<std::wstring>& keywords) {
    std::wstring joined;
    for (const std::wstring& keyword : keywords) {
        if (!joined.empty()) joined += L", ";
        joined += keyword;
    }
    return joined;
}

// A rational member read without a message: kept when it reads.
void ReadOptionalRational(const Json& object, const char* key, vy::Rational* rational) {
    if (object.Has(key)) ReadRational(object[key], rational, nullptr);
}

bool IsStillImageExtension(const fs::path& path) {
    const std::wstring extension = vy::ToLower(PathText(path.extension()));
    return std::find(kStillImageExtensions.begin(), kStillImageExtensions.end(), extension) !=
           kStillImageExtensions.end();
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && !error;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error) && !error;
}

Json InterpretationJson(const MediaInterpretation& interpretation) {
    Json object = Json::MakeObject();
    object.Set("frameRate", RationalJson(interpretation.frameRate))
        .Set("pixelAspect", RationalJson(interpretation.pixelAspect))
        .Set("fieldOrder", TokenOf(kFieldOrders, interpretation.fieldOrder))
        .Set("alpha", TokenOf(kAlphaModes, interpretation.alpha))
        .Set("rotation", TokenOf(kRotations, interpretation.rotation))
        .Set("audioChannels", TokenOf(kAudioChannels, interpretation.audioChannels))
        .Set("audioStreamIndex", interpretation.audioStreamIndex);
    return object;
}

void ReadInterpretation(const Json& value, MediaInterpretation* interpretation) {
    if (!value.IsObject()) return;
    ReadOptionalRational(value, "frameRate", &interpretation->frameRate);
    ReadOptionalRational(value, "pixelAspect", &interpretation->pixelAspect);
    interpretation->fieldOrder =
        ValueOf(kFieldOrders, value["fieldOrder"].AsString(""), MediaFieldOrder::Source);
    interpretation->alpha = ValueOf(kAlphaModes, value["alpha"].AsString(""), MediaAlphaMode::Source);
    interpretation->rotation = ValueOf(kRotations, value["rotation"].AsString(""), MediaRotation::Source);
    interpretation->audioChannels =
        ValueOf(kAudioChannels, value["audioChannels"].AsString(""), MediaAudioChannels::Source);
    interpretation->audioStreamIndex = Int32(value["audioStreamIndex"], -1);
}

Json MetadataJson(const MediaMetadata& metadata) {
    Json object = Json::MakeObject();
    object.Set("title", vy::ToUtf8(metadata.title))
        .Set("creator", vy::ToUtf8(metadata.creator))
        .Set("description", vy::ToUtf8(metadata.description))
        .Set("rights", vy::ToUtf8(metadata.rights))
        .Set("date", vy::ToUtf8(metadata.date))
        .Set("keywords", vy::ToUtf8(JoinKeywords(metadata.keywords)));
    return object;
}

MediaMetadata ReadMetadata(const Json& value) {
    MediaMetadata metadata;
    metadata.title = value["title"].AsWide(L"");
    metadata.creator = value["creator"].AsWide(L"");
    metadata.description = value["description"].AsWide(L"");
    metadata.rights = value["rights"].AsWide(L"");
    metadata.date = value["date"].AsWide(L"");
    std::wstring keywords = value["keywords"].AsWide(L"");
    if (!keywords.empty()) metadata.keywords.push_back(std::move(keywords));
    return metadata;
}

Json AudioEditJson(const MediaItem& item) {
    Json object = Json::MakeObject();
    object.Set("extracted", true)
        .Set("originMediaId", item.originMediaId)
        .Set("originClipId", item.originClipId)
        .Set("originSourceIn", item.originSourceIn)
        .Set("originSourceOut", item.originSourceOut)
        .Set("extractStart", item.extractStart)
        .Set("handleTicks", item.handleTicks)
        .Set("originStreamIndex", item.originStreamIndex);
    return object;
}

void ReadAudioEdit(const Json& value, MediaItem* item) {
    if (!value.IsObject()) return;
    item->extracted = value["extracted"].AsBool(false);
    item->originMediaId = static_cast<std::uint64_t>(value["originMediaId"].AsInt(0));
    item->originClipId = static_cast<std::uint64_t>(value["originClipId"].AsInt(0));
    item->originSourceIn = value["originSourceIn"].AsInt(0);
    item->originSourceOut = value["originSourceOut"].AsInt(0);
    item->extractStart = value["extractStart"].AsInt(0);
    item->handleTicks = value["handleTicks"].AsInt(0);
    item->originStreamIndex = Int32(value["originStreamIndex"], 0);
}

Json BeatsJson(const MediaBeats& beats) {
    Json object = Json::MakeObject();
    object.Set("bpm", beats.bpm)
        .Set("confidence", beats.confidence)
        .Set("streamIndex", beats.streamIndex)
        .Set("ticks", TicksJson(beats.ticks));
    return object;
}

void ReadBeats(const Json& value, MediaBeats* beats) {
    if (!value.IsObject()) return;
    beats->present = true;
    beats->bpm = value["bpm"].AsDouble(0);
    beats->confidence = value["confidence"].AsDouble(0);
    beats->streamIndex = Int32(value["streamIndex"], 0);
    for (const Json& element : value["ticks"].AsArray()) {
        const std::int64_t tick = element.AsInt(0);
        if (tick >= 0 && (beats->ticks.empty() || tick > beats->ticks.back())) beats->ticks.push_back(tick);
    }
}

void ReadLegacyStabilize(const Json& value, MediaStabilize* legacy) {
    if (!value.IsObject()) return;
    legacy->present = 1;
    legacy->streamIndex = Int32(value["streamIndex"], 0);
    const Json& ticks = value["ticks"];
    const Json& xs = value["x"];
    const Json& ys = value["y"];
    const std::size_t count = std::min({ticks.AsArray().size(), xs.AsArray().size(), ys.AsArray().size()});
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t tick = ticks[i].AsInt(0);
        if (!legacy->ticks.empty() && tick <= legacy->ticks.back()) continue;
        legacy->ticks.push_back(tick);
        legacy->x.push_back(static_cast<float>(xs[i].AsDouble(0)));
        legacy->y.push_back(static_cast<float>(ys[i].AsDouble(0)));
    }
}

Json TrackedTargetJson(const MediaTrackedTarget& target) {
    Json object = Json::MakeObject();
    object.Set("version", target.version)
        .Set("id", target.id)
        .Set("name", vy::ToUtf8(target.name))
        .Set("streamIndex", target.streamIndex)
        .Set("frameRate", RationalJson(target.frameRate))
        .Set("rangeStart", target.rangeStart)
        .Set("frameCount", target.frameCount)
        .Set("seedTime", target.seedTime)
        .Set("seedX", target.seedX)
        .Set("seedY", target.seedY)
        .Set("seedWidth", target.seedWidth)
        .Set("seedHeight", target.seedHeight)
        .Set("analyzedWidth", target.analyzedWidth)
        .Set("analyzedHeight", target.analyzedHeight)
        .Set("identityHigh", static_cast<std::int64_t>(target.identityHigh))
        .Set("identityLow", static_cast<std::int64_t>(target.identityLow))
        .Set("samples", EncodeTrackedTargetSamples(*target.samples));
    return object;
}

// A target whose samples do not decode, or that keeps no frame, is dropped.
std::optional<MediaTrackedTarget> ReadTrackedTarget(const Json& value) {
    MediaTrackedTarget target;
    target.version = static_cast<std::uint32_t>(value["version"].AsInt(1));
    target.id = static_cast<std::uint64_t>(value["id"].AsInt(0));
    target.name = value["name"].AsWide(L"");
    target.streamIndex = Int32(value["streamIndex"], 0);
    ReadRational(value["frameRate"], &target.frameRate, nullptr);
    target.rangeStart = value["rangeStart"].AsInt(0);
    target.frameCount = value["frameCount"].AsInt(0);
    target.seedTime = value["seedTime"].AsInt(0);
    target.seedX = value["seedX"].AsDouble(0);
    target.seedY = value["seedY"].AsDouble(0);
    target.seedWidth = value["seedWidth"].AsDouble(0);
    target.seedHeight = value["seedHeight"].AsDouble(0);
    target.analyzedWidth = Int32(value["analyzedWidth"], 0);
    target.analyzedHeight = Int32(value["analyzedHeight"], 0);
    target.identityHigh = static_cast<std::uint64_t>(value["identityHigh"].AsInt(0));
    target.identityLow = static_cast<std::uint64_t>(value["identityLow"].AsInt(0));
    std::vector<TrackedTargetSample> samples;
    if (!DecodeTrackedTargetSamples(value["samples"].AsString(""), samples) || samples.empty())
        return std::nullopt;
    target.frameCount = std::min<std::int64_t>(target.frameCount, static_cast<std::int64_t>(samples.size()));
    if (target.frameCount <= 0) return std::nullopt;
    target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(std::move(samples));
    return target;
}

Json StabilizationJson(const MediaStabilization& stabilization) {
    Json object = Json::MakeObject();
    object.Set("version", stabilization.version)
        .Set("model", StabilizationModelSlug(static_cast<StabilizationModel>(stabilization.mode)))
        .Set("streamIndex", stabilization.streamIndex)
        .Set("frameRate", RationalJson(stabilization.frameRate))
        .Set("frameCount", stabilization.frameCount)
        .Set("analyzedWidth", stabilization.analyzedWidth)
        .Set("analyzedHeight", stabilization.analyzedHeight)
        .Set("identityHigh", static_cast<std::int64_t>(stabilization.identityHigh))
        .Set("identityLow", static_cast<std::int64_t>(stabilization.identityLow))
        .Set("samples", EncodeStabilizationSamples(*stabilization.samples));
    return object;
}

void ReadStabilization(const Json& value, MediaItem* item) {
    MediaStabilization read;
    read.version = static_cast<std::uint32_t>(value["version"].AsInt(1));
    StabilizationModel model = StabilizationModel::Similarity;
    const bool knownModel = StabilizationModelFromSlug(value["model"].AsString("similarity"), &model);
    read.mode = static_cast<std::uint32_t>(model);
    read.streamIndex = Int32(value["streamIndex"], 0);
    ReadRational(value["frameRate"], &read.frameRate, nullptr);
    read.frameCount = value["frameCount"].AsInt(0);
    read.analyzedWidth = Int32(value["analyzedWidth"], 0);
    read.analyzedHeight = Int32(value["analyzedHeight"], 0);
    read.identityHigh = static_cast<std::uint64_t>(value["identityHigh"].AsInt(0));
    read.identityLow = static_cast<std::uint64_t>(value["identityLow"].AsInt(0));
    std::vector<StabilizationSample> samples;
    const bool decoded =
        DecodeStabilizationSamples(value["samples"].AsString(""), samples) && !samples.empty();
    if (!knownModel || !decoded) {
        item->stabilization.reset();
        item->stabilizationState = StabilizationState::Failed;
        item->stabilizationMessage = vy::ToWide(knownModel ? kUnreadableStabilization : kNewerStabilization);
        return;
    }
    read.frameCount = std::min<std::int64_t>(read.frameCount, static_cast<std::int64_t>(samples.size()));
    read.samples = std::make_shared<const std::vector<StabilizationSample>>(std::move(samples));
    if (read.frameCount <= 0) return;
    item->stabilization = std::move(read);
    item->stabilizationState = StabilizationState::Ready;
}

Json SceneColorsJson(const MediaSceneColors& colors) {
    Json runs{Json::Array{}};
    for (const SceneColorRun& run : colors.runs) {
        Json entry{Json::Array{}};
        entry.Push(run.red).Push(run.green).Push(run.blue).Push(run.duration);
        runs.Push(std::move(entry));
    }
    Json object = Json::MakeObject();
    object.Set("streamIndex", colors.streamIndex)
        .Set("sampleInterval", colors.sampleInterval)
        .Set("runs", std::move(runs));
    return object;
}

void ReadSceneColors(const Json& value, MediaSceneColors* colors) {
    if (!value.IsObject()) return;
    colors->present = true;
    colors->streamIndex = Int32(value["streamIndex"], 0);
    colors->sampleInterval = value["sampleInterval"].AsInt(0);
    const auto channel = [](const Json& component) {
        return static_cast<std::uint8_t>(std::clamp<long long>(component.AsInt(0), 0, 255));
    };
    for (const Json& element : value["runs"].AsArray()) {
        if (!element.IsArray() || element.Size() < 4) continue;
        const SceneColorRun run{channel(element[0]), channel(element[1]), channel(element[2]),
                                element[3].AsInt(0)};
        if (run.duration > 0) colors->runs.push_back(run);
    }
}

void ReadProbedFormat(const Json& value, MediaItem* item) {
    item->width = Int32(value["width"], 0);
    item->height = Int32(value["height"], 0);
    item->videoStreams = Int32(value["videoStreams"], 0);
    item->audioStreams = Int32(value["audioStreams"], 0);
    item->sampleRate = Int32(value["sampleRate"], 0);
    item->channelCount = Int32(value["channelCount"], 0);
    item->codec = value["codec"].AsWide(L"");
    item->pixelFormat = value["pixelFormat"].AsWide(L"");
    item->videoBitDepth = Int32(value["videoBitDepth"], 0);
    if (value.Has("codecProfile")) item->codecProfile = Int32(value["codecProfile"], -99);
    if (value.Has("codecLevel")) item->codecLevel = Int32(value["codecLevel"], -99);
    item->stillImage =
        value.Has("stillImage") ? value["stillImage"].AsBool(false) : IsStillImageExtension(item->path);
    item->animatedImage = value["animatedImage"].AsBool(false);
    if (item->animatedImage) item->stillImage = false;
    const long long loops = value["animatedImageLoopCount"].AsInt(-1);
    item->animatedImageLoopCount =
        loops < 0 ? -1 : static_cast<std::int32_t>(std::min<long long>(loops, 65535));
    for (const Json& family : value["fontFamilies"].AsArray()) {
        std::wstring name = family.AsWide(L"");
        if (!name.empty()) item->fontFamilies.push_back(std::move(name));
    }
}

// A still picture lasts one frame; the old product den x ticks-per-second could overflow, so the
// denominator multiplies inside the 128-bit step instead.
void GiveStillImageOneFrame(MediaItem* item) {
    if (!item->stillImage || item->duration >= 1) return;
    if (item->frameRate.num == 0 || item->frameRate.den == 0) item->frameRate = {25, 1};
    item->duration = vy::detail::MulDivRound(item->frameRate.den, vy::kTicksPerSecond, item->frameRate.num);
}

void SettleLocation(MediaItem* item, const fs::path& projectPath) {
    const fs::path found = LocateProjectMediaImpl(*item, projectPath);
    if (!found.empty()) {
        item->path = found;
        item->offline = false;
        item->offlineReason = MediaOfflineReason::None;
        if (item->fileName.empty()) item->fileName = PathText(found.filename());
        fs::path relative = RelativeMediaPath(found, projectPath);
        if (!relative.empty()) item->relativePath = std::move(relative);
        return;
    }
    item->offline = item->path.empty() || !IsRegularFile(item->path);
    item->offlineReason = item->offline ? MediaOfflineReason::FileMissing : MediaOfflineReason::None;
}

bool HasNegativeMetadata(const MediaItem& item) {
    return item.duration < 0 || item.width < 0 || item.height < 0 || item.videoStreams < 0 ||
           item.audioStreams < 0 || item.sampleRate < 0 || item.channelCount < 0 || item.videoBitDepth < 0 ||
           item.optimizedWidth < 0 || item.optimizedHeight < 0;
}

}  // namespace

Json MediaJson(const MediaItem& item, const fs::path& projectPath) {
    Json object = Json::MakeObject();
    object.Set("id", item.id).Set("path", PathUtf8(item.path)).Set("name", vy::ToUtf8(item.name));
    if (!item.bundledSoundId.empty()) object.Set("bundledSoundId", item.bundledSoundId);
    const std::wstring fileName = item.fileName.empty() ? PathText(item.path.filename()) : item.fileName;
    if (!fileName.empty()) object.Set("fileName", vy::ToUtf8(fileName));
    const fs::path relative =
        item.relativePath.empty() ? RelativeMediaPath(item.path, projectPath) : item.relativePath;
    if (!relative.empty()) object.Set("relativePath", PathUtf8(relative));
    object.Set("identityHigh", item.identityHigh)
        .Set("identityLow", item.identityLow)
        .Set("fileSize", item.fileSize)
        .Set("sourceWriteStamp", item.sourceWriteStamp)
        .Set("sourceChangeStamp", item.sourceChangeStamp);
    if (item.extracted) object.Set("audioEdit", AudioEditJson(item));
    object.Set("duration", item.duration)
        .Set("videoDuration", item.videoDuration)
        .Set("frameRate", RationalJson(item.frameRate))
        .Set("width", item.width)
        .Set("height", item.height)
        .Set("videoStreams", item.videoStreams)
        .Set("audioStreams", item.audioStreams)
        .Set("sampleRate", item.sampleRate)
        .Set("channelCount", item.channelCount)
        .Set("codec", vy::ToUtf8(item.codec))
        .Set("pixelFormat", vy::ToUtf8(item.pixelFormat))
        .Set("videoBitDepth", item.videoBitDepth)
        .Set("stillImage", item.stillImage);
    if (item.codecProfile != -99) object.Set("codecProfile", item.codecProfile);
    if (item.codecLevel != -99) object.Set("codecLevel", item.codecLevel);
    if (item.animatedImage) {
        object.Set("animatedImage", true).Set("animatedImageLoopCount", item.animatedImageLoopCount);
    }
    if (!item.fontFamilies.empty()) {
        Json families{Json::Array{}};
        for (const std::wstring& family : item.fontFamilies) families.Push(vy::ToUtf8(family));
        object.Set("fontFamilies", std::move(families));
    }
    WriteColorInfo(object, "color", item.color);
    // The probed depth is kept raw, 0 meaning not probed.
    object.Set("colorBitDepth", static_cast<unsigned>(item.color.bitDepth));
    WriteColorInfo(object, "colorOverride", item.colorOverride);
    object.Set("pixelAspect", RationalJson(item.pixelAspect))
        .Set("fieldOrder", TokenOf(kFieldOrders, item.fieldOrder))
        .Set("alphaMode", TokenOf(kAlphaModes, item.alphaMode))
        .Set("rotationDegrees", item.rotationDegrees)
        .Set("interpretation", InterpretationJson(item.interpretation))
        .Set("metadata", MetadataJson(item.metadata))
        .Set("offline", item.offline)
        .Set("softwareDecodeOnly", item.softwareDecodeOnly)
        .Set("labelColor", item.labelColor)
        .Set("posterFrame", item.posterFrame)
        .Set("optimizedPath", PathUtf8(item.optimizedPath))
        .Set("optimizedState", TokenOf(kOptimizedStates, item.optimizedState))
        .Set("optimizedWidth", item.optimizedWidth)
        .Set("optimizedHeight", item.optimizedHeight)
        .Set("optimizedCodec", vy::ToUtf8(item.optimizedCodec))
        .Set("optimizedError", vy::ToUtf8(item.optimizedError));
    if (item.beats.present) object.Set("beats", BeatsJson(item.beats));
    Json targets{Json::Array{}};
    for (const MediaTrackedTarget& target : item.trackedTargets) {
        if (target.samples && !target.samples->empty()) targets.Push(TrackedTargetJson(target));
    }
    if (targets.Size() > 0) object.Set("trackedTargets", std::move(targets));
    if (item.stabilization && item.stabilization->samples && !item.stabilization->samples->empty())
        object.Set("stabilization", StabilizationJson(*item.stabilization));
    if (item.sceneColors.present) object.Set("sceneColors", SceneColorsJson(item.sceneColors));
    return object;
}

bool ReadMedia(const Json& value, MediaItem* out, Project* project, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a media object.");
    MediaItem item;
    if (!ReadDocumentId(value["id"], "media item", &item.id, error)) return false;
    if (item.id == 0) return detail::Refuse(error, "A media item has an invalid id.");

    item.path = vy::PathFromUtf8(value["path"].AsString(""));
    item.bundledSoundId = value["bundledSoundId"].AsString("");
    item.fileName = value["fileName"].AsWide(L"");
    item.relativePath = vy::PathFromUtf8(value["relativePath"].AsString(""));
    if (item.fileName.empty() && !item.path.empty()) item.fileName = PathText(item.path.filename());
    item.name = value["name"].AsWide(item.fileName);

    item.identityHigh = value["identityHigh"].AsUint(0);
    item.identityLow = value["identityLow"].AsUint(0);
    item.fileSize = value["fileSize"].AsUint(0);
    item.sourceWriteStamp = value["sourceWriteStamp"].AsInt(0);
    item.sourceChangeStamp = value["sourceChangeStamp"].AsInt(0);
    ReadAudioEdit(value["audioEdit"], &item);

    item.duration = value["duration"].AsInt(0);
    item.videoDuration = value["videoDuration"].AsInt(0);
    if (!ReadRational(value["frameRate"], &item.frameRate, error)) return false;
    ReadProbedFormat(value, &item);
    GiveStillImageOneFrame(&item);

    ReadColorInfo(value, "color", item.color);
    ReadColorInfo(value, "colorOverride", item.colorOverride);
    if (value.Has("pixelAspect")) {
        item.geometryKnown = true;
        ReadRational(value["pixelAspect"], &item.pixelAspect, nullptr);
        if (item.pixelAspect.den == 0 || item.pixelAspect.num < 1) item.pixelAspect = {1, 1};
    }
    item.fieldOrder = ValueOf(kFieldOrders, value["fieldOrder"].AsString(""), item.fieldOrder);
    item.alphaMode = ValueOf(kAlphaModes, value["alphaMode"].AsString(""), item.alphaMode);
    const long long rotation = value["rotationDegrees"].AsInt(0) % 360;
    item.rotationDegrees = static_cast<std::int32_t>(rotation < 0 ? rotation + 360 : rotation);
    ReadInterpretation(value["interpretation"], &item.interpretation);

    item.metadata = ReadMetadata(value["metadata"]);
    const long long colorDepth = value["colorBitDepth"].AsInt(8);
    item.color.bitDepth = static_cast<std::uint8_t>(colorDepth >= 1 && colorDepth <= 255 ? colorDepth : 8);
    item.softwareDecodeOnly = value["softwareDecodeOnly"].AsBool(false);
    item.labelColor = Int32(value["labelColor"], 0);
    item.posterFrame = value.Has("posterFrame") ? value["posterFrame"].AsInt(0) : kNoPosterFrame;
    item.optimizedPath = vy::PathFromUtf8(value["optimizedPath"].AsString(""));
    const std::string optimizedState = value["optimizedState"].AsString("notRequested");
    const auto unknown = static_cast<MediaOptimizedState>(kOptimizedStates.size());
    item.optimizedState = ValueOf(kOptimizedStates, optimizedState, unknown);
    if (item.optimizedState == unknown)
        return detail::Refuse(error, "A media item has an invalid optimized media state.");

    item.optimizedWidth = Int32(value["optimizedWidth"], 0);
    item.optimizedHeight = Int32(value["optimizedHeight"], 0);
    item.optimizedCodec = value["optimizedCodec"].AsWide(L"");
    item.optimizedError = value["optimizedError"].AsWide(L"");
    ReadBeats(value["beats"], &item.beats);
    ReadLegacyStabilize(value["stabilize"], &item.stabilize);

    for (const Json& element : value["trackedTargets"].AsArray()) {
        if (!element.IsObject()) continue;
        if (std::optional<MediaTrackedTarget> target = ReadTrackedTarget(element))
            item.trackedTargets.push_back(std::move(*target));
    }
    if (value["stabilization"].IsObject()) {
        ReadStabilization(value["stabilization"], &item);
    } else if (item.stabilize.present != 0) {
        if (std::optional<MediaStabilization> converted =
                MediaStabilizationFromLegacy(item, item.stabilize)) {
            item.stabilization = std::move(converted);
            item.stabilizationState = StabilizationState::Ready;
        }
    }
    item.stabilize.ticks.clear();
    item.stabilize.x.clear();
    item.stabilize.y.clear();
    ReadSceneColors(value["sceneColors"], &item.sceneColors);

    const fs::path projectPath = project ? project->data().path : fs::path();
    SettleLocation(&item, projectPath);
    if (item.optimizedState == MediaOptimizedState::Ready &&
        (item.optimizedPath.empty() || !Exists(item.optimizedPath))) {
        item.optimizedState = MediaOptimizedState::Queued;
    }
    if (HasNegativeMetadata(item)) return detail::Refuse(error, "A media item contains invalid metadata.");

    if (project) project->AdoptId(item.id);
    if (out) *out = std::move(item);
    return true;
}

}  // namespace kvr::project
