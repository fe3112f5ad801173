#include <algorithm>
#include <memory>

#include "editor/project/SampleFields.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"
#include "editor/project/file/ProjectFile.h"
#include "framework/base/Text.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::size_t kMaxContours = 64;
constexpr std::int64_t kMaxKeys = 65'536;
constexpr std::int64_t kMaxPoints = 4'096;
constexpr std::int64_t kMaxFrames = 8'192;
constexpr std::int64_t kMaxFrameScoreBytes = 134'217'728;
constexpr std::size_t kMaxMaskOptions = 5;
constexpr std::size_t kMaxContourOptions = 2;
constexpr std::int64_t kMaxScoreSide = 1024;

// What one mask has read so far, against the limits of a whole mask; counted before anything is
// allocated for the elements counted.
struct MaskBudget {
    std::int64_t keys = 0;
    std::int64_t points = 0;
    std::int64_t frames = 0;
    std::int64_t frameScoreBytes = 0;
};

Json OptionCurvesJson(const std::map<std::wstring, vy::Curve>& curves) {
    Json object = Json::MakeObject();
    for (const auto& [name, curve] : curves) object.Set(vy::ToUtf8(name), CurveJson(curve));
    return object;
}

Json FrameJson(const MaskTrackFrame& frame) {
    Json object = Json::MakeObject();
    object.Set("time", frame.time).Set("x", frame.x).Set("y", frame.y).Set("confidence", frame.confidence);
    if (!frame.scores.empty()) object.Set("scores", EncodeMaskScores(frame.scores));
    return object;
}

Json TrackingJson(const MaskContour& contour, bool full) {
    const std::vector<MaskTrackFrame>& frames = *contour.trackingFrames;
    Json written{Json::Array{}};
    std::uint64_t review = 0;
    for (const MaskTrackFrame& frame : frames) {
        if (!(frame.confidence > 0)) ++review;
        if (full) written.Push(FrameJson(frame));
    }
    Json object = Json::MakeObject();
    object.Set("start", contour.trackingStart)
        .Set("end", contour.trackingEnd)
        .Set("identityHigh", static_cast<std::int64_t>(contour.identityHigh))
        .Set("identityLow", static_cast<std::int64_t>(contour.identityLow))
        .Set("frameCount", static_cast<std::uint64_t>(frames.size()))
        .Set("reviewFrames", review)
        .Set("frames", std::move(written));
    return object;
}

Json PointJson(const MaskPoint& point) {
    Json object = Json::MakeObject();
    object.Set("id", point.id)
        .Set("x", CurveJson(point.x))
        .Set("y", CurveJson(point.y))
        .Set("inX", CurveJson(point.inX))
        .Set("inY", CurveJson(point.inY))
        .Set("outX", CurveJson(point.outX))
        .Set("outY", CurveJson(point.outY));
    return object;
}

Json ContourJson(const MaskContour& contour, bool full) {
    Json points{Json::Array{}};
    for (const MaskPoint& point : contour.points) points.Push(PointJson(point));
    Json object = Json::MakeObject();
    object.Set("id", contour.id)
        .Set("shape", MaskShapeKey(contour.shape))
        .Set("combine", MaskCombineKey(contour.combine))
        .Set("enabled", contour.enabled)
        .Set("x", CurveJson(contour.x))
        .Set("y", CurveJson(contour.y))
        .Set("width", CurveJson(contour.width))
        .Set("height", CurveJson(contour.height))
        .Set("rotation", CurveJson(contour.rotation))
        .Set("brushSize", CurveJson(contour.brushSize))
        .Set("opacity", CurveJson(contour.opacity))
        .Set("blur", CurveJson(contour.blur))
        .Set("optionCurves", OptionCurvesJson(contour.optionCurves))
        .Set("points", std::move(points))
        .Set("analyzedSourceTime", contour.analyzedSourceTime);
    if (contour.shape == MaskShape::Object) {
        object.Set("scores", full ? EncodeMaskScores(contour.scores) : std::string())
            .Set("scoreWidth", static_cast<std::int64_t>(contour.scoreWidth))
            .Set("scoreHeight", static_cast<std::int64_t>(contour.scoreHeight))
            .Set("model", contour.model);
    }
    if (contour.trackingFrames) object.Set("tracking", TrackingJson(contour, full));
    return object;
}

