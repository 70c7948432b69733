/*
 * Counts for each row and threshold how many positive and negative samples lie above it or not.
 * The constructor derives each row's threshold step, add puts a value into one histogram bin, and
 * getTable turns the bins into confusion counts by lowering running totals. getTable leaves the
 * histograms unchanged, so counting may go on afterwards. addDirect bypasses them and raises the
 * cells of the caller's table, which must already have the size getTable gives.
 */
#include "tavri/ms/tools/RocCounter.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace tavri::ms::tools {

namespace {

// A value can have 0 to 100 thresholds below it, which makes 101 outcomes.
constexpr std::size_t kRocCounterBins = RocCounter::kThresholds + 1;

}  // namespace

RocCounter::RocCounter(std::vector<double> lowest, std::vector<double> highest)
    : lowest_(std::move(lowest)), highest_(std::move(highest)), step_(lowest_.size()) {
  for (std::size_t row = 0; row < lowest_.size(); ++row) {
    // A hundred thresholds span 99 steps: from 0 to 198 the step is 2.
    step_[row] = (highest_[row] - lowest_[row]) / static_cast<double>(kThresholds - 1);
  }
  histograms_.assign(lowest_.size() * 2 * kRocCounterBins, 0);
}

std::size_t RocCounter::thresholdsBelow(std::size_t row, double value) const {
  // The thresholds never decrease, so "value above threshold j" holds for j below some k and
  // fails from k on: start at the estimate from the step and walk to k. Comparing with the
  // thresholds themselves keeps the count equal to the direct comparison, rounding included.
  std::size_t k = 0;
  // With thresholds 0, 1, 2 up to 99, the value 3.5 starts at k = 3 and the upward walk ends at 4.
  // A step of 0 gives an infinite or NaN estimate, so the walk starts at 0.
  const double estimate = (value - lowest_[row]) / step_[row];
  if (std::isfinite(estimate) && estimate > 0.0) {
    k = estimate >= static_cast<double>(kThresholds) ? kThresholds : static_cast<std::size_t>(estimate);
  }
  while (k > 0 && !(value > getThreshold(row, k - 1))) --k;
  while (k < kThresholds && value > getThreshold(row, k)) ++k;
  return k;
}

void RocCounter::add(std::size_t row, double value, bool positive) {
  // Row 1 has its positives from index 202 and its negatives from index 303.
  ++histograms_[(2 * row + (positive ? 0 : 1)) * kRocCounterBins + thresholdsBelow(row, value)];
}

void RocCounter::add(const std::vector<double>& values, bool positive) {
  const auto rows = static_cast<std::int64_t>(getRows());
#pragma omp parallel for schedule(static)
  // Each row has its own bins, so no two threads write the same counter.
  for (std::int64_t row = 0; row < rows; ++row) {
    add(static_cast<std::size_t>(row), values[static_cast<std::size_t>(row)], positive);
  }
}

RocCounter::Table RocCounter::getTable() const {
  Table table(getRows() * kThresholds);
  for (std::size_t row = 0; row < getRows(); ++row) {
    const std::uint64_t* positives = &histograms_[2 * row * kRocCounterBins];
    const std::uint64_t* negatives = positives + kRocCounterBins;
    std::uint64_t positivesTotal = 0;
    std::uint64_t negativesTotal = 0;
    for (std::size_t k = 0; k < kRocCounterBins; ++k) {
      positivesTotal += positives[k];
      negativesTotal += negatives[k];
    }
    // Above threshold j are the values with more than j thresholds below them.
    std::uint64_t positivesAbove = positivesTotal - positives[0];
    std::uint64_t negativesAbove = negativesTotal - negatives[0];
    for (std::size_t j = 0; j < kThresholds; ++j) {
      math::classification::ConfusionCounts& cell = table[row * kThresholds + j];
      cell.truePositives_ = positivesAbove;
      cell.falseNegatives_ = positivesTotal - positivesAbove;
      cell.falsePositives_ = negativesAbove;
      cell.trueNegatives_ = negativesTotal - negativesAbove;
      // Moving on to threshold j + 1 drops the values with exactly j + 1 thresholds below them;
      // bin 100 brings the count to 0 at the end.
      positivesAbove -= positives[j + 1];
      negativesAbove -= negatives[j + 1];
    }
  }
  return table;
}

void RocCounter::addDirect(Table& table, const std::vector<double>& values, bool positive) const {
  const auto rows = static_cast<std::int64_t>(getRows());
#pragma omp parallel for schedule(static)
  for (std::int64_t r = 0; r < rows; ++r) {
    const auto row = static_cast<std::size_t>(r);
    const double value = values[row];
    for (std::size_t j = 0; j < kThresholds; ++j) {
      math::classification::ConfusionCounts& cell = table[row * kThresholds + j];
      const bool above = value > getThreshold(row, j);
      if (positive) {
        ++(above ? cell.truePositives_ : cell.falseNegatives_);
      } else {
        ++(above ? cell.falsePositives_ : cell.trueNegatives_);
      }
    }
  }
}

}  // namespace tavri::ms::tools
