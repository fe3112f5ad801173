#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/GraphicDefinition.h"

namespace kvr::project {

// One applied binding: the value that arrived (the written number or point for numeric ones) and where
// it came from.
struct GraphicBindingTraceEntry {
    std::string parameterId;
    std::string nodeId;
    std::string property;
    GraphicParameterValue value;
    std::string source;  // "override" or "default"
    std::string detail;  // "emphasis matched", "emphasis did not match" or empty

    bool operator==(const GraphicBindingTraceEntry&) const = default;
};

// The nodes to draw at a scene time: bindings applied as static values, visibility windows and guide
// layers, the typewriter reveal, suffix and box layout, then repeaters and outlines. On false *nodes holds
// a partial result that must not be drawn; the trace gets one entry per applied binding.
bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance,
                         std::int64_t time, std::vector<GraphicNode>* nodes, std::string* error = nullptr,
                         std::vector<GraphicBindingTraceEntry>* trace = nullptr);

}  // namespace kvr::project