bool ReadCountedCurve(const Json& value, vy::Curve* curve, MaskBudget& budget, std::string* error) {
    budget.keys += static_cast<std::int64_t>(value["keys"].Size());
    if (budget.keys > kMaxKeys) return detail::Refuse(error, "A mask exceeds the 65536-key animation limit.");
    return ReadCurve(value, curve, error);
}

// An absent member keeps the field's default.
bool ReadCountedCurves(const Json& object, std::initializer_list<std::pair<const char*, vy::Curve*>> curves,
                       MaskBudget& budget, std::string* error) {
    for (const auto& [key, curve] : curves) {
        if (object.Has(key) && !ReadCountedCurve(object[key], curve, budget, error)) return false;
    }
    return true;
}

bool ReadOptionCurves(const Json& object, std::size_t limit, std::map<std::wstring, vy::Curve>* curves,
                      MaskBudget& budget, std::string* error) {
    if (!object.Has("optionCurves")) return true;
    const Json& options = object["optionCurves"];
    if (!options.IsObject() || options.Size() > limit)
        return detail::Refuse(error, "Invalid mask option curves.");
    for (const auto& [name, value] : options.AsObject()) {
        vy::Curve curve;
        if (!ReadCountedCurve(value, &curve, budget, error)) return false;
        (*curves)[vy::ToWide(name)] = std::move(curve);
    }
    return true;
}

// Score arrays hold one integer of 0..255 per byte; anything else in them counts as -1.
bool ReadScoreArray(const Json& array, std::vector<std::uint8_t>* scores) {
    std::vector<std::uint8_t> read;
    read.reserve(array.Size());
    for (const Json& element : array.AsArray()) {
        const std::int64_t score = element.AsInt(-1);
        if (score < 0 || score > 255) return false;
        read.push_back(static_cast<std::uint8_t>(score));
    }
    *scores = std::move(read);
    return true;
}

bool ReadContourScores(const Json& value, MaskContour& contour, std::string* error) {
    constexpr const char* kInvalidImage = "The object mask score image is invalid.";
    const std::int64_t width = static_cast<std::int32_t>(value["scoreWidth"].AsInt(0));
    const std::int64_t height = static_cast<std::int32_t>(value["scoreHeight"].AsInt(0));
    if (width < 1 || width > kMaxScoreSide || height < 1 || height > kMaxScoreSide)
        return detail::Refuse(error, kInvalidImage);
    contour.scoreWidth = static_cast<std::int32_t>(width);
    contour.scoreHeight = static_cast<std::int32_t>(height);
    contour.model = value["model"].AsString("");
    contour.analyzedSourceTime = value["analyzedSourceTime"].AsInt(0);
    const auto size = static_cast<std::size_t>(width * height);
    const Json& scores = value["scores"];
    if (scores.IsArray()) {
        if (scores.Size() != size) return detail::Refuse(error, kInvalidImage);
        if (!ReadScoreArray(scores, &contour.scores))
            return detail::Refuse(error, "An object mask score is invalid.");
        return true;
    }
    if (scores.IsString() && DecodeMaskScores(scores.AsStringRef(), size, contour.scores)) return true;
    return detail::Refuse(error, kInvalidImage);
}

bool ReadFrameScores(const Json& scores, std::size_t size, MaskTrackFrame& frame, MaskBudget& budget,
                     std::string* error) {
    constexpr const char* kInvalidScore = "Tracked mask score is invalid.";
    constexpr const char* kOverBudget = "Tracked masks exceed the score budget.";
    if (scores.IsArray()) {
        if (scores.Size() == 0) return true;
        if (scores.Size() != size) return detail::Refuse(error, kOverBudget);
        if (!ReadScoreArray(scores, &frame.scores)) return detail::Refuse(error, kInvalidScore);
    } else if (!scores.IsString() || !DecodeMaskScores(scores.AsStringRef(), size, frame.scores)) {
        return detail::Refuse(error, kInvalidScore);
    }
    budget.frameScoreBytes += static_cast<std::int64_t>(frame.scores.size());
    if (budget.frameScoreBytes > kMaxFrameScoreBytes) return detail::Refuse(error, kOverBudget);
    return true;
}

