#include "editor/project/GraphicNodeResolution.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "editor/project/GraphicRepeaters.h"
#include "editor/project/GraphicValidation.h"
#include "editor/project/TitleAnimation.h"
#include "editor/project/TitleUnitProgram.h"

namespace kvr::project {
namespace {

constexpr double kMinTypingSeconds = 0.05;
constexpr double kMaxTypingSeconds = 60;

vy::Curve Constant(double value) {
    return vy::Curve{value, {}};
}

bool Fail(std::string* error, std::string_view message) {
    if (error) *error = message;
    return false;
}

TextAlign HorizontalAlign(std::int32_t c, TextAlign beyond) {
    if (c <= 0) return TextAlign::Left;
    if (c == 1) return TextAlign::Center;
    if (c == 2) return TextAlign::Right;
    return beyond;
}

TextVerticalAlign VerticalAlign(std::int32_t c) {
    if (c <= 0) return TextVerticalAlign::Top;
    return c == 1 ? TextVerticalAlign::Middle : TextVerticalAlign::Bottom;
}

bool IsTitleSpaceChar(wchar_t c) {
    return IsTitleSpace(c);
}

std::wstring TrimSpaces(const std::wstring& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsTitleSpaceChar);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsTitleSpaceChar).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

// Applies one validated binding's value to its node; a false return has set the error.
bool Apply(const GraphicParameterBinding& binding, const GraphicParameterValue& value, std::int64_t t,
           GraphicNode& node, GraphicBindingTraceEntry& entry, std::string* error) {
    const std::string& property = binding.property;
    const auto mapped = [&](double v) { return v * binding.scale + binding.offset; };
    switch (value.type) {
        case GraphicParameterType::Number: {
            vy::Curve* curve = GraphicNumberProperty(node, property);
            if (!curve) return Fail(error, "A Graphic numeric binding has no target.");
            *curve = Constant(mapped(value.number.Evaluate(t)));
            entry.value.number = *curve;
            return true;
        }
        case GraphicParameterType::Choice: {
            const std::int32_t c = value.choice;
            if (property == "text.align") {
                node.text.align = HorizontalAlign(c, TextAlign::Justify);
            } else if (property == "layout.align") {
                node.text.boxAlign = HorizontalAlign(c, TextAlign::Center);
            } else if (property == "text.vertical-align") {
                node.text.verticalAlign = VerticalAlign(c);
            } else if (property == "layout.vertical-align") {
                node.text.boxVerticalAlign = VerticalAlign(c);
            } else {
                vy::Curve* curve = GraphicNumberProperty(node, property);
                if (!curve) return Fail(error, "A Graphic choice binding has no target.");
                *curve = Constant(mapped(c));
                entry.value = GraphicParameterValue{};
                entry.value.type = GraphicParameterType::Number;
                entry.value.number = *curve;
            }
            return true;
        }
        case GraphicParameterType::Point: {
            const vy::Curve x = Constant(mapped(value.x.Evaluate(t)));
            const vy::Curve y = Constant(mapped(value.y.Evaluate(t)));
            GraphicTransform& transform = node.transform;
            (property == "position" ? transform.positionX : transform.anchorX) = x;
            (property == "position" ? transform.positionY : transform.anchorY) = y;
            entry.value.x = x;
            entry.value.y = y;
            return true;
        }
        case GraphicParameterType::Color: {
            const auto channel = [&](const vy::Curve& c) {
                return std::clamp(mapped(c.Evaluate(t)), 0.0, 1.0);
            };
            const double r = channel(value.color.red), g = channel(value.color.green);
            const double b = channel(value.color.blue), a = channel(value.color.alpha);
            if (property == "text.emphasis-color") {
                if (node.text.program.get()) {
                    for (TitleUnitGroup& group : node.text.program.Mutable().groups)
                        if (!group.match.empty())
                            group.treatment.color = vy::Color{static_cast<float>(r), static_cast<float>(g),
                                                              static_cast<float>(b), static_cast<float>(a)};
                }
            } else {
                GraphicColor& color = property == "fill.color" ? node.fill.color : node.stroke.paint.color;
                color = GraphicColor{Constant(r), Constant(g), Constant(b), Constant(a)};
            }
            return true;
        }
        case GraphicParameterType::Toggle:
            (property == "text.typewriter" ? node.text.typewriter : node.visible) = value.toggle;
            return true;
        case GraphicParameterType::Text:
            if (property != "text.emphasis") {
                node.text.text = value.text;
                return true;
            }
            if (node.text.program.get()) {
                const std::wstring match = TrimSpaces(value.text);
                bool matched = false;
                for (TitleUnitGroup& group : node.text.program.Mutable().groups) {
                    if (group.match.empty()) continue;
                    group.match = match;
                    if (match.empty()) {
                        group.treatment = TitleUnitTreatment{};
                        group.segments.clear();
                    } else if (!ResolveTitleUnitGroupSpans(node.text.text, group).empty()) {
                        matched = true;
                    }
                }
                entry.detail = matched ? "emphasis matched" : "emphasis did not match";
            }
            return true;
        default:
            return Fail(error, "A Graphic binding of this type has no destination.");
    }
}

bool Targets(const GraphicDefinition& definition, const std::string& nodeId, std::string_view property) {
    return std::any_of(
        definition.bindings.begin(), definition.bindings.end(),
        [&](const GraphicParameterBinding& b) { return b.nodeId == nodeId && b.property == property; });
}

void ResolveText(const GraphicDefinition& definition, const GraphicNode& authored, std::int64_t t,
                 GraphicNode& node) {
    GraphicTextNode& text = node.text;
    if (text.typewriter) {
        double d = text.typewriterDuration.Evaluate(t);
        if (!std::isfinite(d) || d < kMinTypingSeconds) d = kMinTypingSeconds;
        d = std::min(d, kMaxTypingSeconds);
        const auto typing =
            static_cast<std::int64_t>(std::llround(d * static_cast<double>(vy::kTicksPerSecond)));
        TitleAnimation animation;
        animation.enabled = true;
        animation.preset = TitleAnimationPreset::Typewriter;
        animation.unit = TitleAnimationUnit::Character;
        animation.entranceDuration = typing;
        const std::int64_t length = definition.defaultDuration < 1 ? typing : definition.defaultDuration;
        text.text = EvaluateTitleAnimationText(text.text, animation, t, length);
    }
    text.text += text.suffix;

    const double cw = definition.canvasWidth;
    const double ch = definition.canvasHeight;
    if (text.layoutBox && cw >= 1 && ch >= 1) {
        const double m = std::max(text.margin.Evaluate(t), 0.0);
        const double aw = std::max(cw - 2 * m, 1.0);
        const double ah = std::max(ch - 2 * m, 1.0);
        const double width = text.boxWidth.Evaluate(t);
        const double height = text.boxHeight.Evaluate(t);
        const double bw = std::min(width > 0 ? width : cw, aw);
        const double bh = std::min(height > 0 ? height : ch, ah);
        const double x = text.boxAlign == TextAlign::Left    ? m + bw / 2
                         : text.boxAlign == TextAlign::Right ? (cw - m) - bw / 2
                                                             : cw / 2;
        const double y = text.boxVerticalAlign == TextVerticalAlign::Top      ? m + bh / 2
                         : text.boxVerticalAlign == TextVerticalAlign::Bottom ? (ch - m) - bh / 2
                                                                              : ch / 2;
        node.transform.positionX = Constant(x);
        node.transform.positionY = Constant(y);
        const double padding = std::max(text.padding.Evaluate(t), 0.0);
        text.boxWidth = Constant(std::max(bw - 2 * padding, 1.0));
        text.boxHeight = Constant(std::max(bh - 2 * padding, 1.0));
    }

    if (definition.bindings.empty() || !Targets(definition, node.id, "text.size")) return;
    const double s0 = authored.text.size.Evaluate(0);
    const double s = text.size.Evaluate(t);
    if (!(s0 > 0) || !(s > 0)) return;
    const double r = s / s0;
    if (!Targets(definition, node.id, "text.box-height")) {
        double h = text.lineHeight.Evaluate(t);
        if (!(h > 0)) h = 1;
        const double lines = 1 + static_cast<double>(std::count(text.text.begin(), text.text.end(), L'\n'));
        text.boxHeight = Constant(std::max(r * authored.text.boxHeight.Evaluate(0), s * h * lines));
    }
    if (!Targets(definition, node.id, "text.box-width"))
        text.boxWidth = Constant(r * authored.text.boxWidth.Evaluate(0));
}

}  // namespace

bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance,
                         std::int64_t time, std::vector<GraphicNode>* nodes, std::string* error,
                         std::vector<GraphicBindingTraceEntry>* trace) {
    if (!nodes) return Fail(error, "A Graphic render has no node destination.");
    if (!ValidateGraphicDefinition(definition, error) ||
        !ValidateGraphicInstance(definition, instance, error))
        return false;
    const std::int64_t t = GraphicSampleTime(definition, time);
    std::vector<GraphicNode>& out = *nodes;
    out = definition.nodes;
    if (trace) trace->clear();

    for (const GraphicParameterBinding& binding : definition.bindings) {
        if (!ValidateGraphicBinding(definition, binding, error)) return false;
        const auto target = std::find_if(out.begin(), out.end(),
                                         [&](const GraphicNode& n) { return n.id == binding.nodeId; });
        const GraphicParameterOverride* override = FindGraphicOverride(instance, binding.parameterId);
        const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, binding.parameterId);
        if (target == out.end() || (!override && !parameter))
            return Fail(error, "A Graphic binding could not resolve its value.");
        const GraphicParameterValue& value = override ? override->value : parameter->defaultValue;
        GraphicBindingTraceEntry entry{binding.parameterId,
                                       binding.nodeId,
                                       binding.property,
                                       value,
                                       override ? "override" : "default",
                                       {}};
        if (!Apply(binding, value, t, *target, entry, error)) return false;
        if (trace) trace->push_back(std::move(entry));
    }

    const std::vector<bool> guides = GraphicNodesInGuides(out);
    for (std::size_t i = 0; i < out.size(); ++i) {
        GraphicNode& node = out[i];
        if ((node.visibleFrom && t < *node.visibleFrom) || (node.visibleUntil && t >= *node.visibleUntil) ||
            guides[i])
            node.visible = false;
        if (node.kind == GraphicNodeKind::Text) ResolveText(definition, definition.nodes[i], t, node);
    }

    if (!ExpandGraphicRepeaters(out, t, error)) return false;
    return ResolveGraphicOutlines(out, t, error);
}

}  // namespace kvr::project
