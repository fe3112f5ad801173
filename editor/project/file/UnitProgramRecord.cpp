#include <array>
#include <limits>

#include "editor/project/TitleAnimation.h"
#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr vy::Color kWhite{1, 1, 1, 1};

constexpr std::array<const char*, 4> kEases = {"linear", "outCubic", "outBack", "inOutCubic"};
constexpr std::array<const char*, 2> kPreStates = {"entrance", "neutral"};
constexpr std::array<const char*, 5> kOrders = {"forward", "reverse", "centerOut", "edgesIn", "shuffled"};

std::uint32_t TokenIndexOr0(const auto& tokens, const Json& value) {
    std::uint32_t read = 0;
    detail::ReadToken(tokens, value.AsString(""), &read);
    return read;
}

// A colour that does not read leaves white, without a message.
vy::Color ColorOrWhite(const Json& object) {
    vy::Color color = kWhite;
    if (object.Has("color")) ReadColor(object["color"], &color, nullptr);
    return color;
}

bool IsDefaultTreatment(const TitleUnitTreatment& treatment) {
    return !treatment.colorEnabled && treatment.color == kWhite && treatment.opacity == 1 &&
           treatment.scale == 1;
}

Json SegmentJson(const TitleUnitSegment& segment) {
    Json object = Json::MakeObject();
    object.Set("begin", segment.begin).Set("end", segment.end).Set("motion", WriteUnitMotion(segment.motion));
    if (segment.timing == static_cast<std::uint32_t>(TitleUnitTiming::Marks)) object.Set("timing", "marks");
    if (!segment.marks.empty()) object.Set("marks", TicksJson(segment.marks));
    if (segment.shape != 0) object.Set("shape", segment.shape == 1 ? "cycle" : "once");
    if (segment.repeat != 1) object.Set("repeat", static_cast<std::int64_t>(segment.repeat));
    if (segment.period != 0) object.Set("period", segment.period);
    if (segment.motion.preset != TitleAnimationPreset::None)
        object.Set("preset", TitleAnimationKey(segment.motion.preset));
    return object;
}

Json GroupJson(const TitleUnitGroup& group) {
    Json object = Json::MakeObject();
    object.Set("unit", TitleUnitKey(group.unit));
    if (!group.spans.empty()) {
        Json spans{Json::Array{}};
        for (const TitleUnitSpan& span : group.spans) {
            Json written = Json::MakeObject();
            written.Set("begin", static_cast<std::int64_t>(span.begin))
                .Set("end", static_cast<std::int64_t>(span.end));
            spans.Push(std::move(written));
        }
        object.Set("spans", std::move(spans));
    }
    if (!group.match.empty()) object.Set("match", vy::ToUtf8(group.match));
    const TitleUnitTreatment& treatment = group.treatment;
    if (!IsDefaultTreatment(treatment)) {
        Json written = Json::MakeObject();
        if (treatment.colorEnabled) written.Set("colorEnabled", true);
        if (treatment.colorEnabled || !(treatment.color == kWhite))
            written.Set("color", ColorJson(treatment.color));
        if (treatment.opacity != 1) written.Set("opacity", treatment.opacity);
        if (treatment.scale != 1) written.Set("scale", treatment.scale);
        object.Set("treatment", std::move(written));
    }
    if (!group.segments.empty()) {
        Json segments{Json::Array{}};
        for (const TitleUnitSegment& segment : group.segments) segments.Push(SegmentJson(segment));
        object.Set("segments", std::move(segments));
    }
    return object;
}

bool ReadSegment(const Json& value, TitleUnitSegment* segment, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title unit segment object.");
    TitleUnitSegment read;
    if (!ReadAnimationTicks(value["begin"], "segment begin", &read.begin, error) ||
        !ReadAnimationTicks(value["end"], "segment end", &read.end, error) ||
        !ReadAnimationTicks(value["period"], "segment period", &read.period, error)) {
        return false;
    }
    if (value["timing"].AsString("stagger") == "marks")
        read.timing = static_cast<std::uint32_t>(TitleUnitTiming::Marks);
    if (!ReadMarks(value["marks"], "A title animation segment carries more marks than a project can hold.",
                   &read.marks, error)) {
        return false;
    }
    read.shape = value["shape"].AsString("once") == "cycle" ? 1 : 0;
    const std::int64_t repeat = value["repeat"].AsInt(1);
    if (repeat < 0 || repeat > std::numeric_limits<std::int32_t>::max()) {
        return detail::Refuse(error,
                              "A title animation segment repeats a number of times a project cannot hold.");
    }
    read.repeat = static_cast<std::uint32_t>(repeat);
    if (value.Has("motion") && !ReadUnitMotion(value["motion"], &read.motion, error)) return false;
    if (value.Has("preset")) TitleAnimationFromKey(value["preset"].AsString("none"), &read.motion.preset);
    *segment = std::move(read);
    return true;
}

