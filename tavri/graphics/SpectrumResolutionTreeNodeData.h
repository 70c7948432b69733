#pragma once

namespace tavri::graphics {

/// Intensity range of the samples below a node of a single spectrum's tree.
struct SpectrumResolutionTreeNodeData {
  float min = 0;
  float max = 0;
};

}  // namespace tavri::graphics
