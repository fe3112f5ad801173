#include "editor/project/GraphicValidation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/Fail.h"

namespace kvr::project {

namespace {

using Message = const char*;

struct NumberProperty {
    std::string_view name;
    vy::Curve& (*curve)(GraphicNode&);
};

constexpr std::array<NumberProperty, 23> kNumberProperties = {{
    {"position.x", [](GraphicNode& n) -> vy::Curve& { return n.transform.positionX; }},
    {"position.y", [](GraphicNode& n) -> vy::Curve& { return n.transform.positionY; }},
    {"scale.x", [](GraphicNode& n) -> vy::Curve& { return n.transform.scaleX; }},
    {"scale.y", [](GraphicNode& n) -> vy::Curve& { return n.transform.scaleY; }},
    {"rotation", [](GraphicNode& n) -> vy::Curve& { return n.transform.rotation; }},
    {"skew.x", [](GraphicNode& n) -> vy::Curve& { return n.transform.skewX; }},
    {"skew.y", [](GraphicNode& n) -> vy::Curve& { return n.transform.skewY; }},
    {"skew.axis", [](GraphicNode& n) -> vy::Curve& { return n.transform.skewAxis; }},
    {"opacity", [](GraphicNode& n) -> vy::Curve& { return n.opacity; }},
    {"stroke.width", [](GraphicNode& n) -> vy::Curve& { return n.stroke.width; }},
    {"stroke.miter-limit", [](GraphicNode& n) -> vy::Curve& { return n.stroke.miterLimit; }},
    {"stroke.dash-offset", [](GraphicNode& n) -> vy::Curve& { return n.stroke.dashOffset; }},
    {"shape.width", [](GraphicNode& n) -> vy::Curve& { return n.shape.width; }},
    {"shape.height", [](GraphicNode& n) -> vy::Curve& { return n.shape.height; }},
    {"shape.corner-radius", [](GraphicNode& n) -> vy::Curve& { return n.shape.cornerRadius; }},
    {"text.size", [](GraphicNode& n) -> vy::Curve& { return n.text.size; }},
    {"text.tracking", [](GraphicNode& n) -> vy::Curve& { return n.text.tracking; }},
    {"text.line-height", [](GraphicNode& n) -> vy::Curve& { return n.text.lineHeight; }},
    {"text.box-width", [](GraphicNode& n) -> vy::Curve& { return n.text.boxWidth; }},
    {"text.box-height", [](GraphicNode& n) -> vy::Curve& { return n.text.boxHeight; }},
    {"text.margin", [](GraphicNode& n) -> vy::Curve& { return n.text.margin; }},
    {"text.padding", [](GraphicNode& n) -> vy::Curve& { return n.text.padding; }},
    {"text.typewriter-duration", [](GraphicNode& n) -> vy::Curve& { return n.text.typewriterDuration; }},
}};

constexpr std::int64_t kMaxSyncOffset = 21'946'982'400'000'000;  // 24 hours of ticks
constexpr std::int32_t kMaxCanvasSide = 16384;

bool IsHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool InRange(double value, double lo, double hi) {
    return value >= lo && value <= hi;
}

// With keys only the key values count; the kept static value is then not the curve's value.
bool CurveInRange(const vy::Curve& curve, double lo, double hi) {
    if (!GraphicCurveIsFinite(curve)) return false;
    if (curve.keys.empty()) return InRange(curve.constant, lo, hi);
    return std::all_of(curve.keys.begin(), curve.keys.end(),
                       [&](const vy::Keyframe& key) { return InRange(key.value, lo, hi); });
}

bool AllCurvesFinite(std::initializer_list<const vy::Curve*> curves) {
    return std::all_of(curves.begin(), curves.end(),
                       [](const vy::Curve* c) { return GraphicCurveIsFinite(*c); });
}

bool IsShapeKind(GraphicNodeKind kind) {
    return kind == GraphicNodeKind::Rectangle || kind == GraphicNodeKind::Ellipse ||
           kind == GraphicNodeKind::Path || kind == GraphicNodeKind::Polystar;
}

bool IsCompoundPath(const GraphicNode& node) {
    return node.kind == GraphicNodeKind::Path && !node.path.sources.empty();
}

bool ValidStop(const GraphicGradientStop& stop) {
    return GraphicCurveIsFinite(stop.offset) && stop.color.IsFinite();
}

bool ValidPaint(const GraphicPaint& paint) {
    if (!paint.color.IsFinite() ||
        !AllCurvesFinite({&paint.opacity, &paint.startX, &paint.startY, &paint.endX, &paint.endY}))
        return false;
    if (paint.kind != GraphicPaintKind::LinearGradient && paint.kind != GraphicPaintKind::RadialGradient)
        return true;
    return paint.stops.size() >= 2 && std::all_of(paint.stops.begin(), paint.stops.end(), ValidStop) &&
           std::all_of(paint.opacityStops.begin(), paint.opacityStops.end(), ValidStop);
}

bool ValidNodeCurves(const GraphicNode& node) {
    const GraphicTransform& t = node.transform;
    const GraphicStroke& s = node.stroke;
    const GraphicTextNode& x = node.text;
    const GraphicPolystarNode& p = node.polystar;
    const GraphicTrim& trim = node.operators.trim;
    const GraphicRepeater& r = node.repeater;
    if (!AllCurvesFinite({&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY,
                          &t.rotation, &t.skewX, &t.skewY, &t.skewAxis, &node.opacity, &s.width,
                          &s.dashOffset}))
        return false;
    if (!std::all_of(s.dashPattern.begin(), s.dashPattern.end(), GraphicCurveIsFinite)) return false;
    for (const GraphicFilter& f : node.filters) {
        if (!f.color.IsFinite() || !AllCurvesFinite({&f.amount, &f.radius, &f.offsetX, &f.offsetY, &f.angle}))
            return false;
    }
    if (!AllCurvesFinite({&x.size, &x.tracking, &x.lineHeight, &x.boxWidth, &x.boxHeight,
                          &x.typewriterDuration, &x.margin, &x.padding, &node.shape.width, &node.shape.height,
                          &node.shape.cornerRadius}))
        return false;
    for (const GraphicPathContour& contour : node.path.contours) {
        if (!AllCurvesFinite({&contour.startX, &contour.startY})) return false;
        for (const GraphicPathSegment& g : contour.segments) {
            if (!AllCurvesFinite({&g.control1X, &g.control1Y, &g.control2X, &g.control2Y, &g.endX, &g.endY}))
                return false;
        }
    }
    if (!AllCurvesFinite({&p.points, &p.outerRadius, &p.innerRadius, &p.outerRoundness, &p.innerRoundness,
                          &node.operators.roundCorners, &trim.start, &trim.end, &trim.offset}))
        return false;
    if (!AllCurvesFinite({&r.copies, &r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX,
                          &r.scaleY, &r.rotation, &r.startOpacity, &r.endOpacity}))
        return false;
    return ValidPaint(node.fill) && ValidPaint(s.paint) &&
           CurveInRange(s.miterLimit, 1, std::numeric_limits<double>::max());
}

bool ValidUnitMotion(const UnitMotion& m) {
    return std::isfinite(m.overlap) && InRange(m.overlap, 0, 1) && m.unitDuration >= 0 &&
           std::isfinite(m.offsetX) && std::isfinite(m.offsetY) && std::isfinite(m.scaleX) &&
           std::isfinite(m.scaleY) && std::isfinite(m.rotation) && std::isfinite(m.skewX) &&
           std::isfinite(m.skewY) && std::isfinite(m.opacity) && std::isfinite(m.colorMix);
}

bool ValidUnitProgram(const TitleUnitProgram& program) {
    for (const TitleUnitGroup& group : program.groups) {
        for (const TitleUnitSpan& span : group.spans) {
            if (span.begin >= span.end) return false;
        }
        if (!std::isfinite(group.treatment.opacity) || group.treatment.opacity < 0) return false;
        for (const TitleUnitSegment& segment : group.segments) {
            if (segment.begin < 0 || (segment.end > 0 && segment.begin >= segment.end) || segment.period < 0)
                return false;
            if (std::any_of(segment.marks.begin(), segment.marks.end(), [](std::int64_t m) { return m < 0; }))
                return false;
            if (!ValidUnitMotion(segment.motion)) return false;
        }
    }
    return true;
}

bool ValidParameterValue(const GraphicParameterValue& value) {
    const MediaFill& m = value.media;
    const bool inSet = m.sourceIn != kUnsetSourcePoint;
    const bool outSet = m.sourceOut != kUnsetSourcePoint;
    if ((inSet && m.sourceIn < 0) || (outSet && m.sourceOut < 0)) return false;
    if (inSet && outSet && m.sourceIn >= m.sourceOut) return false;
    if (m.mediaId == 0 && (inSet || outSet)) return false;
    return AllCurvesFinite({&value.number, &value.x, &value.y}) && value.color.IsFinite() &&
           (value.sound.empty() || IsGraphicIdentifier(value.sound));
}

// Reduced with the sign on the numerator, without negating the most negative 64-bit value.
bool ValidFrameRate(const vy::Rational& rate) {
    if (rate.num == 0) return rate.den > 0;
    if ((rate.num < 0) != (rate.den < 0)) return false;
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const std::uint64_t n0 = magnitude(rate.num);
    const std::uint64_t d0 = magnitude(rate.den);
    const std::uint64_t g = std::gcd(n0, d0);
    const std::uint64_t n = n0 / g;
    const std::uint64_t d = d0 / g;
    constexpr std::uint64_t kMaxPart = 1'000'000;
    if (n < 1 || n > kMaxPart || d < 1 || d > kMaxPart || n > 1000 * d) return false;
    return (d * static_cast<std::uint64_t>(vy::kTicksPerSecond)) % n == 0;
}

const GraphicParameterDefinition* ParameterOfType(const GraphicDefinition& definition, std::string_view id,
                                                  GraphicParameterType type) {
    const GraphicParameterDefinition* p = FindGraphicParameter(definition, id);
    return p && p->type == type ? p : nullptr;
}

Message CheckHeader(const GraphicDefinition& d) {
    if (d.id == 0) return "A Graphic definition has no project id.";
    if (!IsGraphicIdentifier(d.presetId)) return "A Graphic definition has an invalid preset id.";
    if (d.presetVersion == 0) return "A Graphic definition has no preset version.";
    if (!IsHexDigest(d.sourceHash)) return "A Graphic definition has an invalid source hash.";
    if (d.name.empty()) return "A Graphic definition has no name.";
    if (d.canvasWidth < 1 || d.canvasWidth > kMaxCanvasSide || d.canvasHeight < 1 ||
        d.canvasHeight > kMaxCanvasSide)
        return "A Graphic definition has invalid canvas dimensions.";
    // Both parts are known non-negative before they meet, so no sum can wrap.
    if (d.defaultDuration <= 0 || d.introDuration < 0 || d.outroDuration < 0 ||
        d.introDuration > d.defaultDuration - d.outroDuration)
        return "A Graphic definition has invalid timing.";
    return nullptr;
}

Message CheckFonts(const GraphicDefinition& d) {
    std::unordered_set<std::string_view> ids;
    for (const GraphicFontAsset& f : d.fonts) {
        if (!IsGraphicIdentifier(f.id) || !ids.insert(f.id).second || f.family.empty() ||
            f.assetPath.empty() || !IsHexDigest(f.sha256) || f.licenseId.empty() || f.copyright.empty() ||
            f.sourceUrl.empty())
            return "A Graphic definition has an invalid font asset.";
        if (f.supportedScripts.empty()) return "A Graphic font does not declare script coverage.";
    }
    return nullptr;
}

Message CheckParameters(const GraphicDefinition& d) {
    std::unordered_set<std::string_view> ids;
    for (const GraphicParameterDefinition& p : d.parameters) {
        const GraphicParameterValue& v = p.defaultValue;
        if (!IsGraphicIdentifier(p.id) || !ids.insert(p.id).second || p.label.empty() || v.type != p.type ||
            !ValidParameterValue(v) || !std::isfinite(p.minimum) || !std::isfinite(p.maximum) ||
            p.minimum > p.maximum)
            return "A Graphic definition has an invalid parameter.";
        switch (p.type) {
            case GraphicParameterType::Number:
                if (!CurveInRange(v.number, p.minimum, p.maximum))
                    return "A Graphic number parameter default is outside its range.";
                break;
            case GraphicParameterType::Choice:
                if (p.choices.empty() || v.choice < 0 ||
                    static_cast<std::size_t>(v.choice) >= p.choices.size())
                    return "A Graphic choice parameter has an invalid default.";
                break;
            case GraphicParameterType::Point:
                if (!CurveInRange(v.x, p.minimum, p.maximum) || !CurveInRange(v.y, p.minimum, p.maximum))
                    return "A Graphic point parameter default is outside its range.";
                break;
            case GraphicParameterType::Media:
                if (v.media.mediaId != 0) return "A Graphic media parameter cannot default to a media item.";
                break;
            default:
                break;
        }
    }
    return nullptr;
}

Message CheckSoundCues(const GraphicDefinition& d) {
    std::unordered_set<std::string_view> ids;
    std::int64_t previous = 0;
    for (const GraphicSoundCue& cue : d.sounds) {
        if (!IsGraphicIdentifier(cue.id) || !ids.insert(cue.id).second || cue.name.empty() ||
            !(cue.soundId.empty() || IsGraphicIdentifier(cue.soundId)))
            return "A Graphic definition has an invalid sound cue.";
        if (cue.eventTime < 0 || cue.eventTime > d.defaultDuration)
            return "A Graphic sound cue fires outside the package's own length.";
        if (cue.eventTime < previous) return "Graphic sound cues are out of time order.";
        if (!std::isfinite(cue.gainDb) || !InRange(cue.gainDb, -60, 12))
            return "A Graphic sound cue has an invalid gain.";
        if (!cue.parameterId.empty() && !ParameterOfType(d, cue.parameterId, GraphicParameterType::Sound))
            return "A Graphic sound cue names a parameter that is not a Sound.";
        previous = cue.eventTime;
    }
    return nullptr;
}

Message CheckKind(const GraphicDefinition& d, const GraphicNode& node) {
    if (node.kind == GraphicNodeKind::Text) {
        if (static_cast<std::uint32_t>(node.text.align) > 3 ||
            static_cast<std::uint32_t>(node.text.verticalAlign) > 2)
            return "A Graphic text node has invalid alignment.";
        if (!IsGraphicIdentifier(node.text.fontAssetId) || !FindGraphicFont(d, node.text.fontAssetId))
            return "A Graphic text node has no bundled font.";
        if (const TitleUnitProgram* program = node.text.program.get(); program && !ValidUnitProgram(*program))
            return "A Graphic text node has an invalid unit program.";
    } else if (!node.text.program.Empty()) {
        return "A Graphic node that is not text carries a unit program.";
    }
    if (node.kind == GraphicNodeKind::Path) {
        if (node.path.contours.empty() && node.path.sources.empty()) return "A Graphic path has no segments.";
        for (const GraphicPathContour& contour : node.path.contours) {
            if (contour.segments.empty()) return "A Graphic path has a contour with no segments.";
        }
    }
    return nullptr;
}

struct EarlierGroup {
    GraphicNodeRole role = GraphicNodeRole::Content;
};

Message CheckRole(const GraphicNode& node, const std::unordered_map<std::string_view, EarlierGroup>& groups) {
    if (node.role == GraphicNodeRole::Content) return nullptr;
    if (node.kind != GraphicNodeKind::Group) return "A Graphic node that is not a group has a layer role.";
    const auto parent = node.parentId.empty() ? groups.end() : groups.find(node.parentId);
    if (node.role == GraphicNodeRole::Cel) {
        const bool inLayer = parent != groups.end() && (parent->second.role == GraphicNodeRole::Layer ||
                                                        parent->second.role == GraphicNodeRole::GuideLayer ||
                                                        parent->second.role == GraphicNodeRole::MaskLayer);
        if (!inLayer) return "A Graphic cel is not inside a layer.";
    } else if (parent != groups.end() && parent->second.role != GraphicNodeRole::LayerFolder) {
        return "A Graphic layer is inside something other than a layer folder.";
    }
    return nullptr;
}

bool NamesMediaParameter(const GraphicDefinition& d, const std::string& id) {
    return IsGraphicIdentifier(id) && ParameterOfType(d, id, GraphicParameterType::Media);
}

Message CheckNodes(const GraphicDefinition& d) {
    std::unordered_set<std::string_view> ids;
    std::unordered_map<std::string_view, EarlierGroup> groups;
    std::unordered_set<std::string_view> drawnMedia;
    for (const GraphicNode& node : d.nodes) {
        if (node.visibleFrom && node.visibleUntil && *node.visibleUntil < *node.visibleFrom)
            return "A Graphic node has a reversed visibility interval.";
        if (!IsGraphicIdentifier(node.id) || ids.contains(node.id) || node.name.empty() ||
            !ValidNodeCurves(node))
            return "A Graphic definition has an invalid node.";
        if (!node.parentId.empty() && !groups.contains(node.parentId))
            return "A Graphic node has an invalid or forward parent.";
        if (Message m = CheckKind(d, node)) return m;
        if (Message m = CheckRole(node, groups)) return m;
        if (node.kind == GraphicNodeKind::Video) {
            if (!NamesMediaParameter(d, node.videoParameterId))
                return "A Graphic video node does not name a Media parameter.";
            if (!drawnMedia.insert(node.videoParameterId).second)
                return "Two Graphic video nodes draw the same Media parameter.";
        } else if (!node.videoParameterId.empty()) {
            return "A Graphic node that is not a video slot names a Media parameter.";
        }
        if (node.condition != GraphicNodeCondition::Always) {
            if (!NamesMediaParameter(d, node.conditionParameterId))
                return "A conditional Graphic node does not watch a Media parameter.";
        } else if (!node.conditionParameterId.empty()) {
            return "A Graphic node names a watched slot but always draws.";
        }
        ids.insert(node.id);
        if (node.kind == GraphicNodeKind::Group) groups.emplace(node.id, EarlierGroup{node.role});
    }
    return nullptr;
}

using NodeIndex = std::unordered_map<std::string_view, std::size_t>;

NodeIndex IndexNodes(const std::vector<GraphicNode>& nodes) {
    NodeIndex index;
    index.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i].id, i);
    return index;
}

