#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/tools/ITool.h"
#include "tavri/ms/tools/RocCounter.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SpectraGroup;
class ThresholdMzRange;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Measures for every m/z interval (or every mass-axis bin) how well its intensity separates two
/// disjoint groups of spectra, as the area under the ROC curve of 100 thresholds from the
/// smallest to the largest intensity (above a threshold predicts class 1), and stores the areas
/// as a ThresholdMzRange selecting areas of at least 0.75. 1 means class 1 has the higher
/// intensities, 0.5 no separation, 0 class 2 the higher intensities.
class ToolRoc : public ITool {
 public:
  using Regions = std::vector<std::shared_ptr<AbstractRegion>>;
  /// The available physical memory in bytes.
  using MemoryQuery = std::function<std::uint64_t()>;

  /// Spectrum mode 1 works on the regions' mean spectra, 2 on their skylines, any other value on
  /// the individual spectra (a random subset of 100 draws per class unless switched off).
  ToolRoc(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
          std::shared_ptr<Normalization> normalization, Regions classOneRegions, Regions classTwoRegions,
          Quantity intervalWidth, pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
          std::int32_t spectrumMode, MzRange::Range intervals);
  ~ToolRoc() override;

  /// Only 1 switches the random subset on.
  void setUseRandomSubset(std::int32_t use) { useRandomSubset_ = use; }
  /// Draws per class, with replacement; the distinct spots drawn are used.
  void setRandomSubsetSize(std::uint64_t size) { randomSubsetSize_ = size; }
  /// Where the run learns the available memory before it makes its confusion table; the
  /// platform's query unless set.
  void setAvailableMemoryQuery(MemoryQuery query) { availableMemory_ = std::move(query); }

  /// Spots in both groups are warned about ("The provided Groups are not disjoint!", then
  /// "Duplicate spots detected" for each group) and left out of both. Errors: "The groups have
  /// subset relation. Groups must be disjoint.", "No data for some of the intervals", "Not
  /// enough memory. Try again with a smaller peak list.", "Mean spectrum for region " + name +
  /// " cannot be calculated".
  bool run(Callback& callback) override;

  /// One area under the ROC curve per row of the table, the thresholds of a row in ascending
  /// order.
  static std::vector<double> computeAreas(const RocCounter::Table& table);

  /// The stored result after a successful run.
  const std::shared_ptr<ThresholdMzRange>& getResult() const { return result_; }

 private:
  // The counts of the two sweeps; empty after an error or a cancellation.
  std::unique_ptr<RocCounter> countRegionSpectra(Callback& callback);
  std::unique_ptr<RocCounter> countIndividualSpectra(SpotList classOne, SpotList classTwo, Callback& callback);
  // The counts over the given bounds, when the table fits the available memory.
  std::unique_ptr<RocCounter> makeCounter(std::vector<double> lowest, std::vector<double> highest,
                                          Callback& callback) const;

  std::shared_ptr<IStorage> storage_;
  Regions classOneRegions_;
  Regions classTwoRegions_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  MzRange::Range intervals_;
  std::int32_t spectrumMode_;
  std::int32_t useRandomSubset_ = 1;
  std::uint64_t randomSubsetSize_ = 100;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  Quantity intervalWidth_;
  MemoryQuery availableMemory_;
  std::vector<MassIndexRange> ranges_;
  std::shared_ptr<ThresholdMzRange> result_;
};

}  // namespace tavri::ms::tools
