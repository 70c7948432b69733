/*
 * Counts non-zero values bin by bin over the chosen spots, and supplies the threshold such counts
 * are measured against.
 */
#include "tavri/ms/pipeline/countPeaksPerBin.h"

#include <algorithm>

#include "tavri/Callback.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::pipeline {

std::optional<std::vector<double>> countPeaksPerBin(const SpectraGroup& spectraGroup, const SpotList& spots,
                                                    Callback& callback) {
  // Every spectrum of a group has the project's bin count.
  const std::size_t bins = spectraGroup.getSpectrum(0).size();
  std::vector<double> counts(bins, 0.0);
  const auto total = static_cast<double>(spots.size());
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const std::vector<float> spectrum = spectraGroup.getSpectrum(spots[i]);
    // Bounds the loop by both lengths, so a spectrum of another length cannot index past either
    // array.
    const std::size_t n = std::min(bins, spectrum.size());
    for (std::size_t j = 0; j < n; ++j) {
      if (spectrum[j] != 0.0F) {
        counts[j] += 1.0;
      }
    }
    // A true return asks to stop, and the partial counts are dropped. With 200 spots, i = 32
    // reports 16.
    if (i % 16 == 0 && callback.progress(static_cast<double>(i) * 100.0 / total)) {
      return std::nullopt;
    }
  }
  return counts;
}

// The floor of 1 applies up to 100 spots; 250 spots give 2.5.
double peakCountThreshold(std::uint64_t spotCount) { return std::max(1.0, 0.01 * static_cast<double>(spotCount)); }

}  // namespace tavri::ms::pipeline
