#pragma once

#include <cstddef>

#include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::morphology {

/// How much coherent spatial structure an ion image holds: the bright pixels, clipped and
/// equalised, are cut at evenly spaced levels, cleaned by a dilatation with a cross and an
/// erosion with a square and counted as connected components; the value is the number of
/// bright pixels times the levels over the total number of components. One object per thread.
class StructureValue {
public:
  explicit StructureValue(std::size_t levels);

  /// 0 when fewer than 2 levels, fewer than 4 bright (positive) pixels, an image whose pixels
  /// are all equal, or no component at any level. Pixels that are not numbers count as dark.
  double compute(boost::numeric::ublas::matrix<double> image) const;

private:
  std::size_t levels_;
  boost::numeric::ublas::matrix<bool> cross_;
  boost::numeric::ublas::matrix<bool> square_;
};

}  // namespace tavri::math::morphology
