/*
 * Builds a binary tree from the top down, then collapses it from the bottom up into a list of
 * merges. run queues the root with all item indices; split divides a queued node's members, sets
 * its height and queues each child that still holds several items. Once the queue is empty,
 * computeIndices labels the inner nodes, which must precede buildMergeList, since that reads the
 * labels as it removes children.
 */
#include "tavri/math/clustering/Bisecting.h"

#include <cmath>
#include <set>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"

namespace tavri::math::clustering {
namespace {

/// The members of one tree node as items of their own, in member-list order.
class ClusterableSubListAdapter : public IClusterable {
public:
  ClusterableSubListAdapter(IClusterable& base, const std::vector<std::size_t>& indices)
      : base_(base), indices_(indices) {}

  std::size_t size() const override { return indices_.size(); }
  boost::numeric::ublas::vector<double>& get(std::size_t i) override { return base_.get(indices_[i]); }

private:
  IClusterable& base_;
  const std::vector<std::size_t>& indices_;
};

/// Ascending height with NaN last, so that the order stays strict; equal heights keep
/// their insertion order in a multiset.
struct BisectingHeightOrder {
  bool operator()(const ClusterTreeNode* a, const ClusterTreeNode* b) const {
    if (std::isnan(a->height_)) return false;
    if (std::isnan(b->height_)) return true;
    return a->height_ < b->height_;
  }
};

}  // namespace

Bisecting::Bisecting(std::shared_ptr<IPartitionalClustering> splitter, std::shared_ptr<metrics::IMetric> metric,
                     Callback* callback)
    : IHierarchicalClustering(std::move(metric), callback), splitter_(std::move(splitter)) {
  TAVRI_ASSERT_NOT_NULL(splitter_);
  TAVRI_ASSERT_NOT_NULL(metric_);
  if (splitter_->getCenters().size() != 2) {
    throw InvalidParameterException("Bisecting clustering needs a splitter into two clusters");
  }
}

void Bisecting::run(IClusterable& data) {
  checkItems(data);
  const std::size_t n = data.size();
  // An earlier run that ended in an exception may have left entries, and their node pointers refer
  // to a tree that died with that run.
  workQueue_ = {};
  callback_->status(0, 0, "Initializing");
  ClusterTreeNode root(nullptr, 0, 0);
  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;

  callback_->status(0, 0, "Building cluster tree");
  workQueue_.emplace(&root, std::move(all));
  while (!workQueue_.empty()) {
    if (callback_->isCancelled()) break;
    const auto [node, members] = workQueue_.front();
    split(data, *node, members);
    workQueue_.pop();
  }
  if (callback_->isCancelled()) {
    workQueue_ = {};
    return;
  }

  callback_->status(0, 0, "Building mergelist");
  computeIndices(root);
  if (callback_->isCancelled()) return;
  if (buildMergeList(root)) callback_->finished();
}

void Bisecting::split(IClusterable& data, ClusterTreeNode& node, const std::vector<std::size_t>& members) {
  // Only a root over a single item gets here with one member, because smaller halves of size one
  // become leaves below without being queued.
  if (members.size() == 1) {
    node.index_ = members.front();
    return;
  }
  if (callback_->isCancelled()) return;

  ClusterableSubListAdapter subset(data, members);
  // One splitter serves all nodes, so its labels and centres must be used before the next node is
  // split.
  splitter_->run(subset);
  const std::vector<std::size_t>& labels = splitter_->getLabels();
  std::vector<std::size_t> halves[2];
  // A label belongs to a position in members, not to an item index: members {4, 7, 9} with labels
  // {0, 1, 0} give {4, 9} and {7}.
  for (std::size_t i = 0; i < members.size(); ++i) {
    TAVRI_ASSERT(labels[i] < 2, "The splitter of a bisecting clustering gave a label other than 0 or 1");
    halves[labels[i]].push_back(members[i]);
  }
  // Both halves must hold an item, even when the splitter put all into one cluster.
  if (halves[0].empty()) {
    // At least two members arrive here, so giving one away never empties the other half. Without
    // the move, the full half would be queued again unchanged and might never shrink.
    halves[0].push_back(halves[1].back());
    halves[1].pop_back();
  }
  if (halves[1].empty()) {
    halves[1].push_back(halves[0].back());
    halves[0].pop_back();
  }
  const auto& centers = splitter_->getCenters();
  node.height_ = static_cast<float>(metric_->distance(centers[0], centers[1]));

  node.left_ = std::make_unique<ClusterTreeNode>(&node, 0, 0);
  node.right_ = std::make_unique<ClusterTreeNode>(&node, 0, 0);
  ClusterTreeNode* children[2] = {node.left_.get(), node.right_.get()};
  for (int side = 0; side < 2; ++side) {
    if (halves[side].size() == 1) {
      children[side]->index_ = halves[side].front();
    } else {
      workQueue_.emplace(children[side], std::move(halves[side]));
    }
  }
}

void Bisecting::computeIndices(ClusterTreeNode& root) {
  // Post-order without recursion: a node is finished when both children are.
  std::vector<std::pair<ClusterTreeNode*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [node, childrenDone] = stack.back();
    stack.pop_back();
    if (node->isLeaf()) continue;
    if (childrenDone) {
      node->index_ = std::min(node->left_->index_, node->right_->index_);
    } else {
      // The node goes back beneath its children, so it comes up again only after both subtrees
      // have their indices.
      stack.emplace_back(node, true);
      stack.emplace_back(node->right_.get(), false);
      stack.emplace_back(node->left_.get(), false);
    }
  }
}

bool Bisecting::buildMergeList(ClusterTreeNode& root) {
  std::multiset<ClusterTreeNode*, BisectingHeightOrder> ready;
  // Nodes whose children are both leaves, left subtree before right.
  std::vector<ClusterTreeNode*> stack{&root};
  while (!stack.empty()) {
    ClusterTreeNode* node = stack.back();
    stack.pop_back();
    if (node->isLeaf()) continue;
    if (node->left_->isLeaf() && node->right_->isLeaf()) {
      ready.insert(node);
    } else {
      stack.push_back(node->right_.get());
      stack.push_back(node->left_.get());
    }
  }

  while (!ready.empty()) {
    if (callback_->isCancelled()) return false;
    ClusterTreeNode* node = *ready.begin();
    // Erasing by iterator removes this node alone; erasing by value would also drop the others of
    // equal height.
    ready.erase(ready.begin());
    const std::size_t a = node->left_->index_;
    const std::size_t b = node->right_->index_;
    mergeList_.emplace_back(std::min(a, b), std::max(a, b), node->height_);
    // Losing its children turns the node into a leaf that stands for the merged cluster under its
    // smallest item. If {0, 1} has height 2, {2, 3} height 1 and their parent height 5, the list
    // becomes (2, 3, 1), (0, 1, 2), (0, 2, 5).
    node->left_.reset();
    node->right_.reset();
    ClusterTreeNode* parent = node->parent_;
    if (parent) {
      const ClusterTreeNode* sibling = parent->left_.get() == node ? parent->right_.get() : parent->left_.get();
      // Whichever child collapses last makes the parent ready, so the parent enters once and
      // follows both children even if its height is lower than theirs.
      if (sibling->isLeaf()) ready.insert(parent);
    }
  }
  return true;
}

}  // namespace tavri::math::clustering
