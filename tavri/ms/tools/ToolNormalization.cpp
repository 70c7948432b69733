/*
 * Turns each spot's norm into a factor relative to the same norm of the unnormalised project mean
 * spectrum, for every chosen method. A run first fixes the bins to use, then obtains the reference
 * norms, then fills the factors from norms given in advance or by reading the spectra in blocks.
 * The reference and the spots go through the same bin selection, so their norms are comparable.
 * Methods, reference norms, factors and given norms are parallel lists sharing the index k.
 * Normalisations are stored once all factors are known, and the root region's mean spectra are
 * computed last.
 */
#include "tavri/ms/tools/ToolNormalization.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "tavri/Callback.h"
#include "tavri/ForwardStepCallback.h"
#include "tavri/math/metrics/INorm.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/MaxNormalization.h"
#include "tavri/ms/algorithms/MedianNormalization.h"
#include "tavri/ms/algorithms/RmsNormalization.h"
#include "tavri/ms/algorithms/TicNormalization.h"

namespace tavri::ms::tools {

namespace {

// Bounds in result names: the same text under every locale, 17 significant digits, no
// trailing zeros ("500", "0.10000000000000001").
std::string toolNormalizationBound(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(17) << value;
  return text.str();
}

// The values of a spectrum the norms see: all of them, or those at the interval's bins.
template <typename Value>
void toolNormalizationSelect(boost::numeric::ublas::vector<double>& out, std::uint64_t bins,
                             const std::vector<std::uint64_t>& restricted, const Value& value) {
  // An empty index list means the whole spectrum, not an empty selection. A caller restricting to
  // an interval must therefore refuse one without bins beforehand, or it would silently get the
  // norm of everything.
  if (restricted.empty()) {
    // The false skips preserving old elements, as each of them is overwritten in the loop.
    out.resize(bins, false);
    for (std::uint64_t bin = 0; bin < bins; ++bin) out[bin] = value(bin);
  } else {
    out.resize(restricted.size(), false);
    for (std::size_t k = 0; k < restricted.size(); ++k) out[k] = value(restricted[k]);
  }
}

}  // namespace

ToolNormalization::ToolNormalization(std::shared_ptr<IStorage> storage, std::int32_t methods,
                                     std::shared_ptr<SpectraGroup> spectraGroup, std::string name,
                                     MzRange::Interval interval)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      methods_(createMethods(methods)),
      interval_(interval) {}

ToolNormalization::~ToolNormalization() = default;

// Tests the bits in a fixed order, so 5 gives Total Ion Count followed by Median. Bits without a
// method are ignored, and 0 gives an empty list. The order matters because reference norms and
// given spot norms are matched to the methods by index.
ToolNormalization::Methods ToolNormalization::createMethods(std::int32_t methods) {
  Methods chosen;
  if (methods & kTotalIonCount) {
    chosen.emplace_back(std::make_unique<algorithms::TicNormalization>(), "Total Ion Count");
  }
  if (methods & kRootMeanSquare) {
    chosen.emplace_back(std::make_unique<algorithms::RmsNormalization>(), "Root Mean Square");
  }
  if (methods & kMedian) chosen.emplace_back(std::make_unique<algorithms::MedianNormalization>(), "Median");
  if (methods & kMaximum) chosen.emplace_back(std::make_unique<algorithms::MaxNormalization>(), "Maximum");
  return chosen;
}

// Writes one norm per method to norms, which must have room for methods.size() values. The working
// vector is resized here and can be passed again for the next spectrum, which spares an allocation
// per spot.
void ToolNormalization::computeSpotNorms(const Methods& methods, const float* spectrum, std::uint64_t count,
                                         boost::numeric::ublas::vector<double>& values, double* norms) {
  toolNormalizationSelect(values, count, {}, [&](std::uint64_t bin) { return static_cast<double>(spectrum[bin]); });
  for (std::size_t k = 0; k < methods.size(); ++k) norms[k] = methods[k].first->norm(values);
}

std::uint64_t ToolNormalization::blockSize(std::uint64_t bins) {
  // The lower limit of 1 prevents a division by zero on an empty mass axis.
  const std::uint64_t fitting = (std::uint64_t{1} << 28) / std::max<std::uint64_t>(bins, 1);
  // Caps at 128, rounds down to a multiple of 16, then raises to at least 16. With 100,000 bins
  // 2684 spots would fit, giving 128; with 5,000,000 bins 53 fit, giving 48; with 100,000,000 bins
  // 2 fit, which rounds to 0 and becomes 16. In that last case a block exceeds 2^28 values.
  return std::max<std::uint64_t>(std::min<std::uint64_t>(fitting, 128) / 16 * 16, 16);
}

bool ToolNormalization::run(Callback& callback) {
  if (!spectraGroup_) return fail(callback, "No SpectraGroup Specified");

  callback.status(0, 1, "Collecting information");
  const std::uint64_t spots = spectraGroup_->getSpots().size();
  std::vector<double> massAxis;
  spectraGroup_->getGlobalMassAxis()->getPositions(massAxis);
  const std::uint64_t bins = massAxis.size();

  // Compares exactly with the constructor's default interval, which is a marker here and not a
  // range of masses.
  const bool whole = interval_.lower() == 0.0 && interval_.upper() == 0.0;
  std::vector<std::uint64_t> restricted;
  std::string suffix;
  if (whole) {
    callback.status(0, 1, "Normalizing full Spectra");
  } else {
    callback.status(0, 1, "Restricting normalization to interval");
    restricted = findMassIndicesInInterval(massAxis, interval_);
    // Has to stop here, because an empty list would select the whole spectrum further down.
    if (restricted.empty()) return fail(callback, "The provided SpectraGroup has not data for the given interval");
    suffix = " (" + toolNormalizationBound(interval_.lower()) + " - " + toolNormalizationBound(interval_.upper()) + ")";
  }

  // The reference: the project's mean spectrum without normalisation.
  const auto root = spectraGroup_->getStorage()->getRootRegion();
  auto meanSpectrum = root->getMeanSpectrum(nullptr);
  if (!meanSpectrum) {
    callback.status(0, 1, "Calculating missing mean spectra");
    ForwardStepCallback meanCallback(callback, 1, 0);
    root->calculateMeanSpectrum(meanCallback);
    if (mustStop(callback)) return false;
    meanSpectrum = root->getMeanSpectrum(nullptr);
    // Factors without a reference would be meaningless: refuse rather than store them.
    if (!meanSpectrum) {
      return fail(callback, "Mean spectrum for region " + root->getName().toString() + " cannot be calculated");
    }
  }
  const std::vector<double> reference = meanSpectrum->getIntensities();
  boost::numeric::ublas::vector<double> values;
  // The shorter of mass axis and spectrum limits the bins read when the whole spectrum is used.
  toolNormalizationSelect(values, std::min<std::uint64_t>(bins, reference.size()), restricted,
                          [&](std::uint64_t bin) { return reference.at(bin); });
  std::vector<double> referenceValues;
  for (const auto& method : methods_) {
    const double norm = method.first->norm(values);
    // A zero norm, as from an all-zero mean spectrum, would make the division below infinite or
    // undefined. With 1 in its place the factor is the spot's own norm, and the same 1 is stored
    // as the reference value.
    referenceValues.push_back(norm == 0.0 ? 1.0 : norm);
  }

  std::vector<std::vector<float>> factors(methods_.size(), std::vector<float>(spots, 1.0F));
  const auto setFactor = [&](std::size_t k, std::uint64_t spot, double norm) {
    // Narrowed to float before the check, so that the value actually kept is judged. A norm of 50
    // against a reference of 200 gives 0.25, while a quotient of 1e-40 is normal as a double but
    // subnormal as a float and ends as 1.
    const auto factor = static_cast<float>(norm / referenceValues[k]);
    // Dividing by a zero, tiny or undefined factor would ruin the spectrum: leave it as measured.
    factors[k][spot] = std::isnormal(factor) ? factor : 1.0F;
  };
  // Given norms cover whole spectra, so they cannot serve an interval. If the number of methods or
  // the length of one list does not match, they are ignored without an error and the spectra are
  // read instead.
  const bool normsGiven = whole && spotNorms_.size() == methods_.size() &&
                          std::all_of(spotNorms_.begin(), spotNorms_.end(),
                                      [spots](const std::vector<double>& norms) { return norms.size() == spots; });
  if (normsGiven) {
    callback.status(1, 1, "Normalizing");
    for (std::size_t k = 0; k < methods_.size(); ++k) {
      for (std::uint64_t spot = 0; spot < spots; ++spot) setFactor(k, spot, spotNorms_[k][spot]);
    }
    if (callback.progress(100.0)) return false;
  } else if (!methods_.empty()) {
    callback.status(1, 1, "Normalizing");
    const std::uint64_t block = blockSize(bins);
    ColumnMajorIntensityBlock intensities;
    for (std::uint64_t first = 0; first < spots; first += block) {
      const std::uint64_t end = std::min(first + block, spots);
      // The last spot of the request is inclusive, hence end - 1. For 300 spots in blocks of 128
      // the requests are 0 to 127, 128 to 255 and 256 to 299.
      spectraGroup_->getSpectra(intensities, first, end - 1);
      for (std::uint64_t spot = first; spot < end; ++spot) {
        // Columns count from the start of the block, whereas factors are indexed by the spot's
        // number in the whole group.
        const std::size_t column = spot - first;
        toolNormalizationSelect(values, std::min<std::uint64_t>(bins, intensities.size1()), restricted,
                                [&](std::uint64_t bin) { return static_cast<double>(intensities(bin, column)); });
        for (std::size_t k = 0; k < methods_.size(); ++k) setFactor(k, spot, methods_[k].first->norm(values));
      }
      if (callback.progress(static_cast<double>(end) * 100.0 / static_cast<double>(spots))) return false;
    }
  }

  // The last check before storing: the loop below does not ask again, so a stop seen here leaves
  // no normalisation behind.
  if (callback.isCancelled()) return false;
  for (std::size_t k = 0; k < methods_.size(); ++k) {
    // The interval is appended to method names only, as in "Median (500 - 600)". A given name is
    // used unchanged for each chosen method.
    const std::string name = name_.empty() ? methods_[k].second + suffix : name_;
    addCreatedObject(storage_->addNormalization(ObjectName(name),
                                                std::vector<double>(factors[k].begin(), factors[k].end()),
                                                referenceValues[k]));
  }

  ForwardStepCallback meanCallback(callback, 1, 1);
  // Has to follow the loop above, since the mean spectra wanted here are those of the
  // normalisations just stored.
  storage_->getRootRegion()->calculateMeanSpectrum(meanCallback);
  return finishRun(*storage_, callback);
}

}  // namespace tavri::ms::tools
