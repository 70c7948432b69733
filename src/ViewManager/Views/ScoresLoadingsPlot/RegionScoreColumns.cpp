/*
 * Finds where each region's spots stand in an analysis's spot list, in two passes: the first
 * copies colours and spots from the models in order, the second matches the copies in parallel.
 */
#include "src/ViewManager/Views/ScoresLoadingsPlot/RegionScoreColumns.h"

#include <algorithm>

#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "tavri/ms/SpotList.h"

std::vector<RegionScoreColumns> RegionScoreColumns::of(const ModelList<RegionModel>& regions,
                                                       const std::vector<std::uint64_t>& analysisSpots) {
  const auto count = static_cast<int>(regions.size());
  // Sized in full beforehand, so the parallel loop never moves an entry another thread is writing.
  std::vector<RegionScoreColumns> result(static_cast<std::size_t>(count));
  std::vector<std::vector<std::uint64_t>> spots(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RegionModel* model = regions.at(i);
    auto& entry = result[static_cast<std::size_t>(i)];
    entry.color = model->getColor();
    entry.hasRegion = model->getRegion() != nullptr;
    if (entry.hasRegion) spots[static_cast<std::size_t>(i)] = model->getSpots().toVector();
  }
  // Each region writes only its own entry; the spot list is only read.
#pragma omp parallel for schedule(dynamic, 1)
  for (int i = 0; i < count; ++i) {
    auto& columns = result[static_cast<std::size_t>(i)].columns;
    for (const std::uint64_t spot : spots[static_cast<std::size_t>(i)]) {
      // With analysisSpots {3, 7, 8}, the region spots {7, 9} give the columns {1}. The search for
      // 9 returns end(), which must be ruled out before the comparison reads it.
      const auto place = std::lower_bound(analysisSpots.begin(), analysisSpots.end(), spot);
      if (place != analysisSpots.end() && *place == spot) {
        columns.push_back(static_cast<std::size_t>(place - analysisSpots.begin()));
      }
    }
  }
  return result;
}
