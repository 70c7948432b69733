#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/pipeline/SmoothingStrength.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::math::tests {
class ITest;
}  // namespace tavri::math::tests

namespace tavri::ms {
class AbstractRegion;
class HypothesisTestMzRange;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Tests for every m/z interval whether its intensities differ between groups of regions and
/// stores the uncorrected p-values as a HypothesisTestMzRange over a new mass axis of the
/// interval centres ("SamplePositions of " + name), selecting p-values below 0.05.
class ToolHypothesisTests : public ITool {
public:
  using Groups = std::vector<std::vector<std::shared_ptr<AbstractRegion>>>;

  /// Data source 1 takes one observation per region from its stored mean spectrum, 2 from its
  /// skyline (both computed and stored when missing), any other value one per spot of the
  /// group's regions, smoothed as asked.
  ToolHypothesisTests(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                      std::shared_ptr<Normalization> normalization, Groups groups, MzRange::Range intervals,
                      std::string name, std::shared_ptr<math::tests::ITest> test, std::int32_t dataSource,
                      pipeline::IntervalProcessingMode intervalProcessingMode,
                      pipeline::SmoothingStrength smoothingStrength);
  ~ToolHypothesisTests() override;

  /// The test's own refusals (group counts and sizes) leave as its exceptions, storing nothing.
  bool run(Callback& callback) override;

  /// The stored result after a successful run.
  const std::shared_ptr<HypothesisTestMzRange>& getResult() const { return result_; }

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  Groups groups_;
  MzRange::Range intervals_;
  std::shared_ptr<math::tests::ITest> test_;
  std::int32_t dataSource_;
  pipeline::IntervalProcessingMode intervalProcessingMode_;
  pipeline::SmoothingStrength smoothingStrength_;
  std::shared_ptr<HypothesisTestMzRange> result_;
};

}  // namespace tavri::ms::tools
