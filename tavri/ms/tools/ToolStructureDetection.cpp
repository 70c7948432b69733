/*
 * Gives each mass-axis bin a structure value computed from its ion images. run derives an m/z
 * window per bin, places the spots on the pixels of their measurement rasters and splits the bins
 * into parts that fit a memory budget. While an OpenMP team measures one part, a background task
 * reads the next. For a bin, the window's rows are reduced to one value per spot and painted into
 * one image per raster. Index i means the same bin in the axis, the windows and the values.
 */
#include "tavri/ms/tools/ToolStructureDetection.h"

#include <omp.h>

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/Callback.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/math/morphology/StructureValue.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotRasterMapper.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/tools/ToolNormalization.h"

namespace tavri::ms::tools {

namespace {

constexpr std::uint64_t kStructureDetectionLastStep = 3;
// One part of the mass axis in memory: two parts (the one measured and the one read ahead)
// stay below 2^30 bytes.
constexpr std::uint64_t kStructureDetectionPartBytes = std::uint64_t{1} << 29;

// The pixels of one measurement raster: spot k of the list lies at pixel[k] of a row-major
// height × width image.
struct StructureDetectionRaster {
  std::size_t height = 0;
  std::size_t width = 0;
  // The three vectors run in parallel: entry k of each describes the same spot.
  std::vector<std::size_t> pixels;
  std::vector<std::uint64_t> spots;
  std::vector<float> factors;
};

// Consecutive bins measured together and the rows (bins) their windows need, read in
// requests of at most blockSize rows.
struct StructureDetectionPart {
  std::uint64_t firstBin = 0;
  std::uint64_t lastBin = 0;
  std::uint64_t firstRow = 0;
  std::uint64_t lastRow = 0;
  std::vector<RowMajorIntensityBlock> blocks;
  std::uint64_t blockSize = 1;

