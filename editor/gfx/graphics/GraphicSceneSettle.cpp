#include "editor/gfx/graphics/GraphicSceneSettle.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "editor/project/Saturating.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {
namespace {

constexpr double kMinTypingSeconds = 0.05;
constexpr double kMaxTypingSeconds = 60;

// An upper bound from the data alone: the latest key or visibility edge anywhere.
struct SceneSettle {
    bool settles = true;
    std::int64_t time = 0;

    void Raise(std::int64_t t) { time = std::max(time, t); }
    void Raise(const vy::Curve& curve) {
        for (const vy::Keyframe& key : curve.keys) Raise(key.time);
    }
    void Raise(std::initializer_list<const vy::Curve*> curves) {
        for (const vy::Curve* curve : curves) Raise(*curve);
    }
    void Raise(const GraphicColor& color) { Raise({&color.red, &color.green, &color.blue, &color.alpha}); }
    void Raise(const GraphicPaint& paint) {
        Raise(paint.opacity);
        for (const GraphicGradientStop& stop : paint.opacityStops) Raise({&stop.offset, &stop.color.alpha});
        Raise(paint.color);
        Raise({&paint.startX, &paint.startY, &paint.endX, &paint.endY});
        for (const GraphicGradientStop& stop : paint.stops) {
            Raise(stop.offset);
            Raise(stop.color);
        }
    }
    void Raise(const GraphicParameterValue& value) {
        Raise(value.number);
        Raise(value.color);
        Raise({&value.x, &value.y});
    }
};

const GraphicParameterValue* BindingValue(const GraphicDefinition& definition,
                                          const GraphicInstance& instance,
                                          const GraphicParameterBinding& binding) {
    if (const GraphicParameterOverride* o = FindGraphicOverride(instance, binding.parameterId))
        return &o->value;
    if (const GraphicParameterDefinition* p = FindGraphicParameter(definition, binding.parameterId))
        return &p->defaultValue;
    return nullptr;
}

void RaiseTypewriter(const GraphicDefinition& definition, const GraphicInstance& instance,
                     const GraphicNode& node, SceneSettle& settle) {
    bool typewriter = node.text.typewriter;
    double seconds = node.text.typewriterDuration.Evaluate(0);
    for (const GraphicParameterBinding& binding : definition.bindings) {
        if (binding.nodeId != node.id) continue;
        const GraphicParameterValue* value = BindingValue(definition, instance, binding);
        if (!value) continue;
        if (binding.property == "text.typewriter" && value->type == GraphicParameterType::Toggle)
            typewriter = value->toggle;
    }
    if (!typewriter) return;
    for (const GraphicParameterBinding& binding : definition.bindings) {
        if (binding.nodeId != node.id || binding.property != "text.typewriter-duration") continue;
        const GraphicParameterValue* value = BindingValue(definition, instance, binding);
        if (value && value->type == GraphicParameterType::Number)
            seconds = value->number.Evaluate(0) * binding.scale + binding.offset;
    }
    if (!std::isfinite(seconds) || seconds < kMinTypingSeconds) seconds = kMinTypingSeconds;
    seconds = std::min(seconds, kMaxTypingSeconds);
    settle.Raise(static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(vy::kTicksPerSecond))));
}

void RaiseNode(const GraphicDefinition& definition, const GraphicInstance& instance, const GraphicNode& node,
               SceneSettle& settle) {
    if (node.visibleFrom) settle.Raise(*node.visibleFrom);
    if (node.visibleUntil) settle.Raise(*node.visibleUntil);
    const GraphicTransform& t = node.transform;
    settle.Raise({&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY, &t.rotation,
                  &t.skewX, &t.skewY, &t.skewAxis, &node.opacity});
    settle.Raise(node.fill);
    settle.Raise(node.stroke.paint);
    settle.Raise({&node.stroke.width, &node.stroke.miterLimit, &node.stroke.dashOffset});
    for (const vy::Curve& dash : node.stroke.dashPattern) settle.Raise(dash);
    for (const GraphicFilter& f : node.filters) {
        settle.Raise(f.color);
        settle.Raise({&f.amount, &f.radius, &f.offsetX, &f.offsetY, &f.angle});
    }
    const GraphicTextNode& text = node.text;
    settle.Raise({&text.size, &text.tracking, &text.lineHeight, &text.boxWidth, &text.boxHeight, &text.margin,
                  &text.padding, &text.typewriterDuration});
    settle.Raise({&node.shape.width, &node.shape.height, &node.shape.cornerRadius});
    for (const GraphicPathContour& contour : node.path.contours) {
        settle.Raise({&contour.startX, &contour.startY});
        for (const GraphicPathSegment& s : contour.segments)
            settle.Raise({&s.control1X, &s.control1Y, &s.control2X, &s.control2Y, &s.endX, &s.endY});
    }
    const GraphicPolystarNode& star = node.polystar;
    settle.Raise({&star.points, &star.outerRadius, &star.innerRadius, &star.outerRoundness,
                  &star.innerRoundness, &node.operators.roundCorners});
    const GraphicTrim& trim = node.operators.trim;
    if (trim.enabled) settle.Raise({&trim.start, &trim.end, &trim.offset});
    const GraphicRepeater& r = node.repeater;
    if (r.enabled)
        settle.Raise({&r.copies, &r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX,
                      &r.scaleY, &r.rotation, &r.startOpacity, &r.endOpacity});
    if (node.kind != GraphicNodeKind::Text) return;
    if (const TitleUnitProgram* program = text.program.get()) {
        if (std::any_of(program->groups.begin(), program->groups.end(),
                        [](const TitleUnitGroup& g) { return !g.segments.empty(); }))
            settle.settles = false;
    }
    RaiseTypewriter(definition, instance, node, settle);
}

SceneSettle Settle(const GraphicDefinition& definition, const GraphicInstance& instance) {
    SceneSettle settle;
    for (const GraphicNode& node : definition.nodes) RaiseNode(definition, instance, node, settle);
    for (const GraphicParameterDefinition& parameter : definition.parameters)
        settle.Raise(parameter.defaultValue);
    for (const GraphicParameterOverride& o : instance.overrides) settle.Raise(o.value);
    return settle;
}

}  // namespace

std::optional<std::int64_t> GraphicSceneSettleTime(const GraphicDefinition& definition,
                                                   const GraphicInstance& instance) {
    const SceneSettle settle = Settle(definition, instance);
    if (!settle.settles) return std::nullopt;
    std::int64_t s = settle.time;
    if (s > 0) {
        const std::int64_t sampled = GraphicSampleTime(definition, s);
        if (sampled != s) {
            const vy::Rational& rate = definition.frameRate;
            s = detail::SaturatingAdd(sampled,
                                      vy::detail::MulDivRound(1, rate.den * vy::kTicksPerSecond, rate.num));
        }
    }
    return s;
}

bool GraphicSceneChangesWithTime(const GraphicDefinition& definition, const GraphicInstance& instance) {
    const auto settle = GraphicSceneSettleTime(definition, instance);
    return !settle || *settle > 0;
}

}  // namespace kvr::project