bool ReadGroup(const Json& value, TitleUnitGroup* group, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title unit group object.");
    TitleUnitGroup read;
    const Json& spans = value["spans"];
    if (spans.IsArray()) {
        for (const Json& element : spans.AsArray()) {
            if (!element.IsObject()) return detail::Refuse(error, "A title unit group has an invalid range.");
            const std::int64_t begin = element["begin"].AsInt(0);
            const std::int64_t end = element["end"].AsInt(0);
            if (begin < 0 || end < 0)
                return detail::Refuse(error, "A title unit group has a negative range.");
            read.spans.push_back({static_cast<std::uint64_t>(begin), static_cast<std::uint64_t>(end)});
        }
    }
    read.match = value["match"].AsWide(L"");
    read.unit = ReadUnitKindKey(value["unit"].AsString("character"));
    if (value.Has("treatment")) {
        const Json& treatment = value["treatment"];
        if (!treatment.IsObject()) return detail::Refuse(error, "Expected a title unit treatment object.");
        read.treatment.colorEnabled = treatment["colorEnabled"].AsBool(false);
        read.treatment.color = ColorOrWhite(treatment);
        read.treatment.opacity = treatment["opacity"].AsDouble(1);
        read.treatment.scale = treatment["scale"].AsDouble(1);
    }
    const Json& segments = value["segments"];
    if (segments.IsArray()) {
        for (const Json& element : segments.AsArray()) {
            TitleUnitSegment segment;
            if (!ReadSegment(element, &segment, error)) return false;
            read.segments.push_back(std::move(segment));
        }
    }
    *group = std::move(read);
    return true;
}

}  // namespace

Json WriteUnitMotion(const UnitMotion& motion) {
    Json object = Json::MakeObject();
    object.Set("ease", detail::TokenAt(kEases, motion.ease, kEases[0]))
        .Set("preState", detail::TokenAt(kPreStates, motion.preState, kPreStates[0]))
        .Set("order", detail::TokenAt(kOrders, motion.order, kOrders[0]))
        .Set("seed", static_cast<std::int64_t>(motion.seed))
        .Set("overlap", motion.overlap)
        .Set("syncOffset", motion.syncOffset)
        .Set("unitDuration", motion.unitDuration)
        .Set("offsetX", motion.offsetX)
        .Set("offsetY", motion.offsetY)
        .Set("scaleX", motion.scaleX)
        .Set("scaleY", motion.scaleY)
        .Set("rotation", motion.rotation)
        .Set("skewX", motion.skewX)
        .Set("skewY", motion.skewY)
        .Set("opacity", motion.opacity)
        .Set("colorMix", motion.colorMix)
        .Set("color", ColorJson(motion.color));
    return object;
}

bool ReadUnitMotion(const Json& value, UnitMotion* motion, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title unit motion object.");
    UnitMotion read;
    read.ease = TokenIndexOr0(kEases, value["ease"]);
    read.preState = TokenIndexOr0(kPreStates, value["preState"]);
    read.order = TokenIndexOr0(kOrders, value["order"]);
    read.seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value["seed"].AsInt(0)));
    read.overlap = value["overlap"].AsDouble(read.overlap);
    if (!ReadAnimationTicks(value["syncOffset"], "sync offset", &read.syncOffset, error) ||
        !ReadAnimationTicks(value["unitDuration"], "unit duration", &read.unitDuration, error)) {
        return false;
    }
    read.offsetX = value["offsetX"].AsDouble(read.offsetX);
    read.offsetY = value["offsetY"].AsDouble(read.offsetY);
    read.scaleX = value["scaleX"].AsDouble(read.scaleX);
    read.scaleY = value["scaleY"].AsDouble(read.scaleY);
    read.rotation = value["rotation"].AsDouble(read.rotation);
    read.skewX = value["skewX"].AsDouble(read.skewX);
    read.skewY = value["skewY"].AsDouble(read.skewY);
    read.opacity = value["opacity"].AsDouble(read.opacity);
    read.colorMix = value["colorMix"].AsDouble(read.colorMix);
    read.color = ColorOrWhite(value);
    if (motion) *motion = read;
    return true;
}

Json WriteUnitProgram(const TitleUnitProgram& program) {
    Json groups{Json::Array{}};
    for (const TitleUnitGroup& group : program.groups) groups.Push(GroupJson(group));
    Json object = Json::MakeObject();
    object.Set("groups", std::move(groups));
    return object;
}

bool ReadUnitProgram(const Json& value, TitleUnitProgramBox* box, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title unit program object.");
    const Json& groups = value["groups"];
    if (!groups.IsArray()) return detail::Refuse(error, "A title unit program has no group list.");
    TitleUnitProgram read;
    for (const Json& element : groups.AsArray()) {
        TitleUnitGroup group;
        if (!ReadGroup(element, &group, error)) return false;
        read.groups.push_back(std::move(group));
    }
    if (!read.groups.empty() && box) *box = TitleUnitProgramBox(std::move(read));
    return true;
}

}  // namespace kvr::project
