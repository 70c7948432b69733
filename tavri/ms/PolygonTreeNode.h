#pragma once

#include <clipper.hpp>  // for the integer paths

#include <vector>

#include "tavri/ms/PolygonSet.h"

namespace tavri::ms {

/// A node of the nesting tree of outlines: holes below their outer borders, islands below
/// their holes. The root holds no path.
class PolygonTreeNode {
public:
  struct Box {
    ClipperLib::cInt minX = 0;
    ClipperLib::cInt maxX = 0;
    ClipperLib::cInt minY = 0;
    ClipperLib::cInt maxY = 0;
  };

  /// The root: no path.
  PolygonTreeNode() = default;
  PolygonTreeNode(ClipperLib::Path path, const Box& box);

  /// The box around the path's points.
  static Box boundingBoxOf(const ClipperLib::Path& path);

  /// Places the path below the first child that contains it, else as this node's last child,
  /// taking below it every child it contains.
  void insert(const ClipperLib::Path& path, const Box& box);
  /// True when the boxes overlap and no part of the path lies outside this node's path.
  bool containsPath(const ClipperLib::Path& path, const Box& box) const;
  /// At the root: some child contains the point. Elsewhere: the point lies in this path (the
  /// border included) and in none of the children.
  bool contains(const ClipperLib::IntPoint& point) const;
  /// The point × 1000, truncated toward zero.
  bool contains(const PolygonSet::Point& point) const;

  bool isRoot() const { return root_; }
  const ClipperLib::Path& getPath() const { return path_; }
  const Box& getBox() const { return box_; }
  const std::vector<PolygonTreeNode>& getChildren() const { return children_; }

private:
  void insertNode(PolygonTreeNode node);

  std::vector<PolygonTreeNode> children_;
  ClipperLib::Path path_;
  Box box_;
  bool root_ = true;
};

/// The tree of a set of outlines is its root node.
using PolygonTree = PolygonTreeNode;

}  // namespace tavri::ms
