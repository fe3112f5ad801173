#include <algorithm>
#include <array>

#include "editor/project/TitleAnimation.h"
#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

// 100 days of ticks: sums and differences of two such values stay far inside 64 bits.
constexpr std::int64_t kAnimationTickLimit = 2'194'698'240'000'000'000;
constexpr std::size_t kMaxMarks = 4096;

constexpr std::array<const char*, 4> kAligns = {"left", "center", "right", "justify"};
constexpr std::array<const char*, 3> kVerticalAligns = {"top", "middle", "bottom"};
constexpr std::array<const char*, 3> kPlateFits = {"box", "text", "lines"};
constexpr std::array<const char*, 3> kUnits = {"character", "word", "line"};
constexpr std::array<const char*, 4> kDirections = {"left", "right", "up", "down"};
constexpr std::array<const char*, 4> kCadences = {"pixel", "character", "word", "sentence"};
constexpr std::array<const char*, 3> kMarqueeAlignments = {"start", "center", "end"};

// The end a writer stores: a derived end for an animation that only carries its entrance duration.
std::int64_t WrittenEnd(const TitleAnimation& animation) {
    if (animation.begin < animation.end) return animation.end;
    if (animation.entranceDuration > 0) return animation.begin + animation.entranceDuration;
    return 0;
}

// Unknown tokens read as the fallback.
template <typename Enum, std::size_t N>
Enum TokenOr(const std::array<const char*, N>& tokens, const Json& value, Enum fallback) {
    Enum read = fallback;
    detail::ReadToken(tokens, value.AsString(""), &read);
    return read;
}

// A colour member that is present must read; a missing one keeps the default.
bool ReadPresentColor(const Json& object, const char* key, vy::Color* color, std::string* error) {
    return !object.Has(key) || ReadColor(object[key], color, error);
}

}  // namespace

bool ReadAnimationTicks(const Json& value, const char* label, std::int64_t* ticks, std::string* error) {
    const std::int64_t read = value.AsInt(0);
    if (read < -kAnimationTickLimit || read > kAnimationTickLimit) {
        return detail::Refuse(
            error, std::string("A title animation ") + label + " is outside the range a project can hold.");
    }
    if (ticks) *ticks = read;
    return true;
}

bool ReadTextAlign(std::string_view token, TextAlign* align) {
    return detail::ReadToken(kAligns, token, align);
}

bool ReadVerticalAlign(std::string_view token, TextVerticalAlign* align) {
    return detail::ReadToken(kVerticalAligns, token, align);
}

TitleAnimationUnit ReadUnitKindKey(std::string_view token) {
    if (token == "word") return TitleAnimationUnit::Word;
    if (token == "line") return TitleAnimationUnit::Line;
    return TitleAnimationUnit::Character;
}

const char* TitleUnitKey(TitleAnimationUnit unit) {
    return detail::TokenAt(kUnits, unit, kUnits[0]);
}

Json TicksJson(const std::vector<std::int64_t>& ticks) {
    Json array{Json::Array{}};
    for (std::int64_t tick : ticks) array.Push(tick);
    return array;
}

bool ReadMarks(const Json& value, const char* tooMany, std::vector<std::int64_t>* marks, std::string* error) {
    std::vector<std::int64_t> read;
    if (value.IsArray()) {
        if (value.Size() > kMaxMarks) return detail::Refuse(error, tooMany);
        read.reserve(value.Size());
        for (const Json& element : value.AsArray()) {
            std::int64_t mark = 0;
            if (!ReadAnimationTicks(element, "mark", &mark, error)) return false;
            read.push_back(mark);
        }
    }
    *marks = std::move(read);
    return true;
}

Json TitleAnimationJson(const TitleAnimation& animation) {
    Json object = Json::MakeObject();
    object.Set("enabled", animation.enabled)
        .Set("preset", TitleAnimationKey(animation.preset))
        .Set("unit", TitleUnitKey(animation.unit))
        .Set("begin", animation.begin)
        .Set("end", WrittenEnd(animation));
    if (animation.timing == static_cast<std::uint32_t>(TitleUnitTiming::Marks)) object.Set("timing", "marks");
    if (!animation.marks.empty()) object.Set("marks", TicksJson(animation.marks));
    if (!(animation.motion == UnitMotion{})) object.Set("motion", WriteUnitMotion(animation.motion));
    const TitleMarquee& marquee = animation.marquee;
    if (!(marquee == TitleMarquee{})) {
        Json written = Json::MakeObject();
        written.Set("direction", detail::TokenAt(kDirections, marquee.direction, kDirections[0]))
            .Set("cadence", detail::TokenAt(kCadences, marquee.cadence, kCadences[0]))
            .Set("alignment", detail::TokenAt(kMarqueeAlignments, marquee.alignment, kMarqueeAlignments[1]))
            .Set("speed", marquee.speed)
            .Set("pauseSeconds", marquee.pauseSeconds)
            .Set("rotation", marquee.rotation);
        object.Set("marquee", std::move(written));
    }
    if (!animation.program.Empty()) object.Set("program", WriteUnitProgram(*animation.program.get()));
    return object;
}

