#include "editor/project/GraphicRepeaters.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "editor/project/GraphicGeometry.h"
#include "editor/project/GraphicOutlineOperations.h"

namespace kvr::project {
namespace {

constexpr std::size_t kMaxFrameNodes = 50000;
constexpr double kMaxCopies = 1000;
constexpr double kPi = 3.141592653589793;

vy::Curve Constant(double value) {
    return vy::Curve{value, {}};
}

// The scale of the first copy for a fractional offset m.
double OffsetFactor(double sigma, double m) {
    if (m >= 0) return std::pow(sigma, std::floor(m)) * (1 + (sigma - 1) * (m - std::floor(m)));
    return std::pow(sigma, std::ceil(m)) / (1 + (sigma - 1) * (std::ceil(m) - m));
}

double FiniteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

void ExpandOne(std::vector<GraphicNode>& nodes, std::size_t at, std::vector<GraphicNode> subtree,
               const GraphicRepeater& r, std::int64_t copies, std::int64_t time) {
    const GraphicNode& group = nodes[at];
    const std::string groupId = group.id;
    const std::wstring groupName = group.name;
    std::unordered_set<std::string_view> inside;
    for (const GraphicNode& node : subtree) inside.insert(node.id);

    const double m = GraphicValueAt(r.offset, time, 0);
    const double startOpacity = GraphicValueAt(r.startOpacity, time, 100);
    const double endOpacity = GraphicValueAt(r.endOpacity, time, 100);
    const double ax = GraphicValueAt(r.anchorX, time, 0);
    const double ay = GraphicValueAt(r.anchorY, time, 0);
    const double px = GraphicValueAt(r.positionX, time, 0);
    const double py = GraphicValueAt(r.positionY, time, 0);
    const double rotation = GraphicValueAt(r.rotation, time, 0);
    const double sigmaX = FiniteOr(r.scaleX.Evaluate(time) / 100, 1);
    const double sigmaY = FiniteOr(r.scaleY.Evaluate(time) / 100, 1);
    const double fx = OffsetFactor(sigmaX, m);
    const double fy = OffsetFactor(sigmaY, m);

    std::vector<GraphicNode> emitted;
    emitted.reserve(static_cast<std::size_t>(copies) * (subtree.size() + 1));
    for (std::int64_t o = 0; o < copies; ++o) {
        const std::int64_t k = r.stacking == GraphicRepeaterStacking::OriginalBehind ? o : copies - 1 - o;
        const double n = m + static_cast<double>(k);
        const double sx = FiniteOr(std::pow(sigmaX, static_cast<double>(k)) * fx, 0);
        const double sy = FiniteOr(std::pow(sigmaY, static_cast<double>(k)) * fy, 0);
        const double theta = n * rotation * kPi / 180;
        const double cosT = std::cos(theta);
        const double sinT = std::sin(theta);
        const GraphicAffine map{sx * cosT,
                                sy * sinT,
                                -sx * sinT,
                                sy * cosT,
                                ax + n * px - (sx * cosT * ax - sx * sinT * ay),
                                ay + n * py - (sy * sinT * ax + sy * cosT * ay)};
        double opacity = startOpacity;
        if (copies > 1)
            opacity += (endOpacity - startOpacity) * static_cast<double>(copies - 1 - o) /
                       static_cast<double>(copies - 1);

        GraphicNode copyGroup;
        copyGroup.id = GraphicCopyId(groupId, k);
        copyGroup.parentId = groupId;
        copyGroup.name = groupName + L" copy " + std::to_wstring(k + 1);
        copyGroup.transform = GraphicTransformFromAffine(map);
        copyGroup.opacity = Constant(std::clamp(opacity, 0.0, 100.0));
        emitted.push_back(std::move(copyGroup));
        const auto rename = [&](std::string& id) {
            if (inside.contains(id)) id = GraphicCopyId(id, k);
        };
        for (const GraphicNode& source : subtree) {
            GraphicNode copy = source;
            copy.id = GraphicCopyId(source.id, k);
            copy.parentId = GraphicCopyId(source.parentId, k);
            rename(copy.transformParentId);
            for (std::string& id : copy.path.sources) rename(id);
            emitted.push_back(std::move(copy));
        }
    }
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                 std::make_move_iterator(emitted.begin()), std::make_move_iterator(emitted.end()));
}

bool IsCompoundPath(const GraphicNode& node) {
    return node.kind == GraphicNodeKind::Path && !node.path.sources.empty();
}

bool RoundsCorners(double r) {
    return std::isfinite(r) && r != 0;
}

bool UsesOutlines(const GraphicNode& node) {
    return node.kind == GraphicNodeKind::Polystar || node.outlineOnly || !node.path.sources.empty() ||
           node.operators.trim.enabled || !node.operators.roundCorners.keys.empty() ||
           node.operators.roundCorners.constant != 0;
}

// Per-node tables of one outline pass.
struct OutlineWork {
    std::vector<GraphicNode>& nodes;
    std::int64_t time;
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<std::vector<std::size_t>> children;
    std::vector<bool> visible;
    std::vector<std::optional<GraphicOutline>> outlines;
    std::vector<bool> changed;

