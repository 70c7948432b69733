#pragma once

#include <cstdint>

namespace tavri::graphics {

/// One node of a min/max level-of-detail tree over a spectrum's samples. An inner node splits
/// its samples into two halves; a leaf holds one sample. Nodes live in one array in pre-order
/// (see ResolutionTree): the left child follows its parent directly and the right child lies
/// `rightOffset` nodes further on, so a node costs 24 bytes (32 for mean spectra) and no
/// allocation of its own.
template <class NodeData>
class ResolutionTreeNode {
public:
  using Data = NodeData;

  Data data{};
  /// Width of the node's m/z range, b - a.
  float width = 0;
  /// Distance to the right child in the node array; 0 for a leaf.
  std::uint32_t rightOffset = 0;
  /// Inner node: middle of its m/z range; leaf: the m/z value of its sample.
  double x = 0;

  bool isLeaf() const { return rightOffset == 0; }
  /// Null for a leaf.
  const ResolutionTreeNode* left() const { return isLeaf() ? nullptr : this + 1; }
  /// Null for a leaf.
  const ResolutionTreeNode* right() const { return isLeaf() ? nullptr : this + rightOffset; }
};

}  // namespace tavri::graphics
