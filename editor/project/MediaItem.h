#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/TimeBase.h"

namespace kvr::project {

enum class MediaFieldOrder : std::uint8_t { Source = 0, Progressive = 1, UpperFirst = 2, LowerFirst = 3 };
enum class MediaAlphaMode : std::uint8_t { Source = 0, Straight = 1, Premultiplied = 2, Ignore = 3 };
enum class MediaRotation : std::uint8_t {
    Source = 0,
    None = 1,
    Clockwise90 = 2,
    Clockwise180 = 3,
    Clockwise270 = 4
};
enum class MediaAudioChannels : std::uint8_t { Source = 0, Mono = 1, Stereo = 2, Left = 3, Right = 4 };

// The user's overrides of what the file says; zero means "as the source says".
struct MediaInterpretation {
    vy::Rational frameRate{0, 1};
    vy::Rational pixelAspect{0, 1};
    MediaFieldOrder fieldOrder = MediaFieldOrder::Source;
    MediaAlphaMode alpha = MediaAlphaMode::Source;
    MediaRotation rotation = MediaRotation::Source;
    MediaAudioChannels audioChannels = MediaAudioChannels::Source;
    std::int32_t audioStreamIndex = -1;  // -1 = not overridden

    // The rates compare as ratios (30/1 equals 60/2), through 128-bit cross products.
    bool operator==(const MediaInterpretation& other) const;
};

enum class ColorMatrix : std::uint8_t { Auto = 0, Rgb = 1, Bt601 = 2, Bt709 = 3, Bt2020 = 4 };
enum class ColorRange : std::uint8_t { Auto = 0, Limited = 1, Full = 2 };
enum class ColorTransfer : std::uint8_t {
    Auto = 0,
    Srgb = 1,
    Bt1886 = 2,
    Gamma22 = 3,
    Linear = 4,
    Pq = 5,
    Hlg = 6
};
enum class ColorPrimaries : std::uint8_t { Auto = 0, Bt601 = 1, Bt709 = 2, Bt2020 = 3, Dcip3 = 4 };

// Stored tokens; a value outside the enumeration gives "auto".
const char* ColorMatrixToken(ColorMatrix matrix);
const char* ColorRangeToken(ColorRange range);
const char* ColorTransferToken(ColorTransfer transfer);
const char* ColorPrimariesToken(ColorPrimaries primaries);
// The stored tokens and their common aliases, exactly; false (also for null text) leaves *out untouched.
bool ParseColorMatrix(const char* text, ColorMatrix& out);
bool ParseColorRange(const char* text, ColorRange& out);
bool ParseColorTransfer(const char* text, ColorTransfer& out);
bool ParseColorPrimaries(const char* text, ColorPrimaries& out);

struct ColorInfo {
    ColorMatrix matrix = ColorMatrix::Auto;
    ColorRange range = ColorRange::Auto;
    ColorTransfer transfer = ColorTransfer::Auto;
    ColorPrimaries primaries = ColorPrimaries::Auto;
    std::uint8_t bitDepth = 8;

    bool operator==(const ColorInfo&) const = default;
};

struct MediaMetadata {
    std::wstring title;
    std::wstring creator;
    std::wstring description;
    std::wstring rights;
    std::wstring date;
    std::vector<std::wstring> keywords;
};

struct MediaBeats {
    std::vector<std::int64_t> ticks;  // source ticks of the beats
    double bpm = 0;
    double confidence = 0;
    std::int32_t streamIndex = 0;
    bool present = false;

    bool operator==(const MediaBeats&) const = default;
};

// The older, translation-only stabilize offsets.
struct MediaStabilize {
    std::vector<std::int64_t> ticks;  // strictly increasing
    std::vector<float> x;             // one per tick, fractions of the picture
    std::vector<float> y;
    std::int32_t streamIndex = 0;
    std::int32_t present = 0;
};

// One run of similar scene colour.
struct SceneColorRun {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::int64_t duration = 0;  // ticks

    bool operator==(const SceneColorRun&) const = default;
};

struct MediaSceneColors {
    std::vector<SceneColorRun> runs;
    std::int64_t sampleInterval = 0;
    std::int32_t streamIndex = 0;
    bool present = false;

    bool operator==(const MediaSceneColors&) const = default;
};

struct TrackedTargetSample {
    float x = 0;  // target centre, normalised frame coordinates
    float y = 0;
    std::uint8_t found = 0;
    std::uint8_t flags = 0;  // bit 0: not to be used as a measured position
};

struct MediaTrackedTarget {
    std::uint32_t version = 0;
    std::uint64_t id = 0;
    std::wstring name;
    std::int32_t streamIndex = 0;
    vy::Rational frameRate{0, 1};
    std::int64_t rangeStart = 0;
    std::int64_t frameCount = 0;
    std::int64_t seedTime = 0;
    double seedX = 0;
    double seedY = 0;
    double seedWidth = 0;
    double seedHeight = 0;
    std::int32_t analyzedWidth = 0;
    std::int32_t analyzedHeight = 0;
    // Immutable and shared between copies; compared by identity, not content.
    std::shared_ptr<const std::vector<TrackedTargetSample>> samples;
    std::uint64_t identityHigh = 0;
    std::uint64_t identityLow = 0;

