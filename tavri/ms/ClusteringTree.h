#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "tavri/math/clustering/ClusterTreeNode.h"
#include "tavri/math/clustering/MergeList.h"

namespace tavri::ms {

/// The tree of a hierarchical clustering and a cut through it: every observation belongs to
/// exactly one class, a sub-tree of the working tree, and the classes keep their relative
/// order under every change. Splits and merges are recorded so that a cut can be replayed.
/// Refused changes throw ClusteringTreeException before anything changes.
class ClusteringTree {
public:
  using Node = math::clustering::ClusterTreeNode;
  /// (c, c) for a split of class c, (a, b) for a merge of classes a and b.
  using History = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

  /// The tree over the s + 1 observations of a merge list of s steps, cut into the given
  /// number of classes (at least two). Throws InvalidParameterException for an empty merge
  /// list and for steps that name a cluster beyond the observations, a cluster joined away by
  /// an earlier step, or the same cluster twice.
  ClusteringTree(const math::clustering::MergeList& mergeList, std::uint64_t classCount);
  ~ClusteringTree();
  ClusteringTree(const ClusteringTree&) = delete;
  ClusteringTree& operator=(const ClusteringTree&) = delete;

  std::uint64_t getClassCount() const { return classes_.size(); }
  /// The class of every observation.
  const std::vector<std::uint64_t>& getLabels() const { return labels_; }
  const History& getHistory() const { return history_; }

  /// Splits the class into its two sub-clusters, which take its place.
  void split(std::uint64_t classIndex);
  /// Splits the class made by the latest merge step (the later position on equal steps).
  void splitLargest();
  /// Splits until every class is one observation.
  void expandAll();
  /// Joins two classes; siblings collapse into their parent, others are joined by a new node.
  void merge(std::uint64_t a, std::uint64_t b);
  /// Makes the sub-tree under the node one class; false when the node lies inside a class.
  bool collapse(Node* node);
  /// collapse of the node reached from the working root (true: right child); false when a
  /// child on the way is absent.
  bool collapseAt(const std::vector<bool>& path);
  /// Back to the tree of the merge list, cut into the given number of classes.
  void reset(std::uint64_t classCount);
  /// Resets to two classes and repeats the recorded splits and merges.
  void replay(const History& history);
  /// Replays the history without its last entry.
  void undo();
  /// The edges from the working root down to the class, true for a right child; empty for a
  /// class that does not exist.
  std::vector<bool> getPath(std::uint64_t classIndex) const;
  /// The height of the node reached along the path; 0 when a child on the way is absent.
  double getHeight(const std::vector<bool>& path) const;
  /// The merge steps that join the current classes up to the root, with the heights of the
  /// nodes that join them.
  math::clustering::MergeList getMergeListOfClasses() const;

private:
  static std::unique_ptr<Node> copyTree(const Node& root);
  void labelLeaves(const Node* node, std::uint64_t label);
  std::uint64_t positionOf(const Node* node) const;
  /// Joins the two children of the node, both classes, into the node as one class.
  void joinChildren(Node* node);
  Node* walk(const std::vector<bool>& path) const;

  std::vector<std::uint64_t> labels_;
  std::unique_ptr<Node> workingRoot_;
  std::unique_ptr<Node> initialRoot_;
  std::vector<Node*> classes_;
  History history_;
};

}  // namespace tavri::ms
