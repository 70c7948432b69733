#pragma once

namespace tavri::graphics {

/// Mean intensity range and standard-deviation band below a node of a mean spectrum's tree.
/// Both deviation bounds are 0 when the spectrum came without variances.
struct MeanSpectrumResolutionTreeNodeData {
  float min = 0;
  float max = 0;
  float lowerDeviation = 0;
  float upperDeviation = 0;
};

}  // namespace tavri::graphics
