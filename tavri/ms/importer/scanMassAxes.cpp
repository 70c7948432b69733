/*
 * Walks a mass axes iterator once and keeps the running minimum, maximum and largest point count.
 * The overload without a callback runs the same loop with a NoCallback.
 */
#include "tavri/ms/importer/scanMassAxes.h"

#include <algorithm>

#include "tavri/NoCallback.h"

namespace tavri::ms::importer {

MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes, Callback& callback) {
  MassAxesSummary summary;
  // Without an axis the default summary is returned before the percentage is ever computed.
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
    // Tested after the report, so the last axis is reported too.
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

}  // namespace tavri::ms::importer
