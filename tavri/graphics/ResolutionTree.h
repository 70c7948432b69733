#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tavri::graphics {

/// Owner of a built resolution tree: its nodes in pre-order, the root first. Never empty and
/// never changed after building; items and the gel view share it through a shared pointer.
template <class Node>
class ResolutionTree {
public:
  using NodeType = Node;

  /// nodes in pre-order with valid child offsets; at least the root.
  explicit ResolutionTree(std::vector<Node> nodes) : nodes_(std::move(nodes)) {
    if (nodes_.empty()) nodes_.emplace_back();
  }

  const Node& root() const { return nodes_.front(); }
  std::size_t nodeCount() const { return nodes_.size(); }
  /// Bytes held by the nodes.
  std::size_t byteSize() const { return nodes_.capacity() * sizeof(Node); }

private:
  std::vector<Node> nodes_;
};

}  // namespace tavri::graphics