    OutlineWork(std::vector<GraphicNode>& list, std::int64_t t) : nodes(list), time(t) {
        const std::size_t n = nodes.size();
        children.resize(n);
        visible.resize(n);
        outlines.resize(n);
        changed.resize(n, false);
        for (std::size_t i = 0; i < n; ++i) index.emplace(nodes[i].id, i);
        for (std::size_t i = 0; i < n; ++i) {
            const auto parent = Find(nodes[i].parentId);
            if (parent) children[*parent].push_back(i);
            visible[i] = nodes[i].visible && (!parent || *parent >= i || visible[*parent]);
        }
    }

    std::optional<std::size_t> Find(std::string_view id) const {
        if (id.empty()) return std::nullopt;
        const auto it = index.find(id);
        if (it == index.end()) return std::nullopt;
        return it->second;
    }

    // Every descendant at any depth, in increasing list order; safe against cycles.
    std::vector<std::size_t> Descendants(std::size_t root) const {
        std::vector<std::size_t> found;
        std::vector<bool> seen(nodes.size(), false);
        seen[root] = true;
        std::vector<std::size_t> stack{root};
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            for (std::size_t child : children[at]) {
                if (seen[child]) continue;
                seen[child] = true;
                found.push_back(child);
                stack.push_back(child);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    void Trim(const std::vector<GraphicOutline*>& groups, const GraphicTrim& trim) const {
        TrimOutlines(groups, GraphicValueAt(trim.start, time, 0), GraphicValueAt(trim.end, time, 100),
                     GraphicValueAt(trim.offset, time, 0), trim.mode);
    }

    void ShapeLevel() {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const GraphicNode& node = nodes[i];
            if (!GraphicNodeHasOutline(node) || IsCompoundPath(node)) continue;
            outlines[i] = NodeOutline(node, time);
            if (node.kind == GraphicNodeKind::Polystar) changed[i] = true;
            const double r = node.operators.roundCorners.Evaluate(time);
            if (RoundsCorners(r) || node.operators.trim.enabled) changed[i] = true;
            if (RoundsCorners(r)) outlines[i] = RoundOutlineCorners(*outlines[i], r);
            if (node.operators.trim.enabled) Trim({&*outlines[i]}, node.operators.trim);
        }
    }

    void GroupLevel() {
        for (std::size_t g = nodes.size(); g-- > 0;) {
            const GraphicNode& group = nodes[g];
            if (group.kind != GraphicNodeKind::Group) continue;
            const double r = group.operators.roundCorners.Evaluate(time);
            if (!RoundsCorners(r) && !group.operators.trim.enabled) continue;
            std::vector<std::size_t> members = Descendants(g);
            std::erase_if(members, [&](std::size_t i) { return !outlines[i] || !visible[i]; });
            std::reverse(members.begin(), members.end());
            std::vector<GraphicOutline*> groups;
            for (std::size_t i : members) {
                changed[i] = true;
                if (RoundsCorners(r)) outlines[i] = RoundOutlineCorners(*outlines[i], r);
                groups.push_back(&*outlines[i]);
            }
            if (group.operators.trim.enabled) Trim(groups, group.operators.trim);
        }
    }

    std::vector<GraphicAffine> WorldMaps() const {
        const std::size_t n = nodes.size();
        std::vector<GraphicAffine> world(n);
        std::vector<char> state(n, 0);  // 0 new, 1 in progress, 2 done
        for (std::size_t root = 0; root < n; ++root) {
            if (state[root] == 2) continue;
            std::vector<std::size_t> chain;
            std::size_t at = root;
            // Walk up to a done node, a missing parent or a cycle, then fill back down.
            while (true) {
                state[at] = 1;
                chain.push_back(at);
                const GraphicNode& node = nodes[at];
                const auto parent =
                    Find(node.transformParentId.empty() ? node.parentId : node.transformParentId);
                if (!parent || state[*parent] != 0) break;
                at = *parent;
            }
            for (std::size_t c = chain.size(); c-- > 0;) {
                const std::size_t i = chain[c];
                const GraphicNode& node = nodes[i];
                const auto parent =
                    Find(node.transformParentId.empty() ? node.parentId : node.transformParentId);
                const GraphicAffine local = GraphicTransformAt(node.transform, time);
                world[i] = parent && state[*parent] == 2 ? ComposeAffine(world[*parent], local) : local;
                state[i] = 2;
            }
        }
        return world;
    }

    void Sources() {
        if (std::none_of(nodes.begin(), nodes.end(), IsCompoundPath)) return;
        const std::vector<GraphicAffine> world = WorldMaps();
        std::unordered_map<std::string, std::vector<std::size_t>> names;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::string& id = nodes[i].id;
            names[id].push_back(i);
            for (std::size_t hash = id.find('#'); hash != std::string::npos; hash = id.find('#', hash + 1))
                names[id.substr(0, hash)].push_back(i);
        }
        for (std::size_t p = 0; p < nodes.size(); ++p) {
            if (!IsCompoundPath(nodes[p])) continue;
            GraphicNode& path = nodes[p];
            GraphicOutline merged = PathOutline(path.path, time);
            if (const auto inverse = InvertAffine(world[p])) {
                std::vector<bool> added(nodes.size(), false);
                const auto add = [&](std::size_t i) {
                    if (!outlines[i] || !visible[i] || added[i]) return;
                    added[i] = true;
                    GraphicOutline copy = *outlines[i];
                    TransformOutline(copy, ComposeAffine(*inverse, world[i]));
                    for (OutlineContour& c : copy) merged.push_back(std::move(c));
                };
                for (const std::string& source : path.path.sources) {
                    const auto it = names.find(source);
                    if (it == names.end()) continue;
                    for (std::size_t i : it->second) {
                        if (nodes[i].kind != GraphicNodeKind::Group)
                            add(i);
                        else
                            for (std::size_t d : Descendants(i)) add(d);
                    }
                }
            }
            AssignOutline(path.path, merged);
            path.path.sources.clear();
            if (path.path.contours.empty()) path.visible = false;
        }
    }

