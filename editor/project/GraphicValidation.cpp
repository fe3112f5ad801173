#include <unordered_set>

#include "editor/project/Clip.h"
#include "editor/project/Fail.h"
#include "editor/project/GraphicDefinition.h"

namespace kvr::project {

namespace {

constexpr std::int32_t kMaxCanvasSide = 16384;

}  // namespace

bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* error) {
    if (definition.canvasWidth < 1 || definition.canvasWidth > kMaxCanvasSide ||
        definition.canvasHeight < 1 || definition.canvasHeight > kMaxCanvasSide) {
        detail::Fail(error, "The graphic's canvas size is outside 1 to 16384 pixels. Give it a valid size.");
        return false;
    }
    if (definition.defaultDuration < 0 || definition.introDuration < 0 || definition.outroDuration < 0) {
        detail::Fail(error, "The graphic has a negative duration. Give it durations of zero or more.");
        return false;
    }
    std::unordered_set<std::string> keys;
    for (const GraphicParameterDefinition& parameter : definition.parameters) {
        if (parameter.id.empty() || !keys.insert(parameter.id).second) {
            detail::Fail(error,
                         "The graphic has a parameter without a key or with a repeated key. Give each "
                         "parameter its own key.");
            return false;
        }
    }
    return true;
}

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* error) {
    if (instance.definitionId != definition.id) {
        detail::Fail(error,
                     "The graphic clip names another graphic definition. Point it at its own definition.");
        return false;
    }
    return true;
}

}  // namespace kvr::project
