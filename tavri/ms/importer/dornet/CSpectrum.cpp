/*
 * Delivers a spectrum as two float vectors of equal length, using the stored m/z values when their
 * count fits and computing a linear axis otherwise.
 */
#include "tavri/ms/importer/dornet/CSpectrum.h"

namespace tavri::ms::importer::dornet {

void CSpectrum::getData(std::vector<float>& intensitiesOut, std::vector<float>& mzValuesOut) const {
  intensitiesOut = intensities;
  if (mzValues.size() == intensities.size()) {
    mzValuesOut = mzValues;
    return;
  }
  mzValuesOut.resize(intensities.size());
  for (std::size_t i = 0; i < mzValuesOut.size(); ++i) mzValuesOut[i] = static_cast<float>(massAt(i));
}

double CSpectrum::massAt(std::uint64_t i) const {
  // Keeps the division below from having a zero divisor. With 4 intensities from 100 to 200, i = 3
  // gives 175.
  if (intensities.empty()) return 0.0;
  return firstMz + (lastMz - firstMz) * static_cast<double>(i) / static_cast<double>(intensities.size());
}

}  // namespace tavri::ms::importer::dornet