    // Frame rates compare as numbers (30000/1001 equals 60000/2002).
    bool operator==(const MediaTrackedTarget& other) const;
};

enum class StabilizationModel : std::uint32_t { Translation = 0, Similarity = 1, Homography = 2 };

struct StabilizationSample {
    float dx = 0;  // motion since the previous frame, pixels of the analysed size
    float dy = 0;
    float rotation = 0;
    float scale = 0;
    std::uint8_t confidence = 0;  // 0 = no measurement
};

// The model-based stabilization result.
struct MediaStabilization {
    std::uint32_t version = 0;
    std::uint32_t mode = 0;  // the StabilizationModel the samples follow
    std::int32_t streamIndex = 0;
    vy::Rational frameRate{0, 1};
    std::int64_t frameCount = 0;
    std::int32_t analyzedWidth = 0;
    std::int32_t analyzedHeight = 0;
    std::shared_ptr<const std::vector<StabilizationSample>> samples;  // immutable, shared between copies
    std::uint64_t identityHigh = 0;
    std::uint64_t identityLow = 0;
};

enum class MediaOptimizedState : std::uint32_t { NotRequested = 0, Queued = 1, Ready = 2, Failed = 3 };
enum class MediaOfflineReason : std::uint32_t {
    None = 0,
    FileMissing = 1,
    FileChanged = 2,
    VolumeUnreachable = 3
};
enum class StabilizationState : std::uint32_t { None = 0, Queued = 1, Analysing = 2, Ready = 3, Failed = 4 };

// One source file of a project (or a sound carried inside the program).
struct MediaItem {
    std::uint64_t id = 0;
    std::string bundledSoundId;  // empty for files
    std::filesystem::path path;
    std::wstring name;
    std::wstring fileName;
    std::filesystem::path relativePath;  // from the project file, to relocate moved projects
    std::uint64_t identityHigh = 0;      // recognises the file after a move
    std::uint64_t identityLow = 0;
    std::uint64_t fileSize = 0;
    std::int64_t sourceWriteStamp = 0;
    std::int64_t sourceChangeStamp = 0;
    std::int64_t duration = 0;
    std::int64_t videoDuration = 0;
    vy::Rational frameRate{0, 1};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t videoStreams = 0;
    std::int32_t audioStreams = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    std::wstring codec;
    std::wstring pixelFormat;
    std::int32_t videoBitDepth = 0;
    std::int32_t codecProfile = -99;  // -99 = not reported
    std::int32_t codecLevel = -99;
    bool stillImage = false;
    bool animatedImage = false;
    std::int32_t animatedImageLoopCount = -1;  // -1 = not given
    std::vector<std::wstring> fontFamilies;
    vy::Rational pixelAspect{1, 1};
    MediaFieldOrder fieldOrder = MediaFieldOrder::Progressive;
    MediaAlphaMode alphaMode = MediaAlphaMode::Straight;
    std::int32_t rotationDegrees = 0;
    bool geometryKnown = false;  // the geometry fields hold probed values
    MediaInterpretation interpretation;
    ColorInfo color;
    ColorInfo colorOverride;  // zero members fall back to color
    MediaMetadata metadata;
    bool offline = false;
    MediaOfflineReason offlineReason = MediaOfflineReason::None;  // not stored in the project file
    bool softwareDecodeOnly = false;
    std::int32_t labelColor = 0;
    std::int64_t posterFrame = std::numeric_limits<std::int64_t>::min();  // minimum = none chosen
    std::filesystem::path optimizedPath;
    MediaOptimizedState optimizedState = MediaOptimizedState::NotRequested;
    std::int32_t optimizedWidth = 0;
    std::int32_t optimizedHeight = 0;
    std::wstring optimizedCodec;
    std::wstring optimizedError;
    MediaBeats beats;
    MediaStabilize stabilize;
    MediaSceneColors sceneColors;
    std::vector<MediaTrackedTarget> trackedTargets;
    StabilizationState stabilizationState = StabilizationState::None;  // not stored in the project file
    std::optional<MediaStabilization> stabilization;
    std::wstring stabilizationMessage;  // the analysis's last word; not stored in the project file
    std::wstring unsavedText;           // run-time only
    bool extracted = false;             // sound extracted from another item for sound editing
    std::uint64_t originMediaId = 0;
    std::uint64_t originClipId = 0;
    std::int64_t originSourceIn = 0;
    std::int64_t originSourceOut = 0;
    std::int64_t extractStart = 0;
    std::int64_t handleTicks = 0;
    std::int32_t originStreamIndex = 0;

    // The channel count after the interpretation's override, 0 to 64.
    std::int32_t EffectiveAudioChannelCount() const;
};

// "Video" or "Audio", numbered from 1 when the item has more than one such stream.
std::wstring MediaStreamLabel(bool video, std::int32_t index, std::int32_t count);

// True when the item's stabilization analysis was made for other content than the item now has;
// an analysis or an item without an identity is never stale.
bool StabilizationIsStale(const MediaItem& item);

// Converts the older offsets; none when they are not present or not consistent.
std::optional<MediaStabilization> MediaStabilizationFromLegacy(const MediaItem& item,
                                                               const MediaStabilize& legacy);

}  // namespace kvr::project
