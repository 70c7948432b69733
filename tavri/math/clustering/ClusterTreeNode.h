#pragma once

#include <cstddef>
#include <memory>

namespace tavri::math::clustering {

/// A node of a binary cluster tree; a leaf has no children, an inner node has two.
/// Destruction is iterative, so trees as deep as the number of items are fine.
struct ClusterTreeNode {
  ClusterTreeNode(ClusterTreeNode* parent, std::size_t step, std::size_t index);
  ~ClusterTreeNode();
  ClusterTreeNode(const ClusterTreeNode&) = delete;
  ClusterTreeNode& operator=(const ClusterTreeNode&) = delete;

  bool isLeaf() const { return !left_ && !right_; }

  std::unique_ptr<ClusterTreeNode> left_;
  std::unique_ptr<ClusterTreeNode> right_;
  /// The item of a leaf; for an inner node the smallest item below it once that is computed.
  std::size_t index_;
  /// Number of the merge step that formed the node (0 where no step applies).
  std::size_t step_;
  /// The height at which the two children join.
  float height_ = 0.0f;
  ClusterTreeNode* parent_;
};

}  // namespace tavri::math::clustering
