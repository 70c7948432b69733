/*
 * Keeps a segmentation's labels in step with a clustering tree that is edited in memory. Loading
 * builds the tree from the storage's merge list and takes its first labels. Each edit then runs
 * through one wrapper, which applies it to the tree and fetches the labels again, so a load must
 * come first.
 */
#include "tavri/ms/InteractiveLabels.h"

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

InteractiveLabels::InteractiveLabels(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : Labels(storage, id) {
  setType("InteractiveLabels");
}

InteractiveLabels::~InteractiveLabels() = default;

void InteractiveLabels::load() {
  if (tree_) return;
  loadSpots();
  // If fetching the merge list or building the tree throws, tree_ stays null and a later load
  // starts over.
  tree_ = std::make_unique<ClusteringTree>(requireStorage()->getMergeList(*this), 2);
  labels_ = tree_->getLabels();
}

ClusteringTree& InteractiveLabels::requireTree() const {
  TAVRI_ASSERT_NOT_NULL(tree_);
  return *tree_;
}

void InteractiveLabels::change(const std::function<void(ClusteringTree&)>& operation) {
  ClusteringTree& tree = requireTree();
  // The labels mirror the tree also after a refusal half-way through a reset.
  try {
    operation(tree);
  } catch (...) {
    labels_ = tree.getLabels();
    // The caller still gets the original exception, with the labels already refreshed.
    throw;
  }
  labels_ = tree.getLabels();
}

void InteractiveLabels::split(std::uint64_t classIndex) {
  change([&](ClusteringTree& tree) { tree.split(classIndex); });
}

void InteractiveLabels::merge(std::uint64_t a, std::uint64_t b) {
  change([&](ClusteringTree& tree) { tree.merge(a, b); });
}

void InteractiveLabels::collapse(const std::vector<bool>& path) {
  change([&](ClusteringTree& tree) { tree.collapseAt(path); });
}

void InteractiveLabels::reset(std::uint64_t classCount) {
  change([&](ClusteringTree& tree) { tree.reset(classCount); });
}

void InteractiveLabels::replay(const ClusteringTree::History& history) {
  change([&](ClusteringTree& tree) { tree.replay(history); });
}

void InteractiveLabels::undo() {
  change([&](ClusteringTree& tree) { tree.undo(); });
}

// Only reads, so it bypasses change and leaves labels_ alone.
ClusteringTree::History InteractiveLabels::getHistory() const { return requireTree().getHistory(); }

}  // namespace tavri::ms
