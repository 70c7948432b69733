/*
 * Computes Pearson correlations from running sums, so no spectrum has to stay in memory. run
 * gathers the region spots, resolves the intervals to bin ranges, adds up the sums block by block
 * through SpectrumBlockReader, and then derives a coefficient and p-value for each target. Whether
 * class spots are present decides between the two forms of reference. Cancelling while the region
 * spots are read ends the run before anything is stored.
 */
#include "tavri/ms/tools/ToolCorrelation.h"

#include <boost/math/distributions/students_t.hpp>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/SpectrumBlockReader.h"

namespace tavri::ms::tools {

namespace {

// Per target range: the sums of x, x² and x·y over the spots read so far.
struct ToolCorrelationSums {
  // The reference is the same for all targets, so its sums y and yy are single numbers while the
  // others have one entry per target.
  explicit ToolCorrelationSums(std::size_t ranges) : x(ranges, 0.0), xx(ranges, 0.0), xy(ranges, 0.0) {}
  std::vector<double> x;
  std::vector<double> xx;
  std::vector<double> xy;
  double y = 0.0;
  double yy = 0.0;
};

std::string toolCorrelationBiggestText(double value) {
  std::ostringstream text;
  // The classic locale keeps the decimal point whatever the global locale is.
  text.imbue(std::locale::classic());
  text << "Biggest correlation: " << std::fixed << std::setprecision(6) << value;
  return text.str();
}

}  // namespace

// Passes an empty class spot list, by which run recognises this form.
ToolCorrelation::ToolCorrelation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                 std::shared_ptr<Normalization> normalization, Regions regions,
                                 MzRange::Range referenceIntervals, Quantity intervalWidth,
                                 pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
                                 MzRange::Range targetIntervals)
    : ToolCorrelation(std::move(storage), std::move(spectraGroup), std::move(normalization), std::move(regions),
                      SpotList(), std::move(referenceIntervals), intervalWidth, intervalProcessingMode, std::move(name),
                      std::move(targetIntervals)) {}

// Passes no reference intervals; run takes the spot form because of the class spots, so an empty
// list here makes it return false.
ToolCorrelation::ToolCorrelation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                 std::shared_ptr<Normalization> normalization, Regions regions, SpotList classSpots,
                                 Quantity intervalWidth, pipeline::IntervalProcessingMode intervalProcessingMode,
                                 std::string name, MzRange::Range targetIntervals)
    : ToolCorrelation(std::move(storage), std::move(spectraGroup), std::move(normalization), std::move(regions),
                      std::move(classSpots), MzRange::Range(), intervalWidth, intervalProcessingMode, std::move(name),
                      std::move(targetIntervals)) {}

ToolCorrelation::ToolCorrelation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                 std::shared_ptr<Normalization> normalization, Regions regions, SpotList classSpots,
                                 MzRange::Range referenceIntervals, Quantity intervalWidth,
                                 pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
                                 MzRange::Range targetIntervals)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      classSpots_(std::move(classSpots)),
      referenceIntervals_(std::move(referenceIntervals)),
      intervalProcessingMode_(intervalProcessingMode),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      targetIntervals_(std::move(targetIntervals)),
      regions_(std::move(regions)),
      intervalWidth_(intervalWidth) {}

ToolCorrelation::~ToolCorrelation() = default;