Json TitleJson(const TitleText& title) {
    Json object = Json::MakeObject();
    object.Set("text", vy::ToUtf8(title.text))
        .Set("fontFamily", vy::ToUtf8(title.fontFamily))
        .Set("fontSize", title.fontSize)
        .Set("bold", title.bold)
        .Set("italic", title.italic)
        .Set("tracking", title.tracking)
        .Set("lineHeight", title.lineHeight)
        .Set("multiline", title.multiline)
        .Set("wordWrap", title.wordWrap)
        .Set("boxX", title.boxX)
        .Set("boxY", title.boxY)
        .Set("boxWidth", title.boxWidth)
        .Set("boxHeight", title.boxHeight)
        .Set("align", detail::TokenAt(kAligns, title.align, kAligns[1]))
        .Set("verticalAlign", detail::TokenAt(kVerticalAligns, title.verticalAlign, kVerticalAligns[1]))
        .Set("paddingLeft", title.paddingLeft)
        .Set("paddingTop", title.paddingTop)
        .Set("paddingRight", title.paddingRight)
        .Set("paddingBottom", title.paddingBottom)
        .Set("hugText", title.hugText)
        .Set("fill", ColorJson(title.fill))
        .Set("strokeEnabled", title.strokeEnabled)
        .Set("strokeWidth", title.strokeWidth)
        .Set("strokeColor", ColorJson(title.strokeColor))
        .Set("shadowEnabled", title.shadowEnabled)
        .Set("shadowOffsetX", title.shadowOffsetX)
        .Set("shadowOffsetY", title.shadowOffsetY)
        .Set("shadowBlur", title.shadowBlur)
        .Set("shadowOpacity", title.shadowOpacity)
        .Set("shadowColor", ColorJson(title.shadowColor))
        .Set("backgroundEnabled", title.backgroundEnabled)
        .Set("backgroundColor", ColorJson(title.backgroundColor))
        .Set("backgroundRadius", title.backgroundRadius)
        .Set("backgroundFit", detail::TokenAt(kPlateFits, title.backgroundFit, kPlateFits[0]))
        .Set("animation", TitleAnimationJson(title.animation));
    if (title.fontMediaId != 0) object.Set("fontMediaId", title.fontMediaId);
    return object;
}

bool ReadMarquee(const Json& value, TitleMarquee* marquee, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title marquee object.");
    TitleMarquee read;
    read.direction = TokenOr(kDirections, value["direction"], std::uint32_t{0});
    read.cadence = TokenOr(kCadences, value["cadence"], std::uint32_t{0});
    read.alignment = TokenOr(kMarqueeAlignments, value["alignment"], std::uint32_t{1});
    read.speed = std::clamp(value["speed"].AsDouble(0.2), 0.01, 4.0);
    read.pauseSeconds = std::clamp(value["pauseSeconds"].AsDouble(0), 0.0, 60.0);
    read.rotation = std::clamp(value["rotation"].AsDouble(0), -180.0, 180.0);
    if (marquee) *marquee = read;
    return true;
}

