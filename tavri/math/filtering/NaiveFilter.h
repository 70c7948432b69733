#pragma once

#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"

namespace tavri::math::filtering {

/// Direct weighted sum under a kernel of weights (a correlation: the kernel is not flipped),
/// with zero borders unless a border mode is set. Copies carry both kernels, both border
/// modes and the parallel flag.
class NaiveFilter : public IMaskMatrixFilter<double>, public IMaskVectorFilter<double> {
public:
  NaiveFilter();

  using IMaskMatrixFilter<double>::setMask;
  using IMaskVectorFilter<double>::setMask;

  /// out[i] = sum over j of kernel[j] * padded[i + j].
  void apply(boost::numeric::ublas::vector<double>& signal) override;
  /// out(i, j) = sum over k, l of padded(i + k, j + l) * kernel(k, l).
  void apply(boost::numeric::ublas::matrix<double>& image) override;

  /// Non-zero lets signals under kernels of 25 or more weights be filtered on two threads.
  void setParallel(int parallel) { parallel_ = parallel; }

private:
  int parallel_ = 0;
};

}  // namespace tavri::math::filtering
