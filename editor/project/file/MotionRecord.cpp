#include <array>
#include <cmath>

#include "editor/project/TokenTable.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/DocumentValues.h"

namespace kvr::project {

using vy::platform::Json;

namespace {

constexpr std::array<const char*, 4> kSpatialInterpolations = {"linear", "bezier", "autoBezier",
                                                               "continuousBezier"};
constexpr std::array<const char*, 4> kScaleModes = {"none", "stretch", "aspectFit", "aspectFill"};
constexpr std::array<const char*, 3> kScaleFilters = {"auto", "smooth", "sharp"};
constexpr std::array<const char*, 4> kWraps = {"repeat", "mirror", "edge", "transparent"};

Json SpatialKeyJson(const SpatialPositionKey& key) {
    Json object = Json::MakeObject();
    object.Set("time", key.time)
        .Set("interpolation",
             detail::TokenAt(kSpatialInterpolations, key.interpolation, kSpatialInterpolations[0]))
        .Set("outTangentX", key.outTangentX)
        .Set("outTangentY", key.outTangentY)
        .Set("inTangentX", key.inTangentX)
        .Set("inTangentY", key.inTangentY);
    return object;
}

bool ReadSpatialKeys(const Json& value, std::vector<SpatialPositionKey>* keys, std::string* error) {
    if (!value.IsArray()) return detail::Refuse(error, "Motion positionSpatial must be an array.");
    std::vector<SpatialPositionKey> read;
    read.reserve(value.Size());
    for (const Json& element : value.AsArray()) {
        if (!element.IsObject()) return detail::Refuse(error, "A spatial Position key is not an object.");
        SpatialPositionKey key;
        key.time = element["time"].AsInt(0);
        if (!detail::ReadToken(kSpatialInterpolations, element["interpolation"].AsString("linear"),
                               &key.interpolation)) {
            return detail::Refuse(error, "A spatial Position key has an unknown interpolation.");
        }
        key.outTangentX = element["outTangentX"].AsDouble(0);
        key.outTangentY = element["outTangentY"].AsDouble(0);
        key.inTangentX = element["inTangentX"].AsDouble(0);
        key.inTangentY = element["inTangentY"].AsDouble(0);
        for (double tangent : {key.outTangentX, key.outTangentY, key.inTangentX, key.inTangentY}) {
            if (!std::isfinite(tangent))
                return detail::Refuse(error, "A spatial Position tangent is not finite.");
        }
        if (!read.empty() && key.time <= read.back().time)
            return detail::Refuse(error, "Spatial Position keys must have unique increasing times.");
        read.push_back(key);
    }
    *keys = std::move(read);
    return true;
}

}  // namespace

ScaleMode ScaleModeFromName(const std::string& name) {
    ScaleMode mode = ScaleMode::None;
    detail::ReadToken(kScaleModes, name, &mode);
    return mode;
}

ScaleFilter ScaleFilterFromName(const std::string& name) {
    ScaleFilter filter = ScaleFilter::Auto;
    detail::ReadToken(kScaleFilters, name, &filter);
    return filter;
}

Json UvTransformJson(const UvTransform& transform) {
    Json object = Json::MakeObject();
    object.Set("enabled", transform.enabled)
        .Set("wrap", detail::TokenAt(kWraps, transform.wrap, kWraps[0]))
        .Set("offsetU", CurveJson(transform.offsetU))
        .Set("offsetV", CurveJson(transform.offsetV))
        .Set("velocityU", CurveJson(transform.velocityU))
        .Set("velocityV", CurveJson(transform.velocityV))
        .Set("tileU", CurveJson(transform.tileU))
        .Set("tileV", CurveJson(transform.tileV))
        .Set("rotation", CurveJson(transform.rotation));
    return object;
}

bool ReadUvTransform(const Json& value, UvTransform* transform, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a UV transform object.");
    UvTransform read;
    read.enabled = value["enabled"].AsBool(false);
    detail::ReadToken(kWraps, value["wrap"].AsString(""), &read.wrap);
    if (!ReadCurveMembers(value,
                          {{"offsetU", &read.offsetU},
                           {"offsetV", &read.offsetV},
                           {"velocityU", &read.velocityU},
                           {"velocityV", &read.velocityV},
                           {"tileU", &read.tileU},
                           {"tileV", &read.tileV},
                           {"rotation", &read.rotation}},
                          false, error)) {
        return false;
    }
    if (transform) *transform = std::move(read);
    return true;
}

Json MotionJson(const Motion& motion) {
    Json object = Json::MakeObject();
    object.Set("positionX", CurveJson(motion.positionX))
        .Set("positionY", CurveJson(motion.positionY))
        .Set("scale", CurveJson(motion.scale))
        .Set("scaleWidth", CurveJson(motion.scaleWidth))
        .Set("uniformScale", motion.uniformScale)
        .Set("rotation", CurveJson(motion.rotation))
        .Set("anchorX", CurveJson(motion.anchorX))
        .Set("anchorY", CurveJson(motion.anchorY));
    if (motion.positionSpatialAspect != 1) object.Set("positionSpatialAspect", motion.positionSpatialAspect);
    if (!motion.positionSpatial.empty()) {
        Json keys{Json::Array{}};
        for (const SpatialPositionKey& key : motion.positionSpatial) keys.Push(SpatialKeyJson(key));
        object.Set("positionSpatial", std::move(keys));
    }
    if (motion.scaleMode != ScaleMode::None)
        object.Set("scaleMode", detail::TokenAt(kScaleModes, motion.scaleMode, kScaleModes[0]));
    if (motion.scaleFilter != ScaleFilter::Auto)
        object.Set("scaleFilter", detail::TokenAt(kScaleFilters, motion.scaleFilter, kScaleFilters[0]));
    if (motion.background.a > 0) object.Set("background", ColorJson(motion.background));
    if (!motion.uv.IsDefault()) object.Set("uv", UvTransformJson(motion.uv));
    return object;
}

bool ReadMotion(const Json& value, Motion* motion, std::string* error) {
    if (!value.IsObject()) return detail::Refuse(error, "Expected a motion object.");
    Motion read;
    read.positionSpatialAspect = value["positionSpatialAspect"].AsDouble(1);
    if (!(read.positionSpatialAspect > 0) || !std::isfinite(read.positionSpatialAspect))
        return detail::Refuse(error, "Motion spatial coordinate aspect must be positive and finite.");
    if (!ReadCurveMembers(value,
                          {{"positionX", &read.positionX},
                           {"positionY", &read.positionY},
                           {"scale", &read.scale},
                           {"scaleWidth", &read.scaleWidth},
                           {"rotation", &read.rotation},
                           {"anchorX", &read.anchorX},
                           {"anchorY", &read.anchorY}},
                          true, error)) {
        return false;
    }
    if (value.Has("positionSpatial") &&
        !ReadSpatialKeys(value["positionSpatial"], &read.positionSpatial, error))
        return false;
    read.uniformScale = value["uniformScale"].AsBool(true);
    read.scaleMode = ScaleModeFromName(value["scaleMode"].AsString(""));
    read.scaleFilter = ScaleFilterFromName(value["scaleFilter"].AsString(""));
    if (value.Has("background")) ReadColor(value["background"], &read.background, nullptr);
    if (value.Has("uv") && !ReadUvTransform(value["uv"], &read.uv, error)) return false;
    if (motion) *motion = std::move(read);
    return true;
}

}  // namespace kvr::project
