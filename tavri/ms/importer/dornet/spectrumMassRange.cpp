/*
 * Finds the mass range in one pass over all values, so they need not be sorted.
 */
#include "tavri/ms/importer/dornet/spectrumMassRange.h"

#include <algorithm>

#include "tavri/Assert.h"

namespace tavri::ms::importer::dornet {

SourceMassAxis spectrumMassRange(const std::vector<double>& samplePositions) {
  // For an empty vector both iterators would be the end iterator, which must not be dereferenced.
  TAVRI_ASSERT(!samplePositions.empty(), "Cannot comput min/max of empty sample positions.");
  const auto [low, high] = std::minmax_element(samplePositions.begin(), samplePositions.end());
  return SourceMassAxis(*low, *high, samplePositions.size());
}

}  // namespace tavri::ms::importer::dornet
