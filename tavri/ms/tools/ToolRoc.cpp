/*
 * Scores how well the intensity in each m/z range separates two groups of spots. run cleans the
 * groups, turns intervals or mass-axis bins into ranges_, and has a RocCounter filled either from
 * one spectrum per region or from block-wise reads of single spots. Both ways sweep the spectra
 * twice, because the thresholds span the smallest to the largest intensity and these bounds must
 * be known before counting starts. Row k of the table, range k and position k of the stored axis
 * belong together throughout.
 */
#include "tavri/ms/tools/ToolRoc.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <random>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/PhysicalMemory.h"
#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/RocCurve.h"
#include "tavri/math/classification/drawIndex.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/tools/SpectrumBlockReader.h"

namespace tavri::ms::tools {

namespace {

SpotList toolRocSpots(const ToolRoc::Regions& regions) {
  SpotList spots;
  for (const auto& region : regions) spots.add(region->getSpots().toVector());
  return spots;
}

// Draws `size` positions of the list uniformly with replacement; the distinct spots drawn.
SpotList toolRocDrawSubset(const SpotList& spots, std::uint64_t size) {
  if (spots.empty()) return spots;
  std::mt19937 generator(math::classification::RandomSeed::forPartition());
  std::vector<std::uint64_t> drawn;
  drawn.reserve(size);
  // Draws may repeat: five draws at positions 2, 0, 2, 1, 0 give three distinct spots, so the
  // subset can be smaller than size.
  for (std::uint64_t i = 0; i < size; ++i)
    drawn.push_back(spots[math::classification::drawIndex(generator, spots.size())]);
  return SpotList(std::move(drawn));
}

}  // namespace

ToolRoc::ToolRoc(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                 std::shared_ptr<Normalization> normalization, Regions classOneRegions, Regions classTwoRegions,
                 Quantity intervalWidth, pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
                 std::int32_t spectrumMode, MzRange::Range intervals)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      classOneRegions_(std::move(classOneRegions)),
      classTwoRegions_(std::move(classTwoRegions)),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      intervals_(std::move(intervals)),
      spectrumMode_(spectrumMode),
      intervalProcessingMode_(intervalProcessingMode),
      intervalWidth_(intervalWidth),
      availableMemory_(&getAvailablePhysicalMemory) {}

ToolRoc::~ToolRoc() = default;

bool ToolRoc::run(Callback& callback) {
  callback.status(1, 6, "Checking for valid input data: Disjoint groups");
  SpotList classOne = toolRocSpots(classOneRegions_);
  SpotList classTwo = toolRocSpots(classTwoRegions_);
  // Taken before either list shrinks, so both lose the same spots: {1, 2, 3} and {3, 4} share {3}
  // and become {1, 2} and {4}.
  const SpotList shared = classOne.intersection(classTwo);
  if (!shared.empty()) {
    callback.warning("The provided Groups are not disjoint!");
    classOne = classOne.without(shared);
    callback.warning("Duplicate spots detected");
    classTwo = classTwo.without(shared);
    callback.warning("Duplicate spots detected");
  }
  // True when one group lay wholly inside the other, and also when a group had no spots to begin
  // with.
  if (classOne.empty() || classTwo.empty()) {
    return fail(callback, "The groups have subset relation. Groups must be disjoint.");
  }

  std::vector<double> massAxis;
  spectraGroup_->getGlobalMassAxis()->getPositions(massAxis);
  if (!intervals_.empty()) {
    // An interval without a mass-axis position gets no range, so a shorter list means a gap. It is
    // refused because areas and interval centres are matched by index below.
    ranges_ = findNonEmptyMassIndexRanges(massAxis, intervals_);
    if (ranges_.size() < intervals_.size()) return fail(callback, "No data for some of the intervals");
  } else {
    ranges_ = SpectrumBlockReader::findPerBinRanges(massAxis, intervalWidth_);
  }

  callback.status(2, 6, "Gathering Spectra");
  const std::unique_ptr<RocCounter> counter =
      spectrumMode_ == 1 || spectrumMode_ == 2
          ? countRegionSpectra(callback)
          : countIndividualSpectra(std::move(classOne), std::move(classTwo), callback);
  if (!counter) return false;

  callback.status(5, 6, "Calculating area of ROC curves");
  const std::vector<double> areas = computeAreas(counter->getTable());

  callback.status(6, 6, "Storing result");
  if (callback.isCancelled()) return false;
  // The name is checked before anything is stored: a refused name leaves no stray mass axis.
  const ObjectName resultName(name_);
  std::shared_ptr<SamplePositions> axis = spectraGroup_->getGlobalMassAxis();
  // Each area needs one axis position. For given intervals that is the interval's centre, 100.2
  // for 100.0 to 100.4; per-bin ranges reuse the global mass axis.
  if (!intervals_.empty()) {
    std::vector<double> centres;
    for (const auto& interval : intervals_) centres.push_back((interval.lower() + interval.upper()) / 2.0);
    axis = storage_->addSamplePositions(ObjectName("SamplePositions of " + name_), centres);
  }
  result_ = storage_->addThresholdMzRange(*axis, areas, resultName, 0.0);
  result_->setThreshold(0.75);
  result_->setThresholdMode(1);
  result_->setJoinConsecutiveBins(intervals_.empty());
  addCreatedObject(result_);
  return finishRun(*spectraGroup_->getStorage(), callback);
}

// The table holds its rows one after another, kThresholds entries each. With 100 thresholds, 300
// entries make 3 areas, and row 1 is built from entries 100 to 199.
std::vector<double> ToolRoc::computeAreas(const RocCounter::Table& table) {
  std::vector<double> areas(table.size() / RocCounter::kThresholds);
  for (std::size_t row = 0; row < areas.size(); ++row) {
    const auto first = table.begin() + static_cast<std::ptrdiff_t>(row * RocCounter::kThresholds);
    areas[row] = math::classification::RocCurve(RocCounter::Table(first, first + RocCounter::kThresholds)).auc_;
  }
  return areas;
}

std::unique_ptr<RocCounter> ToolRoc::makeCounter(std::vector<double> lowest, std::vector<double> highest,
                                                 Callback& callback) const {
  // lowest has one entry per row, which gives the table size before the table is allocated. A
  // table exactly as large as the available memory is refused too.
  if (RocCounter::tableBytes(lowest.size()) >= availableMemory_()) {
    callback.error("Not enough memory. Try again with a smaller peak list.");
    return nullptr;
  }
  return std::make_unique<RocCounter>(std::move(lowest), std::move(highest));
}

// Keeps the interval values of all regions in memory, so both sweeps run over the same vectors. A
// region without a spectrum ends the run.
std::unique_ptr<RocCounter> ToolRoc::countRegionSpectra(Callback& callback) {
  // One spectrum per region: class 1 regions first, then class 2.
  std::vector<std::vector<double>> spectra;
  for (const Regions* regions : {&classOneRegions_, &classTwoRegions_}) {
    for (const auto& region : *regions) {
      const auto meanSpectrum = getOrCalculateMeanSpectrum(*region, normalization_, callback);
      if (!meanSpectrum) return nullptr;
      const std::vector<double> stored =
          spectrumMode_ == 1 ? meanSpectrum->getIntensities() : meanSpectrum->getSkyline();
      boost::numeric::ublas::vector<double> spectrum(stored.size());
      std::copy(stored.begin(), stored.end(), spectrum.begin());
      const auto values = pipeline::computeIntervalIntensities(spectrum, ranges_, intervalProcessingMode_);
      spectra.emplace_back(values.begin(), values.end());
    }
  }

  callback.status(3, 6, "Finding threshold bounds");
  // front needs at least one region, which holds because run refuses empty spot lists. Starting
  // from a real spectrum keeps an invented zero out of the bounds.
  std::vector<double> lowest = spectra.front();
  std::vector<double> highest = spectra.front();
  for (const auto& values : spectra) {
    for (std::size_t row = 0; row < values.size(); ++row) {
      lowest[row] = std::min(lowest[row], values[row]);
      highest[row] = std::max(highest[row], values[row]);
    }
  }

  callback.status(4, 6, "Calculating confusion matrices");
  auto counter = makeCounter(std::move(lowest), std::move(highest), callback);
  if (!counter) return nullptr;
  // Position tells the class: with 2 regions in class 1 and 3 in class 2, spectra 0 and 1 count as
  // class 1 and spectra 2 to 4 as class 2.
  for (std::size_t k = 0; k < spectra.size(); ++k) counter->add(spectra[k], k < classOneRegions_.size());
  return counter;
}

// Reads the spots from the spectra group twice instead of holding their values: once over both
// classes for the bounds, then once per class for the counts.
std::unique_ptr<RocCounter> ToolRoc::countIndividualSpectra(SpotList classOne, SpotList classTwo, Callback& callback) {
  // Drawn from the spots left after the overlap was removed: a spot warned about counts in
  // neither class.
  if (useRandomSubset_ == 1) {
    classOne = toolRocDrawSubset(classOne, randomSubsetSize_);
    classTwo = toolRocDrawSubset(classTwo, randomSubsetSize_);
  }
  SpotList all = classOne;
  all.add(classTwo.toVector());
  const double total = static_cast<double>(all.size());
  // The added 1 keeps the step above zero for the modulo below: 50 spots give 1, 2000 give 21, and
  // 10000 or more give 101.
  const std::size_t progressStep = static_cast<std::size_t>(std::min(total / 100.0, 100.0)) + 1;
  const SpectrumBlockReader reader(spectraGroup_, normalization_, ranges_, intervalProcessingMode_);
  const auto rows = static_cast<std::int64_t>(ranges_.size());
  // Progress at every list position that is a multiple of the step; false to stop.
  const auto reportBlock = [&](const SpotBlock& block, std::size_t offset) {
    for (std::size_t j = block.position; j < block.position + block.count; ++j) {
      // The offset lets the second class continue where the first ended. With 200 spots in all and
      // an offset of 120, position 30 reports 75 percent.
      if (j % progressStep == 0 && callback.progress(static_cast<double>(offset + j) * 100.0 / total)) return false;
    }
    return true;
  };

  callback.status(3, 6, "Finding threshold bounds");
  std::vector<double> lowest(ranges_.size());
  std::vector<double> highest(ranges_.size());
  const bool bounded = reader.read(all, 0, [&](const ColumnMajorIntensityBlock& spectra, const SpotBlock& block) {
#pragma omp parallel for schedule(static)
    for (std::int64_t r = 0; r < rows; ++r) {
      const auto row = static_cast<std::size_t>(r);
      for (std::size_t c = 0; c < block.count; ++c) {
        const double value = reader.intensity(spectra, c, block.firstSpot + c, row);
        // List position 0 sets both bounds of the row; later spots only widen them. This needs the
        // reader to deliver the block with position 0 first.
        if (block.position + c == 0) {
          lowest[row] = value;
          highest[row] = value;
        } else {
          lowest[row] = std::min(lowest[row], value);
          highest[row] = std::max(highest[row], value);
        }
      }
    }
    return reportBlock(block, 0);
  });
  if (!bounded) return nullptr;

  callback.status(4, 6, "Calculating confusion matrices");
  auto counter = makeCounter(std::move(lowest), std::move(highest), callback);
  if (!counter) return nullptr;
  for (const bool positive : {true, false}) {
    const SpotList& spots = positive ? classOne : classTwo;
    const std::size_t offset = positive ? 0 : classOne.size();
    const bool counted = reader.read(spots, 0, [&](const ColumnMajorIntensityBlock& spectra, const SpotBlock& block) {
#pragma omp parallel for schedule(static)
      for (std::int64_t r = 0; r < rows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        for (std::size_t c = 0; c < block.count; ++c) {
          // Threads divide the rows, not the spectra, so the counts of one row are raised by one
          // thread only.
          counter->add(row, reader.intensity(spectra, c, block.firstSpot + c, row), positive);
        }
      }
      return reportBlock(block, offset);
    });
    if (!counted) return nullptr;
  }
  return counter;
}

}  // namespace tavri::ms::tools
