/*
 * Builds min/max trees over a spectrum by halving its sample range recursively and writing the
 * nodes in pre-order into one array. Each public function picks a policy, which says how a leaf
 * reads its sample and how two children merge, and passes it to treeBuilderBuild(). That sizes the
 * array and starts treeBuilderBuildNode() at the root. Ranges are filled bottom-up: a parent is
 * combined only after both its subtrees exist.
 */
#include "tavri/graphics/SpectrumResolutionTreeBuilder.h"

#include <cmath>
#include <cstdint>

#include "tavri/Assert.h"
#include "tavri/platform/SystemMemory.h"

namespace tavri::graphics {
namespace {

using SingleNode = ResolutionTreeNode<SpectrumResolutionTreeNodeData>;
using MeanNode = ResolutionTreeNode<MeanSpectrumResolutionTreeNodeData>;

// Ties and NaN comparisons keep the left child's value.
template <class Data>
void treeBuilderCombineMinMax(Data& data, const Data& left, const Data& right) {
  data.min = left.min > right.min ? right.min : left.min;
  data.max = right.max > left.max ? right.max : left.max;
}

// Builds the node over samples [i, j) and m/z range [a, b] at the end of nodes; children follow.
// The array is reserved up front, so indexes stay valid while it grows.
template <class Node, class Policy>
void treeBuilderBuildNode(std::vector<Node>& nodes, const double* mz, std::size_t i, std::size_t j, double a,
                          double b, const Policy& policy) {
  const std::size_t index = nodes.size();
  nodes.emplace_back();
  nodes[index].width = static_cast<float>(b - a);
  const std::size_t n = j - i;
  // Reached only for an empty spectrum, since splitting two or more samples never leaves an empty
  // half; the root then keeps its zero values.
  if (n == 0) return;
  if (n == 1) {
    policy.leaf(nodes[index].data, i);
    nodes[index].x = mz[i];
    return;
  }
  // Five samples split into 2 and 3. m is the m/z of the right half's first sample and the border
  // between both child ranges.
  const std::size_t h = n / 2;
  const double m = mz[i + h];
  // A split on an end of the range would leave one child with width 0, so the policy can widen
  // that child to all of [a, b]. Samples at 100 and 101 give m = 101 = b, and the right leaf gets
  // [100, 101] instead of [101, 101].
  const bool leftWhole = Policy::widenEqualSplit && m == a;
  const bool rightWhole = Policy::widenEqualSplit && m == b;
  treeBuilderBuildNode(nodes, mz, i, i + h, a, leftWhole ? b : m, policy);
  // The left subtree is complete here, so the next free slot is the right child's. If the left
  // child is a leaf, the offset is 2.
  nodes[index].rightOffset = static_cast<std::uint32_t>(nodes.size() - index);
  treeBuilderBuildNode(nodes, mz, i + h, j, rightWhole ? a : m, b, policy);
  policy.combine(nodes[index].data, nodes[index + 1].data, nodes[index + nodes[index].rightOffset].data);
  nodes[index].x = (a + b) * 0.5;
}

// Points into the caller's vector, so it is usable only during the build. The pointer is null for
// an empty spectrum, where leaf() is never called.
struct SingleSpectrumTreePolicy {
  static constexpr bool widenEqualSplit = true;
  const double* intensities;
  void leaf(SpectrumResolutionTreeNodeData& data, std::size_t i) const {
    float v = static_cast<float>(intensities[i]);
    // Replaced before merging: a failed comparison keeps the left value, so a NaN on the left
    // would hide its sibling's range.
    if (std::isnan(v)) v = 0;
    data.min = data.max = v;
  }
  static void combine(SpectrumResolutionTreeNodeData& data, const SpectrumResolutionTreeNodeData& left,
                      const SpectrumResolutionTreeNodeData& right) {
    treeBuilderCombineMinMax(data, left, right);
  }
};

void treeBuilderCheckSizes(const boost::numeric::ublas::vector<double>& x, const boost::numeric::ublas::vector<double>& y) {
  TAVRI_ASSERT(x.size() == y.size(), "Intensity and Massaxis vector need to have the same size.");
}

struct MeanSpectrumTreePolicy {
  static constexpr bool widenEqualSplit = false;
  const double* means;
  const double* variances;  // null: no band
  void leaf(MeanSpectrumResolutionTreeNodeData& data, std::size_t i) const {
    data.min = data.max = static_cast<float>(means[i]);
    if (variances != nullptr) {
      // The band is the mean plus and minus one standard deviation: mean 10 with variance 4 gives
      // 8 to 12.
      const double s = std::sqrt(variances[i]);
      data.lowerDeviation = static_cast<float>(means[i] - s);
      data.upperDeviation = static_cast<float>(means[i] + s);
    }
  }
  static void combine(MeanSpectrumResolutionTreeNodeData& data, const MeanSpectrumResolutionTreeNodeData& left,
                      const MeanSpectrumResolutionTreeNodeData& right) {
    treeBuilderCombineMinMax(data, left, right);
    // The parent's band encloses both children's: the smaller lower bound and the larger upper
    // bound.
    data.lowerDeviation = left.lowerDeviation > right.lowerDeviation ? right.lowerDeviation : left.lowerDeviation;
    data.upperDeviation = right.upperDeviation > left.upperDeviation ? right.upperDeviation : left.upperDeviation;
  }
};

template <class Node, class Policy>
ResolutionTree<Node> treeBuilderBuild(const boost::numeric::ublas::vector<double>& massAxis, const Policy& policy) {
  const std::size_t n = massAxis.size();
  // Child offsets are 32 bits wide; no spectrum comes near 2^31 samples.
  TAVRI_ASSERT(n < (std::size_t(1) << 31), "Spectrum too long for a resolution tree.");
  std::vector<Node> nodes;
  // A tree with n leaves has n - 1 inner nodes, so 4 samples need 7 slots and the array never
  // reallocates during the build. An empty spectrum still needs its root.
  nodes.reserve(n == 0 ? 1 : 2 * n - 1);
  // Tens of megabytes filled once: huge pages spare most of the page faults.
  tavri::platform::preferHugePages(nodes.data(), nodes.capacity() * sizeof(Node));
  const double* mz = n == 0 ? nullptr : &massAxis[0];
  treeBuilderBuildNode(nodes, mz, 0, n, n == 0 ? 0.0 : mz[0], n == 0 ? 0.0 : mz[n - 1], policy);
  return ResolutionTree<Node>(std::move(nodes));
}

}  // namespace

ResolutionTree<SingleNode> buildSpectrumResolutionTree(const boost::numeric::ublas::vector<double>& massAxis,
                                                       const boost::numeric::ublas::vector<double>& intensities) {
  // Checked first because leaf() indexes the intensities by positions on the mass axis.
  treeBuilderCheckSizes(massAxis, intensities);
  const SingleSpectrumTreePolicy policy{intensities.empty() ? nullptr : &intensities[0]};
  return treeBuilderBuild<SingleNode>(massAxis, policy);
}

ResolutionTree<MeanNode> buildMeanSpectrumResolutionTree(const boost::numeric::ublas::vector<double>& massAxis,
                                                         const boost::numeric::ublas::vector<double>& means,
                                                         const boost::numeric::ublas::vector<double>& variances) {
  // Returning here also keeps &means[0] below from indexing an empty vector.
  if (massAxis.empty() || means.size() != massAxis.size()) return ResolutionTree<MeanNode>({MeanNode()});
  const bool withBand = variances.size() == massAxis.size();
  const MeanSpectrumTreePolicy policy{&means[0], withBand ? &variances[0] : nullptr};
  return treeBuilderBuild<MeanNode>(massAxis, policy);
}

}  // namespace tavri::graphics
