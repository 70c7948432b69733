#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::ms {
class AbstractRegion;
class CorrelationMzRange;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Correlates, over the spots of regions, the intensity of every target m/z interval (or every
/// mass-axis bin) with a reference: the summed intensity of reference intervals, or membership
/// in a list of class spots (1 for a class spot, 0 otherwise). Stores the Pearson coefficients
/// with their two-sided p-values as a CorrelationMzRange selecting a coefficient of at least 0.5
/// with a p-value below 0.05.
class ToolCorrelation : public ITool {
 public:
  using Regions = std::vector<std::shared_ptr<AbstractRegion>>;

  /// The reference form: the reference of a spot is the sum of its reference interval
  /// intensities (intervals outside the mass axis left out).
  ToolCorrelation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                  std::shared_ptr<Normalization> normalization, Regions regions, MzRange::Range referenceIntervals,
                  Quantity intervalWidth, pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
                  MzRange::Range targetIntervals);
  /// The spot form: the reference is 1 on the class spots, 0 elsewhere.
  ToolCorrelation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                  std::shared_ptr<Normalization> normalization, Regions regions, SpotList classSpots,
                  Quantity intervalWidth, pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
                  MzRange::Range targetIntervals);
  ~ToolCorrelation() override;

  /// Refuses regions without any spot ("The regions contain no spots"), class spots without a
  /// spectrum ("The SpectraGroup does not contain data for all spots of the Region") and target
  /// intervals outside the mass axis ("No data for some of the intervals"). False without a
  /// report when there is neither a class spot nor a reference interval. With fewer than three
  /// spots Student's t distribution refuses its degrees of freedom by exception.
  bool run(Callback& callback) override;

  /// The coefficients and p-values of the last run, one per target, in double precision (the
  /// stored range keeps single precision).
  const std::vector<double>& getCoefficients() const { return coefficients_; }
  const std::vector<double>& getPValues() const { return pValues_; }

 private:
  ToolCorrelation(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                  std::shared_ptr<Normalization> normalization, Regions regions, SpotList classSpots,
                  MzRange::Range referenceIntervals, Quantity intervalWidth,
                  pipeline::IntervalProcessingMode intervalProcessingMode, std::string name,
                  MzRange::Range targetIntervals);

  std::shared_ptr<IStorage> storage_;
  SpotList regionSpots_;
  std::uint64_t progressStep_ = 1;
  SpotList classSpots_;
  MzRange::Range referenceIntervals_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  MzRange::Range targetIntervals_;
  Regions regions_;
  Quantity intervalWidth_;
  std::vector<double> coefficients_;
  std::vector<double> pValues_;
};

}  // namespace tavri::ms::tools
