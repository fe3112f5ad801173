#pragma once

#include <filesystem>
#include <string>

#include "editor/project/Effect.h"
#include "editor/project/Gradient.h"
#include "editor/project/GraphicDefinition.h"
#include "editor/project/Mask.h"
#include "editor/project/MediaItem.h"
#include "framework/platform/Json.h"

namespace kvr::project {

// One gradient record, as the project document and the gradient preset store keep it.
vy::platform::Json GradientToJson(const Gradient& gradient);
// On failure *out is untouched and *error (when given) holds one sentence; success leaves *error alone.
bool GradientFromJson(const vy::platform::Json& value, Gradient* out, std::string* error);

// A mask as the project document stores it, for the automation tools: the full form, and a summary that
// leaves out score images and tracked frames. Reading checks every limit of a mask and leaves *mask
// untouched on failure.
vy::platform::Json SerializeMask(const Mask& mask);
vy::platform::Json SerializeMaskSummary(const Mask& mask);
bool DeserializeMask(const vy::platform::Json& value, Mask* mask, std::string* error);

// A parameter's reference, text or title animation on its own, as an object; other kinds give an empty
// object. Reading refuses a null parameter or a value that is not an object without a message.
vy::platform::Json SerializeEffectDiscreteValue(const EffectParam& param);
bool DeserializeEffectDiscreteValue(const vy::platform::Json& value, EffectParam* param, std::string* error);

// One graphic package as the project document carries it. Reading checks every field and the whole
// definition, and leaves *out untouched on failure.
vy::platform::Json SerializeGraphicDefinition(const GraphicDefinition& definition);
bool DeserializeGraphicDefinition(const vy::platform::Json& value, GraphicDefinition* out,
                                  std::string* message);

// Where a media item's source file is now, searched beside the project file; empty when it is found
// nowhere.
std::filesystem::path LocateProjectMedia(const MediaItem& item, const std::filesystem::path& projectPath);

}  // namespace kvr::project
