/*
 * Moves both value arrays and the spot name into the new spectrum, so a caller that passes
 * temporaries or moved vectors pays for no copy.
 */
#include "tavri/ms/importer/ImportedSpectrum.h"

#include <utility>

namespace tavri::ms::importer {

ImportedSpectrum::ImportedSpectrum(std::vector<double> mzValues_, std::vector<float> intensities_,
                                   std::string spotName_, RasterId rasterId_, std::uint64_t y_, std::uint64_t x_)
    : mzValues(std::move(mzValues_)),
      intensities(std::move(intensities_)),
      spotName(std::move(spotName_)),
      rasterId(rasterId_),
      y(y_),
      x(x_) {}

}  // namespace tavri::ms::importer
