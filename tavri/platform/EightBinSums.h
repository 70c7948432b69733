#pragma once

#include <cstddef>

namespace tavri::platform {

/// Running sums of eight bins side by side, lane b for bin b: the sum, the sum of squares and
/// the largest of the usable scaled values.
struct EightBinSums {
  double sum[8];
  double squares[8];
  double maximum[8];
};

/// Adds count spots of eight bins whose values come interleaved (spot j's eight at
/// values[8 j] to values[8 j + 7]), spot j's scaled by factors[j]. A scaled value x counts
/// where |x| is a normal number: sum += x, squares += x * x, maximum = x where x is larger.
/// Each bin takes the spots in order, one rounding per operation: the same bits as adding one
/// bin at a time.
void addEightBins(EightBinSums& sums, const float* values, std::size_t count, const double* factors);

/// Adds one spot's values of count consecutive bins, each scaled by factor, to the bins' sums
/// (sum, squares, maximum, count entries each) by the same rule: the same bits as adding one
/// bin at a time.
void addSpotToBins(double* sum, double* squares, double* maximum, const float* values, std::size_t count,
                   double factor);

}  // namespace tavri::platform