bool ToolCorrelation::run(Callback& callback) {
  callback.status(0, 4, "Collecting information");
  for (const auto& region : regions_) regionSpots_.add(region->getSpots().toVector());
  const std::size_t n = regionSpots_.size();
  // The + 1 keeps the step from being 0, which the modulo in the progress report could not take:
  // 50 spots give a step of 1, 250 give 3, and 10000 or more give 101.
  progressStep_ = static_cast<std::uint64_t>(std::min(static_cast<double>(n) / 100.0, 100.0)) + 1;
  const bool spotForm = !classSpots_.empty();
  if (!spotForm && referenceIntervals_.empty()) return false;
  // Without a first spectrum there are no sums to start.
  if (n == 0) return fail(callback, "The regions contain no spots");
  if (spotForm && !spectraGroup_->getSpots().includesAll(classSpots_)) {
    return fail(callback, "The SpectraGroup does not contain data for all spots of the Region");
  }

  callback.status(1, 4, "Init Data");
  std::vector<double> massAxis;
  spectraGroup_->getGlobalMassAxis()->getPositions(massAxis);
  std::vector<MassIndexRange> targetRanges;
  if (!targetIntervals_.empty()) {
    targetRanges = findNonEmptyMassIndexRanges(massAxis, targetIntervals_);
    // Coefficients and interval centres are stored side by side by position, so a dropped interval
    // would shift all later ones against their centres.
    if (targetRanges.size() < targetIntervals_.size()) return fail(callback, "No data for some of the intervals");
  } else {
    targetRanges = SpectrumBlockReader::findPerBinRanges(massAxis, intervalWidth_);
  }
  const std::vector<MassIndexRange> referenceRanges = findNonEmptyMassIndexRanges(massAxis, referenceIntervals_);
  const SpectrumBlockReader reader(spectraGroup_, normalization_, targetRanges, intervalProcessingMode_);
  const auto m = static_cast<std::int64_t>(targetRanges.size());
  ToolCorrelationSums sums(targetRanges.size());

  // Class spots outside the regions still add their x to the cross sums; those inside are
  // added while the regions are summed, so their spectra are read once.
  std::vector<char> isClass;
  std::vector<double> reference;
  // Adds one block to the sums. The first loop settles the reference of each column, so that the
  // parallel loop only reads it; there each thread writes the sums of its own targets. The buffers
  // isClass and reference are shared between calls, so blocks must be summed one after another.
  const auto sumBlock = [&](const ColumnMajorIntensityBlock& spectra, const SpotBlock& block, bool regionSpot) {
    isClass.assign(block.count, regionSpot ? 0 : 1);
    reference.assign(block.count, 0.0);
    for (std::size_t c = 0; c < block.count; ++c) {
      const std::uint64_t spot = block.firstSpot + c;
      // The binary search relies on the class spots being in ascending order.
      if (spotForm && regionSpot) isClass[c] = std::binary_search(classSpots_.begin(), classSpots_.end(), spot) ? 1 : 0;
      if (!spotForm) {
        for (const auto& range : referenceRanges) reference[c] += reader.intensity(spectra, c, spot, range);
        sums.y += reference[c];
        sums.yy += reference[c] * reference[c];
      }
    }
#pragma omp parallel for schedule(static)
    for (std::int64_t k = 0; k < m; ++k) {
      const auto row = static_cast<std::size_t>(k);
      for (std::size_t c = 0; c < block.count; ++c) {
        const double x = reader.intensity(spectra, c, block.firstSpot + c, row);
        if (regionSpot) {
          sums.x[row] += x;
          sums.xx[row] += x * x;
        }
        if (!spotForm) {
          // In the spot form y is 1 or 0, so x * y is either x itself or nothing.
          sums.xy[row] += x * reference[c];
        } else if (isClass[c] != 0) {
          sums.xy[row] += x;
        }
      }
    }
  };

  const auto sumRegionBlock = [&](const ColumnMajorIntensityBlock& spectra, const SpotBlock& block) {
    sumBlock(spectra, block, true);
    for (std::size_t j = block.position; j < block.position + block.count; ++j) {
      // progress answers true when the user cancels; the false returned here then stops the reader
      // and ends the run.
      if (j % progressStep_ == 0 && callback.progress(static_cast<double>(j) * 100.0 / static_cast<double>(n))) {
        return false;
      }
    }
    return true;
  };
  // The first spot starts the sums, the others follow.
  if (!reader.read(SpotList({regionSpots_[0]}), 0, sumRegionBlock)) return false;
  callback.status(2, 4, "Calculating sums");
  // Starting at list position 1 keeps the first spot, already summed, from counting twice.
  if (!reader.read(regionSpots_, 1, sumRegionBlock)) return false;
  if (spotForm) {
    reader.read(classSpots_.without(regionSpots_), 0,
                [&](const ColumnMajorIntensityBlock& spectra, const SpotBlock& block) {
                  sumBlock(spectra, block, false);
                  return true;
                });
    // Each class spot contributes 1 to y and 1 * 1 to yy, so both sums equal their number.
    sums.y = static_cast<double>(classSpots_.size());
    sums.yy = sums.y;
  }

  callback.status(3, 4, "Calculating correlation");
  const double count = static_cast<double>(n);
  std::vector<double>& coefficients = coefficients_;
  std::vector<double>& pValues = pValues_;
  // A target whose denominator is 0, for instance because its intensity is the same on all spots,
  // keeps coefficient 0 and p-value 1.
  coefficients.assign(targetRanges.size(), 0.0);
  pValues.assign(targetRanges.size(), 1.0);
  const double yDeviation = std::sqrt(count * sums.yy - sums.y * sums.y);
  for (std::size_t k = 0; k < targetRanges.size(); ++k) {
    // Worked example: x = 1, 2, 3, 4 with y = 0, 0, 1, 1 gives the sums x = 10, xx = 30, xy = 7, y
    // = yy = 2. The numerator is 4 * 7 - 10 * 2 = 8, the denominator sqrt(20) * 2 = 8.94, and r =
    // 0.894.
    const double numerator = count * sums.xy[k] - sums.x[k] * sums.y;
    const double denominator = std::sqrt(count * sums.xx[k] - sums.x[k] * sums.x[k]) * yDeviation;
    double r = 0.0;
    double p = 1.0;
    if (denominator != 0.0) {
      r = numerator / denominator;
      // At r = 1 or -1 the term 1 - r * r would be 0 and t infinite. The other branch handles this
      // case and also brings back a value that rounding pushed just past 1.
      if (r > -1.0 && r < 1.0) {
        const boost::math::students_t_distribution<double> distribution(count - 2.0);
        // The negative t selects the lower tail, and doubling it gives the two-sided p-value. For
        // r = 0.894 and 4 spots, t is -2.83 and p about 0.106.
        const double t = -std::abs(r * std::sqrt((count - 2.0) / (1.0 - r * r)));
        p = 2.0 * boost::math::cdf(distribution, t);
      } else {
        r = r > 0.0 ? 1.0 : -1.0;
        p = 0.0;
      }
    }
    coefficients[k] = r;
    pValues[k] = p;
  }
  // The comparison respects the sign: of -0.9 and 0.2 it reports 0.2.
  const double biggest = coefficients.empty() ? 0.0 : *std::max_element(coefficients.begin(), coefficients.end());
  callback.status(0, 1, toolCorrelationBiggestText(biggest));
  callback.progress(99);

  callback.status(4, 4, "Storing results");
  // Last chance to cancel before the project is changed.
  if (callback.isCancelled()) return false;
  // The name is checked before anything is stored: a refused name leaves no stray mass axis.
  const ObjectName resultName(name_);
  std::shared_ptr<SamplePositions> axis = spectraGroup_->getGlobalMassAxis();
  // Per-bin targets reuse the global mass axis. Given intervals need an axis of their own, with
  // one centre each in target order: 100 to 101 is stored at 100.5.
  if (!targetIntervals_.empty()) {
    std::vector<double> centres;
    for (const auto& interval : targetIntervals_) centres.push_back((interval.lower() + interval.upper()) / 2.0);
    axis = storage_->addSamplePositions(ObjectName("SamplePositions of " + name_), centres);
  }
  const std::shared_ptr<CorrelationMzRange> result =
      storage_->addCorrelationMzRange(*axis, coefficients, pValues, resultName, 0.5, 0.05, 1);
  addCreatedObject(result);
  // Joining is switched on only for per-bin targets, whose entries are neighbours on the mass
  // axis.
  result->setJoinConsecutiveBins(targetIntervals_.empty());
  return finishRun(*storage_, callback);
}

}  // namespace tavri::ms::tools
