/*
 * Builds the imported spectrum by mapping the spot's grid position through the area's transform
 * and moving the value arrays out of the by-value argument, which spares a copy when the caller
 * passes a temporary.
 */
#include "tavri/ms/importer/dornet/makeImportedSpectrum.h"

#include <utility>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"

namespace tavri::ms::importer::dornet {

ImportedSpectrum makeImportedSpectrum(SpectrumData data, const SpotInfo& spot, RasterId area,
                                      const TransformMatrix& spotTransform) {
  const auto grid = multiplyTransform(spotTransform, math::homogeneousPoint(spot.x, spot.y, 0.0));
  // The second grid coordinate is passed before the first; swapping them would transpose the
  // image.
  return ImportedSpectrum(std::move(data.samplePositions), std::move(data.intensities), spot.name, area,
                          truncateToUint64(grid(1)), truncateToUint64(grid(0)));
}

}  // namespace tavri::ms::importer::dornet
