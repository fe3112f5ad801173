#pragma once

// A large graphic package for the graphic benchmarks: the shared valid definition grown to 300 nodes of
// every drawable kind and 50 bindings.
#include <string>

#include "editor/project/GraphicDefinition.h"
#include "testing/GraphicTesting.h"

namespace kvr::bench {

using kvr::project::GraphicDefinition;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeKind;

inline constexpr std::size_t kNodes = 300;
inline constexpr std::size_t kBindings = 50;

inline GraphicDefinition LargeDefinition() {
    GraphicDefinition d = kvr::testing::ValidGraphicDefinition();
    const GraphicNodeKind kinds[] = {GraphicNodeKind::Rectangle, GraphicNodeKind::Ellipse,
                                     GraphicNodeKind::Text,      GraphicNodeKind::Path,
                                     GraphicNodeKind::Polystar,  GraphicNodeKind::Group};
    for (std::size_t i = 0; d.nodes.size() < kNodes; ++i) {
        GraphicNode node;
        node.id = "n" + std::to_string(i);
        node.name = L"Node";
        node.kind = kinds[i % std::size(kinds)];
        node.parentId = i % 3 == 0 ? "title-layer" : "";
        node.transform.positionX.SetKey(0, 0, vy::Interpolation::Bezier);
        node.transform.positionX.SetKey(vy::kTicksPerSecond, 100, vy::Interpolation::Linear);
        if (node.kind == GraphicNodeKind::Text) node.text.fontAssetId = "inter";
        if (node.kind == GraphicNodeKind::Path) {
            node.path.contours.resize(1);
            node.path.contours[0].segments.resize(4);
        }
        d.nodes.push_back(std::move(node));
    }
    for (std::size_t i = 0; d.bindings.size() < kBindings; ++i) {
        d.bindings.push_back({"size", "n" + std::to_string(i), "rotation", 2, 1});
    }
    return d;
}

}  // namespace kvr::bench
