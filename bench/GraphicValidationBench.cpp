// Both graphic validators on a large package: node resolution runs them before every rendered frame.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/project/GraphicValidation.h"
#include "testing/GraphicTesting.h"

namespace {

using kvr::project::GraphicDefinition;
using kvr::project::GraphicNode;
using kvr::project::GraphicNodeKind;

constexpr std::size_t kNodes = 300;
constexpr std::size_t kBindings = 50;

// The shared valid definition grown to 300 nodes of every drawable kind and 50 bindings.
GraphicDefinition LargeDefinition() {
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

void BM_ValidateGraphicDefinition(benchmark::State& state) {
    const GraphicDefinition d = LargeDefinition();
    std::string error;
    if (!kvr::project::ValidateGraphicDefinition(d, &error)) state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(kvr::project::ValidateGraphicDefinition(d, &error));
}
BENCHMARK(BM_ValidateGraphicDefinition);

void BM_ValidateGraphicInstance(benchmark::State& state) {
    const GraphicDefinition d = LargeDefinition();
    const kvr::project::GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
    std::string error;
    if (!kvr::project::ValidateGraphicInstance(d, instance, &error)) state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(kvr::project::ValidateGraphicInstance(d, instance, &error));
}
BENCHMARK(BM_ValidateGraphicInstance);

}  // namespace

BENCHMARK_MAIN();
