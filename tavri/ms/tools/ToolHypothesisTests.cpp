/*
 * Builds one matrix of intensities per group, with one row per observation and one column per m/z
 * interval, and hands the list of matrices to the test, whose p-values are then stored. The rows
 * come either from stored region spectra reduced to the intervals or from the spots of a group
 * loaded as a graph, and both paths end in the same matrix shape. Column k, p-value k and centre k
 * all belong to interval k, so the interval order must not change along the way. The new mass axis
 * and the result are stored after the test has returned and cancellation has been ruled out.
 */
#include "tavri/ms/tools/ToolHypothesisTests.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <utility>

#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/math/tests/ITest.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"
#include "tavri/ms/tools/loadSpotGraph.h"

namespace tavri::ms::tools {

namespace {

using ToolHypothesisTestsMatrix = boost::numeric::ublas::matrix<double>;

// Copies as many values as both sides have: surplus values are dropped, and columns without a
// value keep what they held. That is why the callers clear each matrix first, as a ublas matrix
// built from its sizes alone starts with undefined elements.
void toolHypothesisTestsSetRow(ToolHypothesisTestsMatrix& matrix, std::size_t row,
                               const boost::numeric::ublas::vector<double>& values) {
  for (std::size_t column = 0; column < matrix.size2() && column < values.size(); ++column) {
    matrix(row, column) = values[column];
  }
}

}  // namespace

ToolHypothesisTests::ToolHypothesisTests(std::shared_ptr<IStorage> storage, std::shared_ptr<SpectraGroup> spectraGroup,
                                         std::shared_ptr<Normalization> normalization, Groups groups,
                                         MzRange::Range intervals, std::string name,
                                         std::shared_ptr<math::tests::ITest> test, std::int32_t dataSource,
                                         pipeline::IntervalProcessingMode intervalProcessingMode,
                                         pipeline::SmoothingStrength smoothingStrength)
    : ITool(std::move(name)),
      storage_(std::move(storage)),
      spectraGroup_(std::move(spectraGroup)),
      normalization_(std::move(normalization)),
      groups_(std::move(groups)),
      intervals_(std::move(intervals)),
      test_(std::move(test)),
      dataSource_(dataSource),
      intervalProcessingMode_(intervalProcessingMode),
      smoothingStrength_(smoothingStrength) {}

ToolHypothesisTests::~ToolHypothesisTests() = default;

bool ToolHypothesisTests::run(Callback& callback) {
  callback.status(0, 1, "Loading spectra for groups");
  // Fixed by the requested intervals and not by the loaded data, so the matrices of all groups
  // have the same width.
  const std::size_t columns = intervals_.size();
  std::vector<ToolHypothesisTestsMatrix> observations;

  if (!groups_.empty() && (dataSource_ == 1 || dataSource_ == 2)) {
    std::vector<double> massAxis;
    spectraGroup_->getGlobalMassAxis()->getPositions(massAxis);
    const auto ranges = findNonEmptyMassIndexRanges(massAxis, intervals_);
    // Columns are matched to intervals by position alone. With three intervals and only two
    // ranges, the values could no longer be assigned to their intervals, so the run is refused.
    if (ranges.size() < intervals_.size()) return fail(callback, "No data for some of the intervals");
    for (const auto& group : groups_) {
      ToolHypothesisTestsMatrix matrix(group.size(), columns);
      matrix.clear();
      for (std::size_t row = 0; row < group.size(); ++row) {
        const auto& region = group[row];
        const auto meanSpectrum = getOrCalculateMeanSpectrum(*region, normalization_, callback);
        if (!meanSpectrum) return false;
        const std::vector<double> stored =
            dataSource_ == 1 ? meanSpectrum->getIntensities() : meanSpectrum->getSkyline();
        // The stored intensities arrive as a std::vector, while the interval computation is given
        // a ublas vector.
        boost::numeric::ublas::vector<double> spectrum(stored.size());
        std::copy(stored.begin(), stored.end(), spectrum.begin());
        toolHypothesisTestsSetRow(
            matrix, row, pipeline::computeIntervalIntensities(spectrum, ranges, intervalProcessingMode_));
      }
      observations.push_back(std::move(matrix));
    }
  } else if (!groups_.empty()) {
    for (const auto& group : groups_) {
      // Each group is loaded on its own, and a spot's position in this list becomes its row in the
      // group's matrix.
      SpotList spots;
      for (const auto& region : group) spots.add(region->getSpots().toVector());
      ForwardCallback loadCallback(callback, 8, 1);
      const auto graph = loadSpotGraph(spectraGroup_, normalization_, spots, intervals_, intervalProcessingMode_,
                                       smoothingStrength_, loadCallback);
      // Must come before graph.values is read, since a stopped load need not have filled it.
      if (mustStop(callback)) return false;
      ToolHypothesisTestsMatrix matrix(spots.size(), columns);
      matrix.clear();
      for (std::size_t position = 0; position < spots.size(); ++position) {
        // Asks for a stop at every 16th spot to keep the overhead low: 40 spots report 0, 40 and
        // 80 percent.
        if (position % 16 == 0 &&
            callback.progress(100.0 * static_cast<double>(position) / static_cast<double>(spots.size()))) {
          return false;
        }
        toolHypothesisTestsSetRow(matrix, position, graph.values[position]);
      }
      observations.push_back(std::move(matrix));
    }
  }

  callback.status(1, 1, "Testing");
  // Without groups the test gets an empty list, and it decides whether to refuse that. An
  // exception thrown here passes through before the mass axis or the result exists.
  const auto pValues = test_->test(observations);

  if (callback.isCancelled()) return false;
  // The name is checked before anything is stored: a refused name leaves no stray mass axis.
  const ObjectName resultName(name_);
  std::vector<double> centres;
  // The interval from 500 to 501 is represented by 500.5.
  for (const auto& interval : intervals_) centres.push_back((interval.lower() + interval.upper()) / 2.0);
  const auto samplePositions = storage_->addSamplePositions(ObjectName("SamplePositions of " + name_), centres);
  result_ = storage_->addHypothesisTestMzRange(*samplePositions,
                                               std::vector<double>(pValues.begin(), pValues.end()), resultName, 0.0);
  // Mode and threshold are set on the object already stored, before it is registered as created
  // and the run is finished.
  result_->setThresholdMode(0);
  result_->setThreshold(0.05);
  addCreatedObject(result_);
  return finishRun(*spectraGroup_->getStorage(), callback);
}

}  // namespace tavri::ms::tools
