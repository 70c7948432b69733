#pragma once

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "tavri/ms/MzRange.h"

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms {

class SpectraGroup;

/// The ion image of m/z intervals: for every spot the mean or the maximum of its intensities in
/// the intervals' bins (the raw image), divided by the spot's normalisation factor in single
/// precision, as the project stores the factors (the image). The sums run lane-wise on the
/// target's vector instructions, with the rounding and the comparisons of plain scalar loops:
/// every value is the one a loop over the spots in order gives, bit for bit.
class IonImage {
public:
  using Interval = MzRange::Interval;

  /// What a division of the raw values found: the [minimum, maximum] of the results that are
  /// numbers (nothing when there is none; of equal bounds, 0 and -0, the first in the spots'
  /// order) and whether every result is one.
  struct Normalized {
    std::optional<Interval> range;
    bool numbersOnly = true;
  };

  /// Reads the bins of the intervals block by block and writes the raw image (spotCount values,
  /// 0 where no bin is) and, when the factors are as many as the spots, the image and its range.
  /// Reports progress about every 500 ms; a cancellation before the first bin leaves every spot
  /// at 0, one after the last leaves the raw image undivided by the factors and no image.
  /// `someIntervalEmpty` is called first when an interval holds no bin. The raw image and the
  /// image given (a previous image's) lend their memory: the image is written into it, or left
  /// empty where none is made.
  static void load(const SpectraGroup& group, const std::vector<double>& massAxis, const MzRange::Range& mzRange,
                   std::size_t spotCount, const std::vector<float>& factors, bool mean,
                   boost::numeric::ublas::vector<double>& raw, boost::numeric::ublas::vector<double>& intensities,
                   Normalized& normalized, Callback& callback, const std::function<void()>& someIntervalEmpty);

  /// The raw values divided by the factors (as many) into intensities, with their range.
  static Normalized normalize(const boost::numeric::ublas::vector<double>& raw, const std::vector<float>& factors,
                              boost::numeric::ublas::vector<double>& intensities);
  /// Adds a bin's row of count spots to the sums: the sum for the mean, max(sum, value) else (a
  /// NaN loses to the sum). The first row adds to +0 without reading the sums.
  static void addRow(const float* values, std::size_t count, double* sums, bool mean, bool first);
  /// The sums divided by the rows.
  static void divide(double* sums, std::size_t count, double rows);
  /// The last row added to the raw sums (as many as the factors), for the mean divided by the
  /// rows, and the result normalised as `normalize` does, in one pass.
  static Normalized addLastRowAndNormalize(const float* values, double rows, bool mean, bool first,
                                           boost::numeric::ublas::vector<double>& raw, const std::vector<float>& factors,
                                           boost::numeric::ublas::vector<double>& intensities);
  /// The values rounded to the images' floats, as a cast rounds each one.
  static void narrow(const double* from, std::size_t count, float* to);
};

}  // namespace tavri::ms
