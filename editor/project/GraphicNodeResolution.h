#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/GraphicDefinition.h"
#include "framework/core/Curve.h"

namespace kvr::project {

// One node of a graphic's tree resolved at a time, with what text planning reads of it.
struct ResolvedGraphicNode {
    std::string id;
    std::wstring text;
    std::wstring suffixText;  // a trailing part of the text that is not typed
    bool typewriter = false;
    vy::Curve typewriterDuration;  // seconds
};

// Flattens the node tree at the time with the instance's overrides. Answers false, with nodes left
// empty, until node resolution is built; callers treat that as a graphic without resolved nodes.
bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance,
                         std::int64_t time, std::vector<ResolvedGraphicNode>* nodes);

}  // namespace kvr::project
