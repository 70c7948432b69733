/*
 * Pools the spectra of several regions into one mean, variance and skyline per bin of the global
 * mass axis. Regions whose spots are all still uncovered contribute their stored mean spectrum,
 * which saves reading their spectra; the spots left over are read and added one at a time. Both
 * ways accumulate into the same three output vectors, and finishPooling must come last, once
 * everything has been added.
 */
#include "tavri/ms/algorithms/calculateCommonMeanSpectrum.h"

#include <string>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/Assert.h"
#include "tavri/ForwardCallback.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/algorithms/meanSpectrumPooling.h"

namespace tavri::ms::algorithms {

void calculateCommonMeanSpectrum(const std::vector<std::shared_ptr<AbstractRegion>>& regions,
                                 const std::shared_ptr<Normalization>& normalization,
                                 const std::shared_ptr<SpectraGroup>& spectraGroup,
                                 boost::numeric::ublas::vector<double>& intensities,
                                 boost::numeric::ublas::vector<double>& variances,
                                 boost::numeric::ublas::vector<double>& skyline, Callback& callback) {
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  callback.status(0, 0, "Calculating mean spectra");
  SpotList all;
  for (const auto& region : regions) {
    TAVRI_ASSERT_NOT_NULL(region);
    all.add(region->getSpots().toVector());
  }
  const std::uint64_t total = all.size();
  std::vector<double> positions;
  spectraGroup->getGlobalMassAxis()->getPositions(positions);
  const std::size_t bins = positions.size();
  intensities = boost::numeric::ublas::zero_vector<double>(bins);
  variances = boost::numeric::ublas::zero_vector<double>(bins);
  skyline = boost::numeric::ublas::zero_vector<double>(bins);
  const std::vector<double> factors =
      normalization ? normalization->getValues() : std::vector<double>(spectraGroup->getSpots().size(), 1.0);

  // Whole regions first, as long as none of their spots is covered yet.
  SpotList remaining = all;
  std::uint64_t processed = 0;
  for (const auto& region : regions) {
    const SpotList spots = region->getSpots();
    // Keeps a spot from being pooled twice. With regions {1, 2, 3} and {3, 4}, the first is taken
    // whole; the second then fails here because 3 is covered, and spot 4 is left for the loop
    // below.
    if (!remaining.includesAll(spots)) {
      continue;
    }
    if (!region->getMeanSpectrum(normalization)) {
      ForwardCallback forward(callback, 0, 0);
      region->calculateMeanSpectrum(forward);
      // Must precede the assertion below, since a cancelled calculation may leave no mean spectrum
      // to fetch.
      if (callback.isCancelled()) {
        return;
      }
    }
    const std::shared_ptr<MeanSpectrum> meanSpectrum = region->getMeanSpectrum(normalization);
    TAVRI_ASSERT_NOT_NULL(meanSpectrum);
    addPooledPart(*storedMeanSpectrumData(*meanSpectrum, spots.size()), intensities, variances, skyline);
    remaining = remaining.without(spots);
    processed += spots.size();
  }

  // The rest spot by spot, read in blocks of consecutive spots that never cross a position
  // that is a multiple of 16.
  ColumnMajorIntensityBlock block;
  for (std::size_t p = 0; p < remaining.size();) {
    std::size_t end = p + 1;
    // The 16 applies to positions in remaining, not to spot numbers, and limits a block to 16
    // spectra. Spots 5, 6, 7, 9 are read as 5 to 7 and then 9, because 9 is not 5 + 3.
    while (end < remaining.size() && end % 16 != 0 && remaining[end] == remaining[p] + (end - p)) {
      ++end;
    }
    spectraGroup->getSpectra(block, remaining[p], remaining[end - 1]);
    for (std::size_t k = p; k < end; ++k) {
      const std::uint64_t spot = remaining[k];
      // Without a normalisation there is one factor of 1.0 per spot of the group, so this also
      // stops spot numbers beyond that count.
      if (spot >= factors.size()) {
        throw InvalidParameterException("There is no normalisation factor for spot " + std::to_string(spot) + ".");
      }
      // Column k - p holds the spot at position k; column-major storage keeps it contiguous, so a
      // pointer and size1() describe one spectrum.
      addPooledSpectrum(&block(0, k - p), block.size1(), factors[spot], intensities, variances, skyline);
      // processed already includes the spots of whole regions, so the percentage covers both
      // stages. Stopping here leaves partial sums in the outputs, without finishPooling or the
      // finished report.
      if (processed % 32 == 0 &&
          callback.progress(static_cast<double>(processed) * 100.0 / static_cast<double>(total))) {
        return;
      }
      ++processed;
    }
    p = end;
  }
  // The skyline is not passed on: a running maximum needs no final step that depends on the count.
  finishPooling(total, intensities, variances);
  callback.finished();
}

}  // namespace tavri::ms::algorithms
