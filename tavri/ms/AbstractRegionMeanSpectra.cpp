#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MeanSpectrumSums.h"
#include "tavri/ms/MeanSpectrumStoreFunction.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

// The mean spectra of a region: per bin of the global mass axis the mean intensity over the
// region's spots, the sample variance and the largest intensity, once per normalisation.

namespace tavri::ms {

namespace {

// Spots read at once: consecutive ones, never across a multiple of the block; 16 to 128 of
// them, about 64 MiB of floats.
std::size_t meanSpectraBlock(std::size_t bins) {
  const std::size_t fitting = (std::size_t{1} << 24) / std::max<std::size_t>(bins, 1);
  return std::clamp<std::size_t>(fitting / 16 * 16, 16, 128);
}
// Progress is reported every that many spots.
constexpr std::uint64_t kMeanSpectraProgressEvery = 32;

}  // namespace

std::shared_ptr<MeanSpectrum> AbstractRegion::getMeanSpectrum(
    const std::shared_ptr<Normalization>& normalization) const {
  return requireStorage()->getMeanSpectrum(*this, normalization);
}

bool AbstractRegion::hasMeanSpectrum(const std::shared_ptr<Normalization>& normalization) const {
  return getMeanSpectrum(normalization) != nullptr;
}

std::shared_ptr<MeanSpectrum> AbstractRegion::addMeanSpectrum(const std::shared_ptr<Normalization>& normalization,
                                                              const std::vector<double>& mean,
                                                              const std::vector<double>& variances,
                                                              const std::vector<double>& skyline,
                                                              const std::string& name, const SpotList& spots) const {
  return requireStorage()->addMeanSpectrum(*this, normalization, mean, variances, skyline, ObjectName(name), spots);
}

void AbstractRegion::removeStoredMeanSpectra() const {
  const auto storage = requireStorage();
  auto normalizations = storage->getNormalizations();
  normalizations.push_back(nullptr);
  for (const auto& normalization : normalizations) {
    if (const auto meanSpectrum = getMeanSpectrum(normalization)) storage->removeObject(*meanSpectrum);
  }
}

std::vector<std::shared_ptr<Normalization>> AbstractRegion::getNormalizationsWithoutMeanSpectrum() const {
  auto normalizations = requireStorage()->getNormalizations();
  normalizations.push_back(nullptr);
  std::vector<std::shared_ptr<Normalization>> missing;
  for (const auto& normalization : normalizations) {
    if (!hasMeanSpectrum(normalization)) missing.push_back(normalization);
  }
  return missing;
}

void AbstractRegion::calculateMeanSpectrum(Callback& callback) const {
  const auto normalizations = getNormalizationsWithoutMeanSpectrum();
  if (normalizations.empty()) return;
  calculateMeanSpectra(MeanSpectrumStoreFunction(*this), normalizations, callback);
}

void AbstractRegion::calculateMeanSpectra(const MeanSpectrumStore& store,
                                          const std::vector<std::shared_ptr<Normalization>>& normalizations,
                                          Callback& callback) const {
  const std::string name = getName().toString();
  callback.status(0, 0, "Calculating mean spectrum for " + name);
  const auto storage = requireStorage();
  const auto spectraGroup = storage->getSpectraGroups();
  if (!spectraGroup) throw TavriException("Mean spectrum of " + name + ": the project holds no spectra group");
  const SpotList spots = getSpots();
  const std::uint64_t total = spots.size();
  const auto children = getChildren();
  std::vector<double> massAxis;
  spectraGroup->getGlobalMassAxis()->getPositions(massAxis);
  const std::size_t bins = massAxis.size();

  // Running sums of each normalisation, with its factor of every spot.
  std::vector<MeanSpectrumSums> sums(normalizations.size(), MeanSpectrumSums(bins));
  std::vector<std::vector<double>> factors(normalizations.size());
  for (std::size_t k = 0; k < normalizations.size(); ++k) {
    if (normalizations[k]) {
      factors[k] = normalizations[k]->getValues();
    } else {
      factors[k].assign(spectraGroup->getSpots().size(), 1.0);
    }
    // Factors come from the file: a spot without one is an error, not a wild read.
    if (!spots.empty() && spots.toVector().back() >= factors[k].size()) {
      throw InvalidParameterException("Mean spectrum of " + name + ": the normalization has " +
                                      std::to_string(factors[k].size()) + " values, but the region holds spot " +
                                      std::to_string(spots.toVector().back()));
    }
  }

  SpotList remaining = spots;
  std::uint64_t processed = 0;
  for (const auto& child : children) {
    if (storage->isRemoved(*child)) continue;
    const SpotList childSpots = child->getSpots();
    if (!remaining.includesAll(childSpots)) continue;
    bool complete = true;
    for (const auto& normalization : normalizations) complete = complete && child->hasMeanSpectrum(normalization);
    if (!complete) {
      ForwardCallback forward(callback, 0, 0);
      child->calculateMeanSpectrum(forward);
      if (callback.isCancelled()) return;
    }
    // A child still without a full set of mean spectra (its spots changed, or it is gone) is
    // read spot by spot with the others.
    std::vector<std::shared_ptr<MeanSpectrum>> childSpectra;
    for (const auto& normalization : normalizations) {
      auto meanSpectrum = child->getMeanSpectrum(normalization);
      if (!meanSpectrum) break;
      childSpectra.push_back(std::move(meanSpectrum));
    }
    if (childSpectra.size() != normalizations.size()) continue;
    std::vector<std::vector<double>> means;
    std::vector<std::vector<double>> variances;
    std::vector<std::vector<double>> skylines;
    bool fits = true;
    for (const auto& meanSpectrum : childSpectra) {
      means.push_back(meanSpectrum->getIntensities());
      variances.push_back(meanSpectrum->getVariances());
      skylines.push_back(meanSpectrum->getSkyline());
      fits = fits && means.back().size() == bins && variances.back().size() == bins && skylines.back().size() == bins;
    }
    if (!fits) continue;
    for (std::size_t k = 0; k < normalizations.size(); ++k) {
      sums[k].addMeanSpectrum(means[k], variances[k], skylines[k], childSpots.size());
    }
    remaining = remaining.without(childSpots);
    processed += childSpots.size();
  }

  const auto& toRead = remaining.toVector();
  const std::size_t blockSpots = meanSpectraBlock(bins);
  const auto normalizationCount = static_cast<std::int64_t>(sums.size());
  ColumnMajorIntensityBlock block;
  for (std::size_t first = 0; first < toRead.size();) {
    std::size_t last = first;
    while (last + 1 < toRead.size() && toRead[last + 1] == toRead[last] + 1 && (last + 1) % blockSpots != 0) {
      ++last;
    }
    spectraGroup->getSpectra(block, toRead[first], toRead[last]);
    // Each normalisation on a thread of its own: its sums still take the spots in order, so
    // the values are the same to the bit.
#pragma omp parallel for schedule(static, 1) num_threads(std::min<std::int64_t>(normalizationCount, 4)) \
    if (normalizationCount > 1)
    for (std::int64_t k = 0; k < normalizationCount; ++k) {
      for (std::size_t column = 0; column <= last - first; ++column) {
        // Zero, subnormal, infinite and undefined values are skipped; the spot still counts.
        if (block.size1() > 0) {
          sums[static_cast<std::size_t>(k)].add(&block(0, column), block.size1(),
                                                1.0 / factors[static_cast<std::size_t>(k)][toRead[first + column]]);
        }
      }
    }
    for (std::size_t column = 0; column <= last - first; ++column) {
      if (processed % kMeanSpectraProgressEvery == 0 &&
          callback.progress(static_cast<double>(processed) * 100.0 / static_cast<double>(total))) {
        return;
      }
      ++processed;
    }
    first = last + 1;
  }

  std::vector<double> mean;
  std::vector<double> variances;
  for (std::size_t k = 0; k < normalizations.size(); ++k) {
    sums[k].finish(total, mean, variances);
    if (callback.isCancelled()) return;
    if (getSpots() != spots) {
      callback.warning("Region " + name + " changed during calculation of mean spectrum");
      break;
    }
    store(normalizations[k], mean, variances, sums[k].getMaximum(), "MeanSpectrum", spots);
  }
  callback.finished();
}

}  // namespace tavri::ms
