#pragma once

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <vector>

class RegionModel;
template <typename T>
class ModelList;

/// For every model of a region list, in list order, the score columns of its region's spots
/// (the positions of those spots in an analysis's spot list) and its colour. A model without a
/// region has no columns; spots the analysis does not hold are left out.
struct RegionScoreColumns {
  std::vector<std::size_t> columns;
  QColor color;
  bool hasRegion = false;

  /// The models are read on the calling (GUI) thread; only copies of their spots go to the
  /// parallel matching. analysisSpots must be ascending.
  static std::vector<RegionScoreColumns> of(const ModelList<RegionModel>& regions,
                                            const std::vector<std::uint64_t>& analysisSpots);
};
