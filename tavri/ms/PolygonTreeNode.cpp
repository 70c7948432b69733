/*
 * Builds a tree in which each outline hangs below the one that encloses it, and answers whether a
 * point lies in the filled area. Insertion first tries to go down into an enclosing child; failing
 * that, the new node takes over the children it encloses. So the resulting nesting does not depend
 * on outer paths arriving before their holes. Point queries walk the same tree and switch between
 * filled and hole at each level.
 */
#include "tavri/ms/PolygonTreeNode.h"

#include <algorithm>
#include <utility>

namespace tavri::ms {

PolygonTreeNode::PolygonTreeNode(ClipperLib::Path path, const Box& box) : path_(std::move(path)), box_(box), root_(false) {}

PolygonTreeNode::Box PolygonTreeNode::boundingBoxOf(const ClipperLib::Path& path) {
  Box box;
  if (path.empty()) return box;
  box.minX = box.maxX = path.front().X;
  box.minY = box.maxY = path.front().Y;
  for (const auto& point : path) {
    box.minX = std::min(box.minX, point.X);
    box.maxX = std::max(box.maxX, point.X);
    box.minY = std::min(box.minY, point.Y);
    box.maxY = std::max(box.maxY, point.Y);
  }
  return box;
}

void PolygonTreeNode::insert(const ClipperLib::Path& path, const Box& box) { insertNode(PolygonTreeNode(path, box)); }

void PolygonTreeNode::insertNode(PolygonTreeNode node) {
  for (auto& child : children_) {
    // An equal path counts as contained too, so a second copy nests below the first.
    if (child.containsPath(node.path_, node.box_)) {
      child.insertNode(std::move(node));
      return;
    }
  }
  // Children that the new node contains move below it with their own subtrees.
  std::vector<PolygonTreeNode> kept;
  for (auto& child : children_) {
    if (node.containsPath(child.path_, child.box_)) {
      node.insertNode(std::move(child));
    } else {
      kept.push_back(std::move(child));
    }
  }
  // Children moved into the node are now empty shells, so the list is replaced by the kept ones
  // before the node joins it.
  children_ = std::move(kept);
  children_.push_back(std::move(node));
}

bool PolygonTreeNode::containsPath(const ClipperLib::Path& path, const Box& box) const {
  // Cheap rejection before the costly clipping; boxes that merely touch go on to the exact test.
  if (box_.maxX < box.minX || box.maxX < box_.minX || box_.maxY < box.minY || box.maxY < box_.minY) return false;
  // Whatever remains after subtracting this node's path lies outside it.
  return clipPaths({path}, {path_}, ClipperLib::ctDifference).empty();
}

bool PolygonTreeNode::contains(const ClipperLib::IntPoint& point) const {
  if (isRoot()) {
    return std::any_of(children_.begin(), children_.end(),
                       [&point](const PolygonTreeNode& child) { return child.contains(point); });
  }
  if (point.X < box_.minX || point.X > box_.maxX || point.Y < box_.minY || point.Y > box_.maxY) return false;
  if (ClipperLib::PointInPolygon(point, path_) == 0) return false;
  // With a hole in an outline and an island in the hole, a point on the island is in the island,
  // hence not in the hole, hence in the outline. A point on the hole's border belongs to the hole,
  // so the outline answers false.
  return std::none_of(children_.begin(), children_.end(),
                      [&point](const PolygonTreeNode& child) { return child.contains(point); });
}

bool PolygonTreeNode::contains(const PolygonSet::Point& point) const {
  return contains(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(point.x * 1000.0),
                                       static_cast<ClipperLib::cInt>(point.y * 1000.0)));
}

}  // namespace tavri::ms
