/*
 * Checks the building blocks of a clustering result: nodes own their children through unique_ptr
 * and point back to their parent, and merge steps are compared by height.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tavri/math/clustering/ClusterTreeNode.h"
#include "tavri/math/clustering/MergeStep.h"

namespace tavri::math::clustering {
namespace {

TEST(ClusterTreeNode, IsALeafUntilItGetsAChild) {
  ClusterTreeNode node(nullptr, 3, 7);
  EXPECT_TRUE(node.isLeaf());
  EXPECT_EQ(node.index_, 7u);
  EXPECT_EQ(node.step_, 3u);
  EXPECT_EQ(node.height_, 0.0f);
  EXPECT_EQ(node.parent_, nullptr);
  node.left_ = std::make_unique<ClusterTreeNode>(&node, 0, 1);
  EXPECT_FALSE(node.isLeaf());
  EXPECT_EQ(node.left_->parent_, &node);
}

TEST(ClusterTreeNode, DeepTreesAreDestroyedWithoutRecursion) {
  // A chain a million nodes deep would overflow the stack with recursive destruction.
  auto root = std::make_unique<ClusterTreeNode>(nullptr, 0, 0);
  ClusterTreeNode* node = root.get();
  for (std::size_t i = 1; i < 1000000; ++i) {
    // Both links are filled at each level, so about two million nodes hang from root.
    node->right_ = std::make_unique<ClusterTreeNode>(node, 0, i);
    node->left_ = std::make_unique<ClusterTreeNode>(node, 0, i);
    node = node->right_.get();
  }
  root.reset();
  // The check is that reset() returns: a stack overflow would end the process instead of failing
  // an expectation.
  SUCCEED();
}

TEST(MergeStep, OrdersByHeightAlone) {
  const MergeStep low(5, 9, 0.25f);
  const MergeStep high(0, 1, 0.5f);
  const MergeStep sameHeight(2, 3, 0.25f);
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
  // Equal heights with different ids: neither is less, so ids do not break ties.
  EXPECT_FALSE(low < sameHeight);
  EXPECT_FALSE(sameHeight < low);
}

}  // namespace
}  // namespace tavri::math::clustering