const GraphicNode* Lookup(const std::vector<GraphicNode>& nodes, const NodeIndex& index,
                          std::string_view id) {
    const auto it = index.find(id);
    return it == index.end() ? nullptr : &nodes[it->second];
}

Message CheckOutlines(const GraphicDefinition& d, const NodeIndex& index) {
    for (const GraphicNode& node : d.nodes) {
        const bool compound = IsCompoundPath(node);
        if (node.kind == GraphicNodeKind::Path) {
            for (const std::string& source : node.path.sources) {
                if (source == node.id) return "A Graphic compound path names itself.";
                const GraphicNode* target = Lookup(d.nodes, index, source);
                if (!target) return "A Graphic compound path names a source that is not in the package.";
                if (!(target->kind == GraphicNodeKind::Group || IsShapeKind(target->kind)) ||
                    IsCompoundPath(*target))
                    return "A Graphic compound path source must be a group or a shape other than a compound "
                           "path.";
            }
        }
        if (node.kind == GraphicNodeKind::Polystar && static_cast<std::uint32_t>(node.polystar.type) > 1)
            return "A Graphic polystar has an invalid type.";
        if (node.kind != GraphicNodeKind::Path && !node.path.sources.empty())
            return "Only a Graphic path can carry outline sources.";
        const GraphicOutlineOperators& ops = node.operators;
        if (ops.trim.enabled || !ops.roundCorners.keys.empty() || ops.roundCorners.constant != 0) {
            if (node.kind == GraphicNodeKind::Text || node.kind == GraphicNodeKind::Video || compound)
                return "Outline operators belong on a group or a shape; a compound path takes its outline "
                       "from its "
                       "sources, so put them there.";
            if (ops.trim.enabled && static_cast<std::uint32_t>(ops.trim.mode) > 1)
                return "A Graphic trim has an invalid mode.";
        }
        if (node.repeater.enabled) {
            if (node.kind != GraphicNodeKind::Group) return "Only a Graphic group can repeat its contents.";
            if (static_cast<std::uint32_t>(node.repeater.stacking) > 1)
                return "A Graphic repeater has an invalid stacking.";
        }
        if (node.outlineOnly && !(IsShapeKind(node.kind) && !compound))
            return "Only a shape can be an outline for other paths to draw.";
    }
    return nullptr;
}