bool ReadTracking(const Json& value, MaskContour& contour, MaskBudget& budget, std::string* error) {
    const Json& frames = value["frames"];
    if (!value.IsObject() || !frames.IsArray()) return detail::Refuse(error, "Tracked mask data is invalid.");
    contour.trackingStart = value["start"].AsInt(0);
    contour.trackingEnd = value["end"].AsInt(0);
    contour.identityHigh = static_cast<std::uint64_t>(value["identityHigh"].AsInt(0));
    contour.identityLow = static_cast<std::uint64_t>(value["identityLow"].AsInt(0));
    auto read = std::make_shared<std::vector<MaskTrackFrame>>();
    read->reserve(std::min<std::size_t>(frames.Size(), static_cast<std::size_t>(kMaxFrames - budget.frames)));
    for (const Json& element : frames.AsArray()) {
        if (++budget.frames > kMaxFrames || !element.IsObject())
            return detail::Refuse(error, "Tracked masks exceed the sample limit.");
        MaskTrackFrame frame;
        frame.time = element["time"].AsInt(0);
        frame.x = static_cast<float>(element["x"].AsDouble(0));
        frame.y = static_cast<float>(element["y"].AsDouble(0));
        frame.confidence = static_cast<float>(element["confidence"].AsDouble(0));
        const Json& scores = element["scores"];
        if (!scores.IsNull() && !ReadFrameScores(scores, contour.scores.size(), frame, budget, error))
            return false;
        read->push_back(std::move(frame));
    }
    contour.trackFingerprint = MaskTrackFingerprint(*read);
    contour.trackingFrames = std::move(read);
    return true;
}

bool ReadPoints(const Json& points, MaskContour& contour, MaskBudget& budget, std::string* error) {
    if (points.IsNull()) return true;
    if (!points.IsArray()) return detail::Refuse(error, "Mask points must be an array.");
    budget.points += static_cast<std::int64_t>(points.Size());
    if (budget.points > kMaxPoints) return detail::Refuse(error, "A mask exceeds the 4096-point limit.");
    contour.points.reserve(points.Size());
    for (const Json& element : points.AsArray()) {
        constexpr const char* kInvalidId = "The mask point id is invalid.";
        if (!element.IsObject()) return detail::Refuse(error, kInvalidId);
        MaskPoint point;
        if (!ReadDocumentId(element["id"], "mask point", &point.id, error)) return false;
        if (point.id == 0) return detail::Refuse(error, kInvalidId);
        if (!ReadCountedCurves(element,
                               {{"x", &point.x},
                                {"y", &point.y},
                                {"inX", &point.inX},
                                {"inY", &point.inY},
                                {"outX", &point.outX},
                                {"outY", &point.outY}},
                               budget, error)) {
            return false;
        }
        contour.points.push_back(std::move(point));
    }
    return true;
}

bool ReadContour(const Json& value, MaskContour* contour, MaskBudget& budget, std::string* error) {
    constexpr const char* kInvalidContour = "The mask contour id, shape, or combine mode is invalid.";
    MaskContour read;
    read.shape = MaskShape::Ellipse;
    for (vy::Curve* curve : {&read.x, &read.y, &read.width, &read.height}) *curve = vy::Curve{0.5, {}};
    read.brushSize = vy::Curve{24, {}};
    read.opacity = vy::Curve{100, {}};
    if (!ReadOptionCurves(value, kMaxContourOptions, &read.optionCurves, budget, error)) return false;
    if (value.Has("scores") && !ReadContourScores(value, read, error)) return false;
    if (!value.IsObject()) return detail::Refuse(error, kInvalidContour);
    if (!ReadDocumentId(value["id"], "mask contour", &read.id, error)) return false;
    if (read.id == 0 || !ReadMaskShape(value["shape"].AsString(""), &read.shape) ||
        !ReadMaskCombine(value["combine"].AsString("add"), &read.combine)) {
        return detail::Refuse(error, kInvalidContour);
    }
    read.enabled = value["enabled"].AsBool(true);
    if (!ReadCountedCurves(value,
                           {{"x", &read.x},
                            {"y", &read.y},
                            {"width", &read.width},
                            {"height", &read.height},
                            {"rotation", &read.rotation},
                            {"brushSize", &read.brushSize},
                            {"opacity", &read.opacity},
                            {"blur", &read.blur}},
                           budget, error) ||
        !ReadPoints(value["points"], read, budget, error)) {
        return false;
    }
    read.analyzedSourceTime = value["analyzedSourceTime"].AsInt(0);
    const Json& tracking = value["tracking"];
    if (!tracking.IsNull() && !ReadTracking(tracking, read, budget, error)) return false;
    *contour = std::move(read);
    return true;
}

}  // namespace

