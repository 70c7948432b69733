#include "tavri/ms/importer/scanMassAxes.h"

#include <algorithm>

#include "tavri/NoCallback.h"
#include "tavri/ms/importer/Source.h"

namespace tavri::ms::importer {

MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes, Callback& callback) {
  MassAxesSummary summary;
  if (!axes.isValid()) {
    return summary;
  }
  while (!callback.isCancelled()) {
    const auto axis = axes.get();
    summary.lowestMz = std::min(summary.lowestMz, axis.minMz);
    summary.highestMz = std::max(summary.highestMz, axis.maxMz);
    summary.maxDataPoints = std::max(summary.maxDataPoints, axis.dataPoints);
    axes.next();
    callback.progress(static_cast<double>(axes.getPosition()) / static_cast<double>(axes.size()) * 100.0);
    if (!axes.isValid()) {
      break;
    }
  }
  return summary;
}

MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes) {
  NoCallback callback;
  return scanMassAxes(axes, callback);
}

bool hasIdenticalMassAxes(const std::vector<const Source*>& sources) {
  std::vector<double> reference;
  for (const auto* source : sources) {
    if (!source->hasCommonMassAxis()) {
      return false;
    }
    auto axis = findFirstNonEmptySpectrum(*source).mzValues;
    if (reference.empty()) {
      reference = std::move(axis);
      continue;
    }
    // Exact equality on purpose: only the very same values may skip rebinning; NaN never matches.
    if (axis.size() != reference.size() || !std::equal(axis.begin(), axis.end(), reference.begin())) {
      return false;
    }
  }
  return true;
}

bool hasSameMassAxisType(const std::vector<const Source*>& sources) {
  if (sources.empty()) {
    return true;
  }
  const auto type = sources.front()->getMassAxisDefinition().type;
  return std::all_of(sources.begin(), sources.end(),
                     [type](const Source* source) { return source->getMassAxisDefinition().type == type; });
}

}  // namespace tavri::ms::importer