bool ReadTitleAnimation(const Json& value, TitleAnimation* animation, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title animation object.");
    TitleAnimation read;
    read.enabled = value["enabled"].AsBool(false);
    TitleAnimationFromKey(value["preset"].AsString("none"), &read.preset);
    read.unit = ReadUnitKindKey(value["unit"].AsString("character"));
    if (!ReadAnimationTicks(value["entranceDuration"], "entrance duration", &read.entranceDuration, error) ||
        !ReadAnimationTicks(value["begin"], "begin", &read.begin, error) ||
        !ReadAnimationTicks(value["end"], "end", &read.end, error)) {
        return false;
    }
    if (read.entranceDuration < 0)
        return detail::Refuse(error, "A title animation has a negative entrance duration.");
    if (read.end > read.begin) {
        read.entranceDuration = read.end - read.begin;
    } else if (read.entranceDuration != 0) {
        read.end = read.begin + read.entranceDuration;
    }
    if (value["timing"].AsString("stagger") == "marks")
        read.timing = static_cast<std::uint32_t>(TitleUnitTiming::Marks);
    if (!ReadMarks(value["marks"], "A title animation carries more marks than a project can hold.",
                   &read.marks, error)) {
        return false;
    }
    if (value.Has("motion") && !ReadUnitMotion(value["motion"], &read.motion, error)) return false;
    if (value.Has("marquee") && !ReadMarquee(value["marquee"], &read.marquee, error)) return false;
    if (value.Has("program") && !ReadUnitProgram(value["program"], &read.program, error)) return false;
    if (animation) *animation = std::move(read);
    return true;
}

bool ReadTitle(const Json& value, TitleText* title, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a title object.");
    TitleText read;
    read.text = value["text"].AsWide(read.text);
    read.fontFamily = value["fontFamily"].AsWide(read.fontFamily);
    read.fontMediaId = value["fontMediaId"].AsUint(0);
    read.fontSize = value["fontSize"].AsDouble(read.fontSize);
    read.bold = value["bold"].AsBool(read.bold);
    read.italic = value["italic"].AsBool(read.italic);
    read.tracking = value["tracking"].AsDouble(read.tracking);
    read.lineHeight = value["lineHeight"].AsDouble(read.lineHeight);
    read.multiline = value["multiline"].AsBool(read.multiline);
    read.wordWrap = value["wordWrap"].AsBool(read.wordWrap);
    read.boxX = value["boxX"].AsDouble(read.boxX);
    read.boxY = value["boxY"].AsDouble(read.boxY);
    read.boxWidth = value["boxWidth"].AsDouble(read.boxWidth);
    read.boxHeight = value["boxHeight"].AsDouble(read.boxHeight);
    if (!ReadTextAlign(value["align"].AsString("center"), &read.align))
        return detail::Refuse(error, "A title has an unknown horizontal alignment.");
    if (!ReadVerticalAlign(value["verticalAlign"].AsString("middle"), &read.verticalAlign))
        return detail::Refuse(error, "A title has an unknown vertical alignment.");
    read.paddingLeft = value["paddingLeft"].AsDouble(read.paddingLeft);
    read.paddingTop = value["paddingTop"].AsDouble(read.paddingTop);
    read.paddingRight = value["paddingRight"].AsDouble(read.paddingRight);
    read.paddingBottom = value["paddingBottom"].AsDouble(read.paddingBottom);
    read.hugText = value["hugText"].AsBool(read.hugText);
    if (!ReadPresentColor(value, "fill", &read.fill, error)) return false;
    read.strokeEnabled = value["strokeEnabled"].AsBool(read.strokeEnabled);
    read.strokeWidth = value["strokeWidth"].AsDouble(read.strokeWidth);
    if (!ReadPresentColor(value, "strokeColor", &read.strokeColor, error)) return false;
    read.shadowEnabled = value["shadowEnabled"].AsBool(read.shadowEnabled);
    read.shadowOffsetX = value["shadowOffsetX"].AsDouble(read.shadowOffsetX);
    read.shadowOffsetY = value["shadowOffsetY"].AsDouble(read.shadowOffsetY);
    read.shadowBlur = value["shadowBlur"].AsDouble(read.shadowBlur);
    read.shadowOpacity = value["shadowOpacity"].AsDouble(read.shadowOpacity);
    if (!ReadPresentColor(value, "shadowColor", &read.shadowColor, error)) return false;
    read.backgroundEnabled = value["backgroundEnabled"].AsBool(read.backgroundEnabled);
    if (!ReadPresentColor(value, "backgroundColor", &read.backgroundColor, error)) return false;
    read.backgroundRadius = value["backgroundRadius"].AsDouble(read.backgroundRadius);
    if (!detail::ReadToken(kPlateFits, value["backgroundFit"].AsString("box"), &read.backgroundFit))
        return detail::Refuse(error, "A title has an unknown plate fit.");
    if (value.Has("animation") && !ReadTitleAnimation(value["animation"], &read.animation, error))
        return false;
    if (title) *title = read;
    return true;
}

}  // namespace kvr::project