Json MaskJson(const Mask& mask, bool full) {
    Json contours{Json::Array{}};
    for (const MaskContour& contour : mask.contours) contours.Push(ContourJson(contour, full));
    Json object = Json::MakeObject();
    object.Set("version", 1)
        .Set("id", mask.id)
        .Set("name", vy::ToUtf8(mask.name))
        .Set("enabled", mask.enabled)
        .Set("antialias", mask.antialias)
        .Set("invert", mask.invert)
        .Set("falloff", static_cast<std::int64_t>(mask.falloff))
        .Set("direction", static_cast<std::int64_t>(mask.direction))
        .Set("feather", CurveJson(mask.feather))
        .Set("expand", CurveJson(mask.expand))
        .Set("opacity", CurveJson(mask.opacity))
        .Set("threshold", CurveJson(mask.threshold))
        .Set("optionCurves", OptionCurvesJson(mask.optionCurves))
        .Set("contours", std::move(contours));
    return object;
}

bool ReadMask(const Json& value, Mask* mask, std::string* error) {
    const Json& contours = value["contours"];
    if (!mask || !value.IsObject() || value["version"].AsInt(0) != 1 || !contours.IsArray() ||
        contours.Size() > kMaxContours) {
        return detail::Refuse(error, "The mask version or contour list is invalid.");
    }
    Mask read;
    if (!ReadDocumentId(value["id"], "mask", &read.id, error)) return false;
    if (read.id == 0) return detail::Refuse(error, "A mask id must be positive.");
    read.name = value["name"].AsWide(L"");
    read.enabled = value["enabled"].AsBool(true);
    read.antialias = value["antialias"].AsBool(true);
    read.invert = value["invert"].AsBool(false);
    const std::int64_t falloff = value["falloff"].AsInt(0);
    const std::int64_t direction = value["direction"].AsInt(0);
    if (falloff < 0 || falloff > 3 || direction < 0 || direction > 2)
        return detail::Refuse(error, "The mask falloff or feather direction is invalid.");
    read.falloff = static_cast<MaskFalloff>(falloff);
    read.direction = static_cast<MaskFeatherDirection>(direction);
    read.opacity = vy::Curve{100, {}};
    read.threshold = vy::Curve{0.5, {}};
    MaskBudget budget;
    if (!ReadOptionCurves(value, kMaxMaskOptions, &read.optionCurves, budget, error) ||
        !ReadCountedCurves(value,
                           {{"threshold", &read.threshold},
                            {"feather", &read.feather},
                            {"expand", &read.expand},
                            {"opacity", &read.opacity}},
                           budget, error)) {
        return false;
    }
    read.contours.reserve(contours.Size());
    for (const Json& element : contours.AsArray()) {
        MaskContour contour;
        if (!ReadContour(element, &contour, budget, error)) return false;
        read.contours.push_back(std::move(contour));
    }
    if (!ValidateMask(read, error)) return false;
    *mask = std::move(read);
    return true;
}

Json SerializeMask(const Mask& mask) {
    return MaskJson(mask, true);
}

Json SerializeMaskSummary(const Mask& mask) {
    return MaskJson(mask, false);
}

bool DeserializeMask(const Json& value, Mask* mask, std::string* error) {
    return ReadMask(value, mask, error);
}

}  // namespace kvr::project
