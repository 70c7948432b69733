#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/Labels.h"

namespace tavri::ms {

/// A hierarchical segmentation: its labels are a cut through the clustering tree of its
/// stored merge list, changed in memory by splits and merges; the cut itself is not stored.
class InteractiveLabels : public Labels {
public:
  InteractiveLabels(const std::shared_ptr<IStorage>& storage, const std::string& id);
  ~InteractiveLabels() override;

  /// The first call builds the tree with two classes; later calls keep the tree and its cut.
  void load() override;
  /// Absent before the first load.
  ClusteringTree* getClusteringTree() const { return tree_.get(); }

  // The tree's operations; each leaves the labels those of the tree. Load first.
  void split(std::uint64_t classIndex);
  void merge(std::uint64_t a, std::uint64_t b);
  void collapse(const std::vector<bool>& path);
  void reset(std::uint64_t classCount);
  void replay(const ClusteringTree::History& history);
  void undo();
  ClusteringTree::History getHistory() const;

private:
  ClusteringTree& requireTree() const;
  /// Runs a change of the tree and takes over its labels.
  void change(const std::function<void(ClusteringTree&)>& operation);

  std::unique_ptr<ClusteringTree> tree_;
};

using InteractiveLabelsPtr = std::shared_ptr<InteractiveLabels>;

}  // namespace tavri::ms
