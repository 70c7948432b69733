/*
 * Builds an axis from bounds and a point count; the summary form delegates to the three-value one,
 * and both leave type at LINEAR.
 */
#include "tavri/ms/importer/SourceMassAxis.h"

#include "tavri/ms/importer/MassAxesSummary.h"

namespace tavri::ms::importer {

SourceMassAxis::SourceMassAxis(double minMz_, double maxMz_, std::uint64_t dataPoints_)
    : minMz(minMz_), maxMz(maxMz_), dataPoints(dataPoints_) {}

SourceMassAxis::SourceMassAxis(const MassAxesSummary& summary)
    : SourceMassAxis(summary.lowestMz, summary.highestMz, summary.maxDataPoints) {}

}  // namespace tavri::ms::importer
