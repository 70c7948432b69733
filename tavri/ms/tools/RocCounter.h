#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavri/math/classification/ConfusionCounts.h"

namespace tavri::ms::tools {

/// The confusion counts of every row (an m/z interval) at 100 thresholds spread evenly from the
/// row's smallest to its largest value: a value strictly above a threshold predicts a positive.
/// Each value is placed once, by the number of thresholds below it, into a histogram of its
/// row; the counts at every threshold are the cumulative sums of those histograms.
class RocCounter {
 public:
  static constexpr std::size_t kThresholds = 100;
  /// Row after row, kThresholds cells each, in ascending threshold order.
  using Table = std::vector<math::classification::ConfusionCounts>;

  /// One smallest and one largest value per row.
  RocCounter(std::vector<double> lowest, std::vector<double> highest);

  std::size_t getRows() const { return lowest_.size(); }
  /// Threshold j of a row: lowest + j · (highest − lowest) / 99; the last is the highest itself.
  double getThreshold(std::size_t row, std::size_t j) const {
    return j + 1 == kThresholds ? highest_[row] : lowest_[row] + static_cast<double>(j) * step_[row];
  }

  /// Counts a sample's value of one row. Rows may be counted from several threads at once, one
  /// row by one thread.
  void add(std::size_t row, double value, bool positive);
  /// Counts a sample's values, one per row, in parallel over the rows.
  void add(const std::vector<double>& values, bool positive);
  /// The counts of every cell.
  Table getTable() const;

  /// The plain count that the histograms must equal cell for cell: each cell of the table
  /// compared with the value, kThresholds comparisons per value. Kept as the reference.
  void addDirect(Table& table, const std::vector<double>& values, bool positive) const;

  /// Bytes of a table of that many rows.
  static std::uint64_t tableBytes(std::uint64_t rows) {
    return rows * kThresholds * sizeof(math::classification::ConfusionCounts);
  }

 private:
  // The number of thresholds strictly below the value, 0 to kThresholds.
  std::size_t thresholdsBelow(std::size_t row, double value) const;

  std::vector<double> lowest_;
  std::vector<double> highest_;
  std::vector<double> step_;
  // Per row kThresholds + 1 bins of positives, then as many of negatives.
  std::vector<std::uint64_t> histograms_;
};

}  // namespace tavri::ms::tools
