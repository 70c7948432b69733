/*
 * Reduces the mass axes of an importer's sources to one axis that fits them. mergeMassAxes gathers
 * ranges and types in one pass, intersects the ranges, then lets combineMassAxisTypes pick the
 * type. countCommonAxisPoints needs the finished range, so it runs last, before validation.
 */
#include "tavri/ms/importproject/mergeMassAxes.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "tavri/ms/importer/Importer.h"

namespace tavri::ms::importproject {
namespace {

// Tells whether type should replace current. SQUARE is accepted only beside itself; any other
// pairing with it throws.
bool mergePreferType(std::int32_t type, std::int32_t current) {
  if (type != algorithms::SQUARE && current != algorithms::SQUARE) {
    return type == algorithms::CONSTANT && current != algorithms::CONSTANT;
  }
  if (type == current) return false;
  throw std::runtime_error("Mixing of mass axis of type 'square' isn't supported.");
}

}  // namespace

algorithms::MassAxisDefinition mergeMassAxes(const importer::Importer& importer) {
  std::set<double> minima;
  std::set<double> maxima;
  std::set<std::int32_t> types;
  for (const auto id : importer.getSources()) {
    const auto axis = importer.getSource(id).getMassAxisDefinition();
    minima.insert(axis.minMz);
    maxima.insert(axis.maxMz);
    types.insert(axis.type);
  }
  algorithms::MassAxisDefinition merged;
  // Must come before the dereferences below, which need non-empty sets.
  if (types.empty()) return merged;
  // The sets are sorted, so the ends give the intersection: 100 to 900 and 200 to 1000 become 200
  // to 900.
  merged.setMinMz(*minima.rbegin());
  merged.setMaxMz(*maxima.begin());
  if (merged.getMinMz() > merged.getMaxMz()) throw std::runtime_error("Disjoint mass axes detected");
  merged.setType(combineMassAxisTypes(types));
  merged.setDataPoints(countCommonAxisPoints(importer, merged.getMinMz(), merged.getMaxMz()));
  merged.validate();
  return merged;
}

algorithms::MassAxisType combineMassAxisTypes(const std::set<std::int32_t>& types) {
  if (types.empty()) return algorithms::CONSTANT;
  std::int32_t result = *types.begin();
  for (const auto type : types) {
    if (mergePreferType(type, result)) result = type;
  }
  return static_cast<algorithms::MassAxisType>(result);
}

std::uint64_t countCommonAxisPoints(const importer::Importer& importer, double minMz, double maxMz) {
  // Start value for the minimum; it is also the result when there are no sources.
  std::uint64_t count = std::numeric_limits<std::int32_t>::max();
  for (const auto id : importer.getSources()) {
    const auto axis = importer.getSource(id).getMassAxisDefinition();
    algorithms::MassAxisDefinition definition;
    definition.setMinMz(axis.minMz);
    definition.setMaxMz(axis.maxMz);
    definition.setDataPoints(axis.dataPoints);
    definition.setType(static_cast<algorithms::MassAxisType>(axis.type));
    const auto values = definition.generateAxis();
    const auto first = std::lower_bound(values.begin(), values.end(), minMz);
    // Both limits count: of the values 100, 200, 300, 400, the range 200 to 300 holds 2. Searching
    // from first keeps the difference from going negative.
    const auto last = std::upper_bound(first, values.end(), maxMz);
    count = std::min(count, static_cast<std::uint64_t>(last - first));
  }
  return count;
}

}  // namespace tavri::ms::importproject
