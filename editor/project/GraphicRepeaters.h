#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/GraphicNode.h"

namespace kvr::project {

// The id of copy k of a repeated node: "star" and 2 give "star#2".
std::string GraphicCopyId(std::string_view id, std::int64_t k);
// Replaces each enabled repeater group's content by its copies, each under a generated group. On false
// the list is partly expanded and must be discarded.
bool ExpandGraphicRepeaters(std::vector<GraphicNode>& nodes, std::int64_t time, std::string* error = nullptr);
// Applies corner rounding and trims, merges compound paths' sources, hides outline-only nodes and turns
// every changed shape into a path. Always succeeds.
bool ResolveGraphicOutlines(std::vector<GraphicNode>& nodes, std::int64_t time, std::string* error = nullptr);

}  // namespace kvr::project