Message CheckTransformHierarchy(const GraphicDefinition& d, const NodeIndex& index) {
    std::vector<bool> checked(d.nodes.size(), false);
    std::vector<bool> onChain(d.nodes.size(), false);
    std::vector<std::size_t> chain;
    for (std::size_t start = 0; start < d.nodes.size(); ++start) {
        chain.clear();
        std::size_t current = start;
        while (!checked[current]) {
            if (onChain[current]) return "A Graphic transform hierarchy contains a cycle.";
            onChain[current] = true;
            chain.push_back(current);
            const GraphicNode& node = d.nodes[current];
            const std::string& next = node.transformParentId.empty() ? node.parentId : node.transformParentId;
            if (next.empty()) break;
            const auto parent = index.find(next);
            if (parent == index.end()) return "A Graphic transform parent is missing.";
            if (!node.parentId.empty() && !node.transformParentId.empty() &&
                d.nodes[parent->second].parentId != node.parentId)
                return "A Graphic transform parent is outside its containment scope.";
            current = parent->second;
        }
        for (const std::size_t i : chain) {
            checked[i] = true;
            onChain[i] = false;
        }
    }
    return nullptr;
}

Message CheckStageAndLabels(const GraphicDefinition& d) {
    for (const GraphicParameterDefinition& p : d.parameters) {
        if (p.type != GraphicParameterType::Media) continue;
        const bool drawn = std::any_of(d.nodes.begin(), d.nodes.end(), [&](const GraphicNode& n) {
            return n.kind == GraphicNodeKind::Video && n.videoParameterId == p.id;
        });
        if (!drawn) return "A Graphic media parameter has no video node to draw it.";
    }
    if (!ValidFrameRate(d.frameRate))
        return "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks.";
    const vy::Color& c = d.stageColor;
    for (const float channel : {c.r, c.g, c.b, c.a}) {
        if (!std::isfinite(channel) || !InRange(channel, 0, 1))
            return "A Graphic stage color is out of range.";
    }
    std::unordered_set<std::wstring_view> names;
    std::int64_t previous = 0;
    for (const GraphicLabel& label : d.labels) {
        if (label.name.empty() || !names.insert(label.name).second)
            return "A Graphic label is unnamed or repeated.";
        if (label.time < 0 || label.time >= d.defaultDuration)
            return "A Graphic label is outside the definition's own length.";
        if (label.time < previous) return "Graphic labels are out of time order.";
        previous = label.time;
    }
    return nullptr;
}

