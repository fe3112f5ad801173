#pragma once

#include <string>
#include <string_view>

#include "editor/project/GraphicDefinition.h"

namespace kvr::project {

// Non-empty, only A-Z, a-z, 0-9, '_', '-' and '.'.
bool IsGraphicIdentifier(std::string_view text);

// The curve a number property writes on a node, or null when the name is no number property.
vy::Curve* GraphicNumberProperty(GraphicNode& node, std::string_view property);
bool IsGraphicNumberProperty(std::string_view property);

// Whether the binding's parameter may drive its node property. The first refusal's sentence replaces
// *error; nothing is repaired.
bool ValidateGraphicBinding(const GraphicDefinition& definition, const GraphicParameterBinding& binding,
                            std::string* error = nullptr);
// Every invariant of a definition, stopping at the first broken one; *error is untouched on success.
bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* error = nullptr);
// A clip's instance against its definition.
bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* error = nullptr);

}  // namespace kvr::project