    void Finish() {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            GraphicNode& node = nodes[i];
            if (node.outlineOnly) {
                node.visible = false;
                continue;
            }
            if (!changed[i] || !outlines[i]) continue;
            if (node.kind == GraphicNodeKind::Polystar) {
                const double size = 2 * std::fabs(GraphicValueAt(node.polystar.outerRadius, time, 0));
                node.shape.width = Constant(size);
                node.shape.height = Constant(size);
            }
            if (node.kind != GraphicNodeKind::Path) node.path.nonzeroFill = true;
            node.kind = GraphicNodeKind::Path;
            AssignOutline(node.path, *outlines[i]);
            if (node.path.contours.empty()) node.visible = false;
        }
    }
};

}  // namespace

std::string GraphicCopyId(std::string_view id, std::int64_t k) {
    std::string out(id);
    out += '#';
    out += std::to_string(k);
    return out;
}

bool ExpandGraphicRepeaters(std::vector<GraphicNode>& nodes, std::int64_t time, std::string* error) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        GraphicNode& group = nodes[i];
        if (group.kind != GraphicNodeKind::Group || !group.repeater.enabled) continue;
        group.repeater.enabled = false;
        const GraphicRepeater repeater = group.repeater;

        std::unordered_set<std::string> collected{group.id};
        std::vector<GraphicNode> subtree;
        std::vector<GraphicNode> kept;
        kept.reserve(nodes.size());
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            GraphicNode& node = nodes[j];
            if (j > i && !node.parentId.empty() && collected.contains(node.parentId)) {
                collected.insert(node.id);
                subtree.push_back(std::move(node));
            } else {
                kept.push_back(std::move(node));
            }
        }
        nodes = std::move(kept);

        double count = std::ceil(repeater.copies.Evaluate(time));
        if (!std::isfinite(count)) count = 0;
        const auto copies = static_cast<std::int64_t>(std::clamp(count, 0.0, kMaxCopies));
        if (nodes.size() + static_cast<std::size_t>(copies) * (subtree.size() + 1) > kMaxFrameNodes) {
            if (error)
                *error =
                    "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy "
                    "count or the shapes it repeats.";
            return false;
        }
        ExpandOne(nodes, i, std::move(subtree), repeater, copies, time);
    }
    return true;
}

bool ResolveGraphicOutlines(std::vector<GraphicNode>& nodes, std::int64_t time, std::string*) {
    if (std::none_of(nodes.begin(), nodes.end(), UsesOutlines)) return true;
    OutlineWork work(nodes, time);
    work.ShapeLevel();
    work.GroupLevel();
    work.Sources();
    work.Finish();
    return true;
}

}  // namespace kvr::project