Message CheckAuthoring(const GraphicDefinition& d, const NodeIndex& index) {
    const GraphicAuthoring& a = d.authoring;
    if (a.Empty()) return nullptr;
    std::unordered_set<std::string_view> layered;
    for (const GraphicLayerAuthoring& layer : a.layers) {
        if (!index.contains(layer.nodeId) || !layered.insert(layer.nodeId).second)
            return "A Graphic layer's authoring state names a missing or repeated node.";
        if (layer.color < 0 || layer.color > 9) return "A Graphic layer color is not a swatch.";
    }
    for (const GraphicGuide& guide : a.guides) {
        if (!std::isfinite(guide.position) || std::abs(guide.position) > 1'000'000)
            return "A Graphic ruler guide has an invalid position.";
    }
    if (!std::isfinite(a.grid.spacing) || a.grid.spacing <= 0 || a.grid.spacing > kMaxCanvasSide ||
        a.grid.majorEvery < 1 || a.grid.majorEvery > 1000)
        return "A Graphic grid has an invalid spacing.";
    if (a.onion.framesBefore < 0 || a.onion.framesBefore > 100'000 || a.onion.framesAfter < 0 ||
        a.onion.framesAfter > 100'000)
        return "A Graphic onion skin has an invalid range.";
    if (a.onion.anchor && *a.onion.anchor < 0) return "A Graphic onion skin is anchored before zero.";
    for (const GraphicMatchPoint& point : a.matchPoints) {
        const GraphicNode* node = Lookup(d.nodes, index, point.nodeId);
        if (!node || node->kind != GraphicNodeKind::Path)
            return "A Graphic Match Point does not name a path.";
        if (point.label.empty() || point.fromTime < 0 || point.fromTime >= point.toTime ||
            !std::isfinite(point.fromX) || !std::isfinite(point.fromY) || !std::isfinite(point.toX) ||
            !std::isfinite(point.toY))
            return "A Graphic Match Point is invalid.";
    }
    if (a.guideLinks.empty()) return nullptr;
    const std::vector<bool> inGuides = GraphicNodesInGuides(d.nodes);
    for (const GraphicGuideLink& link : a.guideLinks) {
        const auto guide = index.find(link.guideNodeId);
        const auto target = index.find(link.targetNodeId);
        if (guide == index.end() || target == index.end() || !inGuides[guide->second] ||
            inGuides[target->second])
            return "A Graphic guide link does not join a guide to a node that renders.";
    }
    return nullptr;
}

bool SuitsType(GraphicParameterType type, const GraphicNode& node, std::string_view property) {
    const bool text = node.kind == GraphicNodeKind::Text;
    switch (type) {
        case GraphicParameterType::Text:
            return text && (property == "text" || property == "text.emphasis");
        case GraphicParameterType::Number:
            return IsGraphicNumberProperty(property);
        case GraphicParameterType::Color:
            return property == "fill.color" || property == "stroke.color" ||
                   (text && property == "text.emphasis-color");
        case GraphicParameterType::Toggle:
            return property == "visible" || (text && property == "text.typewriter");
        case GraphicParameterType::Choice:
            return IsGraphicNumberProperty(property) ||
                   (text && (property == "text.align" || property == "text.vertical-align" ||
                             property == "layout.align" || property == "layout.vertical-align"));
        case GraphicParameterType::Point:
            return property == "position" || property == "anchor";
        default:
            return false;
    }
}

bool HasContentMatch(const GraphicNode& node) {
    const TitleUnitProgram* program = node.text.program.get();
    return node.kind == GraphicNodeKind::Text && program &&
           std::any_of(program->groups.begin(), program->groups.end(),
                       [](const TitleUnitGroup& g) { return !g.match.empty(); });
}

Message CheckBinding(const GraphicDefinition& d, const GraphicParameterBinding& binding) {
    const GraphicParameterDefinition* p = FindGraphicParameter(d, binding.parameterId);
    const GraphicNode* node = FindGraphicNode(d, binding.nodeId);
    if (!p || !node) return "A Graphic binding references a missing item.";
    if (!std::isfinite(binding.scale) || !std::isfinite(binding.offset))
        return "A Graphic binding has a non-finite transform.";
    if (!SuitsType(p->type, *node, binding.property))
        return "A Graphic binding type does not match its property.";
    if (node->kind == GraphicNodeKind::Video &&
        (binding.property == "skew.x" || binding.property == "skew.y"))
        return "A Graphic binding cannot skew a video slot, because its picture is sampled rather than "
               "generated.";
    if ((binding.property == "text.emphasis" || binding.property == "text.emphasis-color") &&
        !HasContentMatch(*node))
        return "A Graphic emphasis binding targets a text node whose unit program addresses no range by "
               "content.";
    const bool numeric = p->type == GraphicParameterType::Number || p->type == GraphicParameterType::Choice ||
                         p->type == GraphicParameterType::Point;
    if (!numeric && (binding.scale != 1 || binding.offset != 0))
        return "Only numeric Graphic bindings may transform values.";
    return nullptr;
}

Message CheckBindings(const GraphicDefinition& d) {
    for (const GraphicParameterBinding& binding : d.bindings) {
        if (Message m = CheckBinding(d, binding)) return m;
        if (binding.property != "stroke.miter-limit") continue;
        const GraphicParameterDefinition* p = FindGraphicParameter(d, binding.parameterId);
        const double a = p->minimum * binding.scale + binding.offset;
        const double b = p->maximum * binding.scale + binding.offset;
        if (!std::isfinite(a) || !std::isfinite(b) || std::min(a, b) < 1)
            return "A Graphic miter-limit binding can produce a value below 1.";
    }
    return nullptr;
}

Message CheckDefinition(const GraphicDefinition& d) {
    for (Message (*check)(const GraphicDefinition&) :
         {CheckHeader, CheckFonts, CheckParameters, CheckSoundCues, CheckNodes}) {
        if (Message m = check(d)) return m;
    }
    const NodeIndex index = IndexNodes(d.nodes);
    if (Message m = CheckOutlines(d, index)) return m;
    if (Message m = CheckTransformHierarchy(d, index)) return m;
    if (Message m = CheckStageAndLabels(d)) return m;
    if (Message m = CheckAuthoring(d, index)) return m;
    return CheckBindings(d);
}

Message CheckInstance(const GraphicDefinition& d, const GraphicInstance& instance) {
    if (instance.definitionId != d.id) return "A Graphic instance references the wrong definition.";
    if (instance.syncOffset < -kMaxSyncOffset || instance.syncOffset > kMaxSyncOffset)
        return "A Graphic instance has an invalid sync offset.";
    std::unordered_set<std::string_view> seen;
    for (const GraphicParameterOverride& o : instance.overrides) {
        const GraphicParameterDefinition* p = FindGraphicParameter(d, o.parameterId);
        const GraphicParameterValue& v = o.value;
        if (!p || !seen.insert(o.parameterId).second || v.type != p->type || !ValidParameterValue(v))
            return "A Graphic instance has an invalid parameter override.";
        switch (p->type) {
            case GraphicParameterType::Point:
                if (!CurveInRange(v.x, p->minimum, p->maximum) || !CurveInRange(v.y, p->minimum, p->maximum))
                    return "A Graphic point override is outside its range.";
                break;
            case GraphicParameterType::Choice:
                if (v.choice < 0 || static_cast<std::size_t>(v.choice) >= p->choices.size())
                    return "A Graphic instance has an invalid choice override.";
                break;
            case GraphicParameterType::Number:
                if (!CurveInRange(v.number, p->minimum, p->maximum))
                    return "A Graphic number override is outside its range.";
                break;
            default:
                break;
        }
    }
    return nullptr;
}

}  // namespace

bool IsGraphicIdentifier(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

vy::Curve* GraphicNumberProperty(GraphicNode& node, std::string_view property) {
    for (const NumberProperty& entry : kNumberProperties) {
        if (entry.name == property) return &entry.curve(node);
    }
    return nullptr;
}

bool IsGraphicNumberProperty(std::string_view property) {
    return std::any_of(kNumberProperties.begin(), kNumberProperties.end(),
                       [&](const NumberProperty& entry) { return entry.name == property; });
}

bool ValidateGraphicBinding(const GraphicDefinition& definition, const GraphicParameterBinding& binding,
                            std::string* error) {
    const Message message = CheckBinding(definition, binding);
    if (message) detail::Fail(error, message);
    return !message;
}

bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* error) {
    const Message message = CheckDefinition(definition);
    if (message) detail::Fail(error, message);
    return !message;
}

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* error) {
    const Message message = CheckInstance(definition, instance);
    if (message) detail::Fail(error, message);
    return !message;
}

}  // namespace kvr::project
