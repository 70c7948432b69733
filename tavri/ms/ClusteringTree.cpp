#include "tavri/ms/ClusteringTree.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/ClusteringTreeException.h"

namespace tavri::ms {

namespace {

// Merge lists come from project files: every step must join two live clusters of the tree.
void clusteringTreeCheck(const math::clustering::MergeList& mergeList) {
  const std::size_t observations = mergeList.size() + 1;
  std::vector<bool> joinedAway(observations, false);
  std::size_t number = 0;
  for (const auto& step : mergeList) {
    ++number;
    const std::string where = "Merge list step " + std::to_string(number);
    for (const std::size_t cluster : {step.first, step.second}) {
      if (cluster >= observations) {
        throw InvalidParameterException(where + " names cluster " + std::to_string(cluster) + ", but there are only " +
                                        std::to_string(observations) + " observations");
      }
      if (joinedAway[cluster]) {
        throw InvalidParameterException(where + " names cluster " + std::to_string(cluster) +
                                        ", which an earlier step joined into another");
      }
    }
    if (step.first == step.second) {
      throw InvalidParameterException(where + " joins cluster " + std::to_string(step.first) + " with itself");
    }
    joinedAway[step.second] = true;
  }
}

}  // namespace

ClusteringTree::ClusteringTree(const math::clustering::MergeList& mergeList, std::uint64_t classCount) {
  const std::size_t steps = mergeList.size();
  if (steps == 0) throw InvalidParameterException("A clustering tree needs a merge list of at least one step");
  clusteringTreeCheck(mergeList);
  const std::size_t observations = steps + 1;
  labels_.assign(observations, 0);
  initialRoot_ = std::make_unique<Node>(nullptr, 0, 0);
  std::vector<std::unique_ptr<Node>> clusters;
  clusters.reserve(observations);
  for (std::size_t observation = 0; observation < observations; ++observation) {
    clusters.push_back(std::make_unique<Node>(initialRoot_.get(), 0, observation));
  }
  std::size_t number = 0;
  for (const auto& step : mergeList) {
    ++number;
    std::unique_ptr<Node> left = std::move(clusters[step.first]);
    std::unique_ptr<Node> right = std::move(clusters[step.second]);
    // The last step's clusters hang at the root, which keeps that step's number and height.
    Node* parent = initialRoot_.get();
    std::unique_ptr<Node> joined;
    if (number < steps) {
      joined = std::make_unique<Node>(initialRoot_.get(), number, std::min(left->index_, right->index_));
      parent = joined.get();
    } else {
      parent->step_ = number;
      parent->index_ = std::min(left->index_, right->index_);
    }
    parent->height_ = step.height;
    left->parent_ = parent;
    right->parent_ = parent;
    parent->left_ = std::move(left);
    parent->right_ = std::move(right);
    if (joined) clusters[step.first] = std::move(joined);
  }
  reset(classCount);
}

ClusteringTree::~ClusteringTree() = default;

std::unique_ptr<ClusteringTree::Node> ClusteringTree::copyTree(const Node& root) {
  auto copy = std::make_unique<Node>(nullptr, root.step_, root.index_);
  copy->height_ = root.height_;
  // Iterative: a chained tree is as deep as it has observations.
  std::vector<std::pair<const Node*, Node*>> pending{{&root, copy.get()}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    for (const bool right : {false, true}) {
      const Node* child = right ? from->right_.get() : from->left_.get();
      if (!child) continue;
      auto childCopy = std::make_unique<Node>(to, child->step_, child->index_);
      childCopy->height_ = child->height_;
      pending.emplace_back(child, childCopy.get());
      (right ? to->right_ : to->left_) = std::move(childCopy);
    }
  }
  return copy;
}

void ClusteringTree::labelLeaves(const Node* node, std::uint64_t label) {
  std::vector<const Node*> pending{node};
  while (!pending.empty()) {
    const Node* current = pending.back();
    pending.pop_back();
    if (current->isLeaf()) labels_[current->index_] = label;
    if (current->left_) pending.push_back(current->left_.get());
    if (current->right_) pending.push_back(current->right_.get());
  }
}

std::uint64_t ClusteringTree::positionOf(const Node* node) const {
  return static_cast<std::uint64_t>(std::find(classes_.begin(), classes_.end(), node) - classes_.begin());
}

void ClusteringTree::reset(std::uint64_t classCount) {
  classes_.clear();
  workingRoot_ = copyTree(*initialRoot_);
  classes_ = {workingRoot_->left_.get(), workingRoot_->right_.get()};
  labelLeaves(classes_[0], 0);
  labelLeaves(classes_[1], 1);
  history_.clear();
  while (classes_.size() < classCount) splitLargest();
}

void ClusteringTree::split(std::uint64_t classIndex) {
  if (classIndex >= classes_.size()) throw ClusteringTreeException("The specified class does not exist", 0);
  Node* node = classes_[classIndex];
  if (node->isLeaf()) throw ClusteringTreeException("Classes with one element can not be split", 1);
  for (auto& label : labels_) {
    if (label > classIndex) ++label;
  }
  labelLeaves(node->right_.get(), classIndex + 1);
  classes_.insert(classes_.begin() + static_cast<std::ptrdiff_t>(classIndex) + 1, node->right_.get());
  classes_[classIndex] = node->left_.get();
  history_.emplace_back(classIndex, classIndex);
}

void ClusteringTree::splitLargest() {
  std::uint64_t chosen = 0;
  for (std::uint64_t position = 1; position < classes_.size(); ++position) {
    if (classes_[position]->step_ >= classes_[chosen]->step_) chosen = position;
  }
  split(chosen);
}

void ClusteringTree::expandAll() {
  for (std::uint64_t position = 0; position < classes_.size(); ++position) {
    while (!classes_[position]->isLeaf()) split(position);
  }
}

void ClusteringTree::merge(std::uint64_t a, std::uint64_t b) {
  if (classes_.size() == 2 || a >= classes_.size() || b >= classes_.size() || a == b) {
    throw ClusteringTreeException("Cannot merge root node", 3);
  }
  if (classes_[b]->parent_ == workingRoot_.get()) std::swap(a, b);
  Node* nodeA = classes_[a];
  Node* nodeB = classes_[b];
  if (nodeA->parent_ == nodeB->parent_) {
    collapse(nodeA->parent_);
    return;
  }
  // Detach b: its parent goes, and b's sibling takes the parent's place. After the swap b does
  // not hang at the root, so the parent has a parent of its own.
  Node* parentB = nodeB->parent_;
  Node* grandparent = parentB->parent_;
  std::unique_ptr<Node> ownedB = std::move(parentB->left_.get() == nodeB ? parentB->left_ : parentB->right_);
  std::unique_ptr<Node> sibling = std::move(parentB->left_ ? parentB->left_ : parentB->right_);
  sibling->parent_ = grandparent;
  (grandparent->left_.get() == parentB ? grandparent->left_ : grandparent->right_) = std::move(sibling);
  // A new node takes a's place, with a and b as its children.
  Node* parentA = nodeA->parent_;
  std::unique_ptr<Node>& slotA = parentA->left_.get() == nodeA ? parentA->left_ : parentA->right_;
  auto joined = std::make_unique<Node>(parentA, 0, std::min(nodeA->index_, nodeB->index_));
  nodeA->parent_ = joined.get();
  nodeB->parent_ = joined.get();
  joined->left_ = std::move(slotA);
  joined->right_ = std::move(ownedB);
  Node* joinedNode = joined.get();
  slotA = std::move(joined);

  const std::uint64_t lo = std::min(a, b);
  const std::uint64_t hi = std::max(a, b);
  classes_[lo] = joinedNode;
  classes_.erase(classes_.begin() + static_cast<std::ptrdiff_t>(hi));
  for (auto& label : labels_) {
    if (label > hi) {
      --label;
    } else if (label == hi) {
      label = lo;
    }
  }
  history_.emplace_back(a, b);
}

void ClusteringTree::joinChildren(Node* node) {
  const std::uint64_t first = positionOf(node->left_.get());
  const std::uint64_t second = positionOf(node->right_.get());
  const std::uint64_t lo = std::min(first, second);
  const std::uint64_t hi = std::max(first, second);
  classes_.erase(classes_.begin() + static_cast<std::ptrdiff_t>(hi));
  classes_[lo] = node;
  for (auto& label : labels_) {
    if (label > hi) --label;
  }
  labelLeaves(node, lo);
  history_.emplace_back(lo, hi);
}

bool ClusteringTree::collapse(Node* node) {
  // The rule is recursive (collapse both children, then join them); walked with a stack of
  // its own because a chained tree is as deep as it has observations.
  std::vector<std::pair<Node*, bool>> pending{{node, false}};
  std::vector<bool> results;
  while (!pending.empty()) {
    const auto [current, childrenDone] = pending.back();
    pending.pop_back();
    if (!childrenDone) {
      if (std::find(classes_.begin(), classes_.end(), current) != classes_.end()) {
        results.push_back(true);
      } else if (!current->left_ || !current->right_) {
        results.push_back(false);
      } else {
        pending.emplace_back(current, true);
        pending.emplace_back(current->right_.get(), false);
        pending.emplace_back(current->left_.get(), false);
      }
      continue;
    }
    const bool right = results.back();
    results.pop_back();
    const bool left = results.back();
    results.pop_back();
    if (left && right) joinChildren(current);
    results.push_back(left && right);
  }
  return results.back();
}

ClusteringTree::Node* ClusteringTree::walk(const std::vector<bool>& path) const {
  Node* node = workingRoot_.get();
  for (const bool right : path) {
    node = right ? node->right_.get() : node->left_.get();
    if (!node) return nullptr;
  }
  return node;
}

bool ClusteringTree::collapseAt(const std::vector<bool>& path) {
  Node* node = walk(path);
  return node != nullptr && collapse(node);
}

void ClusteringTree::replay(const History& history) {
  if (history == history_) return;
  // The caller may pass this tree's own history, which reset clears.
  const History steps = history;
  reset(2);
  for (const auto& step : steps) {
    if (step.first == step.second) {
      split(step.first);
    } else {
      merge(step.first, step.second);
    }
  }
}

void ClusteringTree::undo() {
  History history = history_;
  if (history.empty()) return;
  history.pop_back();
  replay(history);
}

std::vector<bool> ClusteringTree::getPath(std::uint64_t classIndex) const {
  std::vector<bool> path;
  if (classIndex >= classes_.size()) return path;
  for (const Node* node = classes_[classIndex]; node->parent_ != nullptr; node = node->parent_) {
    path.push_back(node->parent_->right_.get() == node);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

double ClusteringTree::getHeight(const std::vector<bool>& path) const {
  const Node* node = walk(path);
  return node != nullptr ? static_cast<double>(node->height_) : 0.0;
}

math::clustering::MergeList ClusteringTree::getMergeListOfClasses() const {
  std::vector<Node*> working(classes_);
  std::unordered_map<const Node*, std::size_t> positions;
  for (std::size_t i = 0; i < working.size(); ++i) positions[working[i]] = i;
  math::clustering::MergeList mergeList;
  bool found = true;
  while (found) {
    found = false;
    for (std::size_t i = 0; i < working.size() && !found; ++i) {
      Node* node = working[i];
      if (node == nullptr || node->parent_ == nullptr) continue;
      Node* parent = node->parent_;
      const Node* sibling = parent->left_.get() == node ? parent->right_.get() : parent->left_.get();
      const auto siblingPosition = positions.find(sibling);
      if (siblingPosition == positions.end() || siblingPosition->second >= i) continue;
      const std::size_t j = siblingPosition->second;
      mergeList.emplace_back(j, i, parent->height_);
      positions.erase(siblingPosition);
      positions.erase(node);
      working[j] = parent;
      working[i] = nullptr;
      positions[parent] = j;
      found = true;
    }
  }
  return mergeList;
}

}  // namespace tavri::ms