  // Needs the blocks filled by structureDetectionRead. With firstRow 100 and blockSize 16, bin 137
  // has offset 37 and lies in block 2, row 5. The pointer lasts only as long as the part's blocks.
  const float* row(std::uint64_t bin) const {
    const std::uint64_t offset = bin - firstRow;
    const RowMajorIntensityBlock& block = blocks[offset / blockSize];
    return &block.data()[0] + (offset % blockSize) * block.size2();
  }
};

// Adds bins to a part until the joined rows would exceed rowsPerPart. With windows 0-2, 1-3 and
// 2-4 and a limit of 4, bins 0 and 1 share rows 0-3, and bin 2 starts a part that reads rows 2-4.
std::vector<StructureDetectionPart> structureDetectionParts(const std::vector<MassIndexRange>& windows,
                                                            std::uint64_t rowsPerPart, std::uint64_t blockSize) {
  std::vector<StructureDetectionPart> parts;
  for (std::uint64_t bin = 0; bin < windows.size();) {
    StructureDetectionPart part;
    part.firstBin = bin;
    part.firstRow = windows[bin].first;
    part.lastRow = windows[bin].second;
    part.blockSize = blockSize;
    // The first window is taken without a check, so one wider than rowsPerPart still gets a part
    // and the outer loop moves on.
    for (++bin; bin < windows.size(); ++bin) {
      const std::uint64_t first = std::min(part.firstRow, windows[bin].first);
      const std::uint64_t last = std::max(part.lastRow, windows[bin].second);
      if (last - first + 1 > rowsPerPart) break;
      part.firstRow = first;
      part.lastRow = last;
    }
    part.lastBin = bin - 1;
    parts.push_back(std::move(part));
  }
  return parts;
}

StructureDetectionPart structureDetectionRead(const SpectraGroup& spectraGroup, StructureDetectionPart part) {
  // Only the last request may be short, as row() finds a block by division: rows 10 to 44 in
  // blocks of 16 are read as 10-25, 26-41 and 42-44.
  for (std::uint64_t first = part.firstRow; first <= part.lastRow; first += part.blockSize) {
    part.blocks.emplace_back();
    spectraGroup.getImages(part.blocks.back(), first, std::min(first + part.blockSize - 1, part.lastRow));
  }
  return part;
}

// The ion image value of the spot over the window's rows, divided by its factor.
double structureDetectionValue(const std::vector<const float*>& rows, std::uint64_t spot, float factor, bool mean) {
  // Rows holding 2, 4 and 6 with a factor of 2 give 2 as mean and 3 as maximum. The maximum starts
  // from 0, so it does not go negative before the division.
  double value = 0.0;
  if (mean) {
    for (const float* row : rows) value += static_cast<double>(row[spot]);
    value /= static_cast<double>(rows.size());
  } else {
    for (const float* row : rows) value = std::max(value, static_cast<double>(row[spot]));
  }
  return value / static_cast<double>(factor);
}

}  // namespace

ToolStructureDetection::ToolStructureDetection(std::shared_ptr<IStorage> storage,
                                               std::shared_ptr<SpectraGroup> spectraGroup,
                                               std::shared_ptr<Normalization> normalization,
                                               std::vector<std::shared_ptr<AbstractRegion>> regions,
                                               std::shared_ptr<Registration> registration, Quantity intervalWidth,
                                               pipeline::IntervalProcessingMode intervalProcessingMode,
                                               std::string name)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      regions_(std::move(regions)),
      registration_(std::move(registration)),
      intervalWidth_(intervalWidth),
      intervalProcessingMode_(intervalProcessingMode) {}

ToolStructureDetection::~ToolStructureDetection() = default;

bool ToolStructureDetection::run(Callback& callback) {
  callback.status(0, kStructureDetectionLastStep, "Initialize Data");
  if (!spectraGroup_) return fail(callback, "No valid SpectraGroup");
  if (regions_.empty()) return fail(callback, "No spots");
  if (levels_ < 2) return fail(callback, "levels must be at least 2");
  if (!registration_) return fail(callback, "No valid registration");

  const std::shared_ptr<SamplePositions> massAxis = spectraGroup_->getGlobalMassAxis();
  std::vector<double> axis;
  massAxis->getPositions(axis);
  MzRange::Range windows;
  windows.reserve(axis.size());
  for (const double mz : axis) {
    // The width is asked for at each m/z, as it may vary along the axis; a width of 0.2 at 500
    // gives 499.9 to 500.1.
    const double width = intervalWidth_.getAbsoluteWidth(mz);
    windows.emplace_back(mz - width / 2.0, mz + width / 2.0);
  }
  const std::vector<MassIndexRange> ranges = findNonEmptyMassIndexRanges(axis, windows);
  // A dropped window would shift the later ones, and ranges is indexed by bin from here on.
  TAVRI_ASSERT(ranges.size() == axis.size(), "Every window holds its own bin");
  const std::uint64_t groupSpots = spectraGroup_->getSpots().size();
  const std::uint64_t blockSize = ToolNormalization::blockSize(groupSpots);
  SpotList spots;
  for (const auto& region : regions_) spots.add(region->getSpots().toVector());

  callback.status(1, kStructureDetectionLastStep, "Create Images");
  std::vector<double> factors;
  if (normalization_) factors = normalization_->getValues();
  std::vector<SpotRasterMapper> mappers;
  std::map<std::int32_t, std::size_t> mapperOfRaster;
  for (const std::uint64_t spot : spots) {
    // Spot numbers later index the image rows and the factors without a check, so both limits are
    // enforced first.
    if (spot >= groupSpots) {
      throw InvalidParameterException("Spot " + std::to_string(spot) + " is not a spot of the spectra group");
    }
    if (normalization_ && spot >= factors.size()) {
      throw InvalidParameterException("Normalization " + normalization_->getName().toString() +
                                      " has no factor for spot " + std::to_string(spot));
    }
    const std::int32_t raster = registration_->getMeasurementRasterIndex(spot);
    if (raster == -1) continue;
    const auto [entry, added] = mapperOfRaster.emplace(raster, mappers.size());
    if (added) mappers.emplace_back(registration_);
    mappers[entry->second].addSpot(spot, 0.0);
  }
  std::vector<StructureDetectionRaster> rasters(mappers.size());
  for (std::size_t r = 0; r < mappers.size(); ++r) {
    StructureDetectionRaster& raster = rasters[r];
    raster.height = mappers[r].getHeight();
    raster.width = mappers[r].getWidth();
    for (const SpotRasterMapper::Entry& entry : mappers[r]) {
      // Coordinates are taken relative to the raster's corner: with origin (10, 5) and width 4,
      // the spot at x 12, y 6 lands on pixel 1 * 4 + 2 = 6.
      raster.pixels.push_back((entry.y - mappers[r].getY0()) * raster.width + (entry.x - mappers[r].getX0()));
      raster.spots.push_back(entry.spot);
      raster.factors.push_back(normalization_ ? static_cast<float>(factors[entry.spot]) : 1.0F);
    }
  }

  callback.status(2, kStructureDetectionLastStep, "Processing Images");
  const std::uint64_t bins = axis.size();
  const bool mean = intervalProcessingMode_ == pipeline::IntervalProcessingMode::MEAN;
  const std::uint64_t rowBytes = std::max<std::uint64_t>(groupSpots, 1) * sizeof(float);
  // Rounds the budget down to whole blocks but takes at least one. At 4000000 bytes per row, 2^29
  // bytes hold 134 rows, which blocks of 50 would reduce to 100.
  const std::uint64_t rowsPerPart =
      std::max(blockSize, kStructureDetectionPartBytes / rowBytes / blockSize * blockSize);
  std::vector<StructureDetectionPart> parts = structureDetectionParts(ranges, rowsPerPart, blockSize);
  std::vector<double> values(bins, 0.0);
  std::atomic<std::uint64_t> finished{0};
  const SpectraGroup& group = *spectraGroup_;
  std::future<StructureDetectionPart> ahead;
  if (!parts.empty()) ahead = std::async(std::launch::async, structureDetectionRead, std::cref(group), parts[0]);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    // get waits for the read and rethrows its exception. Starting the next read only after it
    // keeps at most two parts in memory.
    const StructureDetectionPart part = ahead.get();
    if (callback.isCancelled()) break;
    if (p + 1 < parts.size()) {
      ahead = std::async(std::launch::async, structureDetectionRead, std::cref(group), parts[p + 1]);
    }
    const auto first = static_cast<std::int64_t>(part.firstBin);
    const auto last = static_cast<std::int64_t>(part.lastBin);
#pragma omp parallel
    {
      // Each thread has its own measure and row buffer; values is shared, but each bin writes only
      // its own element.
      const math::morphology::StructureValue measure(levels_);
      std::vector<const float*> rows;
#pragma omp for schedule(dynamic, 1)
      for (std::int64_t bin = first; bin <= last; ++bin) {
        // An OpenMP loop cannot be left with break, so after a cancellation the remaining bins are
        // passed over.
        if (callback.isCancelled()) continue;
        const MassIndexRange window = ranges[static_cast<std::size_t>(bin)];
        rows.clear();
        for (std::uint64_t row = window.first; row <= window.second; ++row) rows.push_back(part.row(row));
        double best = 0.0;
        for (const StructureDetectionRaster& raster : rasters) {
          boost::numeric::ublas::matrix<double> image(raster.height, raster.width, 0.0);
          for (std::size_t k = 0; k < raster.spots.size(); ++k) {
            image.data()[raster.pixels[k]] = structureDetectionValue(rows, raster.spots[k], raster.factors[k], mean);
          }
          // The bin keeps its highest raster value; without any raster it stays 0.
          best = std::max(best, measure.compute(std::move(image)));
        }
        values[static_cast<std::size_t>(bin)] = best;
        // Bins finish out of order, so progress follows the number of finished bins, not the bin
        // index.
        const std::uint64_t done = finished.fetch_add(1) + 1;
        // Thread 0 is the one that entered the parallel region, so progress is reported from the
        // caller's thread only.
        if (omp_get_thread_num() == 0) {
          callback.progress(100.0 / static_cast<double>(bins) * static_cast<double>(done));
        }
      }
    }
  }
  if (ahead.valid()) ahead.wait();
  if (callback.isCancelled()) return false;

  callback.status(3, kStructureDetectionLastStep, "Storing result");
  const auto result = storage_->addThresholdMzRange(*massAxis, values, ObjectName(name_), 0.0);
  const double largest = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
  // Set to a tenth of the largest value, so it scales with the data: 0.8 gives 0.08.
  result->setThreshold(0.1 * largest);
  addCreatedObject(result);
  return finishRun(*spectraGroup_->getStorage(), callback);
}

}  // namespace tavri::ms::tools
