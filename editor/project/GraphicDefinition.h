#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/GraphicNode.h"
#include "editor/project/GraphicParameterValue.h"
#include "framework/core/Color.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

struct GraphicInstance;
struct GraphicParameterOverride;

enum class GraphicFitMode : std::uint32_t { Fit = 0, Stretch = 1 };
enum class GraphicFitAnchor : std::uint32_t {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};
enum class GraphicGuideOrientation : std::uint32_t { Horizontal = 0, Vertical = 1 };

struct GraphicFontAsset {
    std::string id;
    std::wstring family;
    std::string assetPath;  // where the font file is found
    std::string sha256;     // hexadecimal digest of the file
    std::string licenseId;
    std::string copyright;
    std::string sourceUrl;
    std::vector<std::string> supportedScripts;
};

struct GraphicSoundCue {
    std::string id;
    std::wstring name;
    std::string soundId;
    std::string parameterId;     // a parameter that chooses the sound, or empty
    std::int64_t eventTime = 0;  // ticks from the graphic's start
    double gainDb = 0;
};

// A user parameter that a clip may override.
struct GraphicParameterDefinition {
    std::string id;
    std::wstring label;
    std::wstring group;
    GraphicParameterType type = GraphicParameterType::Text;
    GraphicParameterValue defaultValue;
    double minimum = 0;
    double maximum = 1;
    bool keyframable = false;
    std::vector<std::wstring> choices;
    std::wstring detail;
};

// A number drives the property as value x scale + offset.
struct GraphicParameterBinding {
    std::string parameterId;
    std::string nodeId;
    std::string property;
    double scale = 1;
    double offset = 0;
};

struct GraphicLabel {
    std::wstring name;
    std::int64_t time = 0;
};

struct GraphicLayerAuthoring {
    std::string nodeId;
    std::int32_t color = 0;  // a label swatch, 0 to 9
    bool outline = false;    // shown as an outline while editing

    bool operator==(const GraphicLayerAuthoring&) const = default;
};

struct GraphicGuide {
    GraphicGuideOrientation orientation = GraphicGuideOrientation::Vertical;
    double position = 0;

    bool operator==(const GraphicGuide&) const = default;
};

struct GraphicMatchPoint {
    std::string nodeId;
    std::wstring label;
    std::int64_t fromTime = 0;
    std::int64_t toTime = 0;
    double fromX = 0;
    double fromY = 0;
    double toX = 0;
    double toY = 0;

    bool operator==(const GraphicMatchPoint&) const = default;
};

struct GraphicGuideLink {
    std::string guideNodeId;
    std::string targetNodeId;

    bool operator==(const GraphicGuideLink&) const = default;
};

struct GraphicAuthoringGrid {
    bool visible = false;
    bool snap = false;
    double spacing = 10;
    std::int64_t majorEvery = 10;  // lines per major line

    bool operator==(const GraphicAuthoringGrid&) const = default;
};

struct GraphicAuthoringOnion {
    bool enabled = false;
    bool outlines = false;
    std::int32_t framesBefore = 2;
    std::int32_t framesAfter = 2;
    std::optional<std::int64_t> anchor;  // a fixed time instead of the neighbouring frames

    bool operator==(const GraphicAuthoringOnion&) const = default;
};

// What the graphics editor keeps with a definition.
struct GraphicAuthoring {
    std::vector<GraphicLayerAuthoring> layers;
    std::vector<GraphicGuide> guides;
    GraphicAuthoringGrid grid;
    GraphicAuthoringOnion onion;
    std::vector<GraphicMatchPoint> matchPoints;
    std::vector<GraphicGuideLink> guideLinks;

    bool operator==(const GraphicAuthoring&) const = default;
    bool Empty() const { return *this == GraphicAuthoring{}; }
};

// A motion-graphic package that graphic clips instantiate. Copies share nothing.
struct GraphicDefinition {
    std::uint64_t id = 0;
    std::string presetId;  // the built-in preset it came from
    std::uint32_t presetVersion = 1;
    std::string sourceHash;  // hexadecimal SHA-256 of the imported source
    std::wstring name;
    std::wstring category;
    std::int32_t canvasWidth = 1920;  // 1 to 16384
    std::int32_t canvasHeight = 1080;
    GraphicFitMode fit = GraphicFitMode::Fit;
    GraphicFitAnchor fitAnchor = GraphicFitAnchor::Center;
    std::int64_t defaultDuration = 0;
    std::int64_t introDuration = 0;
    std::int64_t outroDuration = 0;
    std::vector<GraphicFontAsset> fonts;
    std::vector<GraphicSoundCue> sounds;
    std::vector<GraphicParameterDefinition> parameters;  // in display order
    std::vector<GraphicParameterBinding> bindings;
    std::vector<GraphicNode> nodes;  // the whole tree, flat, in stored order
    std::wstring description;
    vy::Rational frameRate{0, 1};  // 0/1 = none; kept unreduced
    bool frameQuantize = false;    // animate on the graphic's own frames
    vy::Color stageColor{1, 1, 1, 1};
    std::vector<GraphicLabel> labels;  // named times
    GraphicAuthoring authoring;
};

// The definition's parameter with that key, or null.
const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition,
                                                       std::string_view key);
// A clip's override of a parameter key, or null.
const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance, std::string_view key);
// Only imported Lottie scenes loop; they do unless the clip or the definition turns "loop" off.
bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance);

}  // namespace kvr::project
