/*
 * Creates tree nodes without children and takes whole subtrees apart with an explicit list instead
 * of nested destructor calls.
 */
#include "tavri/math/clustering/ClusterTreeNode.h"

#include <vector>

namespace tavri::math::clustering {

ClusterTreeNode::ClusterTreeNode(ClusterTreeNode* parent, std::size_t step, std::size_t index)
    : index_(index), step_(step), parent_(parent) {}

ClusterTreeNode::~ClusterTreeNode() {
  // Detach the subtrees first so that each node dies childless: no recursion.
  std::vector<std::unique_ptr<ClusterTreeNode>> pending;
  if (left_) pending.push_back(std::move(left_));
  if (right_) pending.push_back(std::move(right_));
  while (!pending.empty()) {
    // Ownership leaves the list before the children are added, since pop_back would otherwise
    // remove a child instead of this node.
    std::unique_ptr<ClusterTreeNode> node = std::move(pending.back());
    pending.pop_back();
    if (node->left_) pending.push_back(std::move(node->left_));
    if (node->right_) pending.push_back(std::move(node->right_));
  }
}

}  // namespace tavri::math::clustering
