#pragma once

#include <cstdint>

#include "tavri/math/morphology/WhiteTopHat.h"
#include "tavri/ms/algorithms/IBaselineRemoval.h"

namespace tavri::ms::algorithms {

/// The white top-hat: the spectrum minus its opening under a flat structuring element of
/// filterSize bins (an even size acts with one more false element at its end). The baseline
/// is the opening.
class BaselineRemovalTopHat : public IBaselineRemoval {
public:
  /// InvalidParameterException for a filter size of 0.
  explicit BaselineRemovalTopHat(std::uint64_t filterSize);

  const boost::numeric::ublas::vector<double>& removeBaseline(
      const boost::numeric::ublas::vector<double>& spectrum) override;
  /// A new instance of the same filter size (without the last results).
  std::unique_ptr<IBaselineRemoval> clone() const override;

private:
  std::uint64_t filterSize_;
  boost::numeric::ublas::vector<bool> structuringElement_;
  math::morphology::WhiteTopHat topHat_;
};

}  // namespace tavri::ms::algorithms
