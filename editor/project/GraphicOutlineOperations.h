#pragma once

#include <vector>

#include "editor/project/GraphicGeometry.h"

namespace kvr::project {

// Replaces each sharp corner (both controls on the point; ends of open contours excepted) by a short
// arc cut at most half of either edge. Zero and non-finite radii copy the outline.
GraphicOutline RoundOutlineCorners(const GraphicOutline& outline, double radius);
// Keeps the span from start to end percent of each group's length (simultaneous) or of the groups laid end
// to end (sequential), shifted by offset degrees (360 = one length). Null groups count as length 0.
void TrimOutlines(const std::vector<GraphicOutline*>& groups, double start, double end, double offset,
                  GraphicTrimMode mode);
// Cuts the lengths (s0, s1) out of one group; a carry is an unfinished piece the first piece continues.
GraphicOutline TakeSpan(const GraphicOutline& contours, const std::vector<std::vector<SegmentTable>>& tables,
                        double s0, double s1, OutlineContour* carry);
// Replaces the path's contours with constant ones; open one-vertex contours are dropped.
void AssignOutline(GraphicPathNode& path, const GraphicOutline& outline);
bool GraphicNodeHasOutline(const GraphicNode& node);

}  // namespace kvr::project
