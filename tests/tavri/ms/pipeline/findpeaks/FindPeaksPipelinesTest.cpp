/*
 * Runs the two whole peak-finding pipelines, one picking in a common spectrum and one in
 * individual spectra, on a generated project whose peaks are known to lie at bins 500 and 1500.
 * The fixture provides the storage, its two halves as regions and a meta information entry that
 * has to arrive on the stored result. Each test fills the input ports, runs the pipeline, and
 * checks the objects on the output ports or in the storage, as well as the sigma that the
 * selection ends up with.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/findpeaks/FindPeaksIndividual.h"
#include "tavri/ms/pipeline/findpeaks/FindPeaksMean.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"

namespace tavri::ms::pipeline::findpeaks {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::Spectrum;
using tavri::test::TempDir;
using Objects = std::vector<std::shared_ptr<StorageObject>>;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;
using Selection = std::shared_ptr<algorithms::IPeakSelection>;

std::string sigmaText(double sigma) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << sigma;
  return text.str();
}

// The two-peak project with its left half (peak at bin 500) and right half (bin 1500) as regions.
class FindPeaksPipelines : public testing::Test {
protected:
  FindPeaksPipelines()
      : storage_(tavri::test::twoPeakProject(dir_.file("peaks.tvl"))), halves_(tavri::test::twoPeakHalves(*storage_)) {
    metaInformation_.setValue("Tool/Name", "Find Peaks");
  }

  // Fills the inputs of the mean pipeline except the spectrum mode. Each test sets that one
  // itself, since the pipeline cannot execute without it.
  void feed(FindPeaksMean& pipeline, const Selection& selection) {
    setInputValue(storage_->getSpectraGroups(), pipeline.spectraGroupInput_);
    // A null pointer is a value like others for the port: the readiness check in the first test
    // names only the missing spectrum mode, not this input.
    setInputValue(std::shared_ptr<Normalization>(), pipeline.normalizationInput_);
    setInputValue(halves_, pipeline.regionsInput_);
    setInputValue(selection, pipeline.selectionInput_);
    setInputValue(metaInformation_, pipeline.metaInformationInput_);
    setInputValue(std::string("Mean peaks"), pipeline.saveNameInput_);
    setInputValue(storage_, pipeline.storageInput_);
  }

  // The order matters: the storage needs the directory, and the halves are added to the storage.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  Regions halves_;
  MetaInformation metaInformation_;
};

TEST_F(FindPeaksPipelines, MeanPicksInTheMeanSpectrumWithTheEstimatedSigma) {
  FindPeaksMean pipeline;
  InputPort<Objects> created;
  InputPort<std::shared_ptr<PeakList>> peakList;
  connectPorts(pipeline.createdObjectsOutput_, created);
  connectPorts(pipeline.peakListOutput_, peakList);
  // Up to ten peaks and a sigma of 0, which stands for "not set" and makes the pipeline estimate
  // one. The test keeps its own pointer to the selection in order to read the estimate from it
  // afterwards.
  const auto omp = std::make_shared<algorithms::PeakSelectionOMP>(10, 0.0);
  feed(pipeline, omp);
  // The missing input is reported as an error, so the check gets its own callback. The log of the
  // real run must stay free of errors.
  RecordingCallback readiness;
  EXPECT_FALSE(pipeline.canExecute(readiness));
  EXPECT_THAT(readiness.errors_, testing::ElementsAre("Mandatory port \"SpectrumMode\" is empty"));
  setInputValue(MeanSpectraIterator::Mode::MEAN, pipeline.spectrumModeInput_);
  RecordingCallback log;
  pipeline.run(log);
  ASSERT_TRUE(pipeline.hasExecuted());
  EXPECT_TRUE(log.errors_.empty());

  ASSERT_TRUE(peakList.hasValue());
  const std::shared_ptr<PeakList> stored = *peakList.get();
  // Pointers are compared: the created object is the very peak list from the other port, and it is
  // the only one.
  EXPECT_EQ(*created.get(), Objects{stored});
  EXPECT_EQ(storage_->getMzRanges().size(), 1u);
  EXPECT_EQ(stored->getName().toString(), "Mean peaks");
  const std::vector<std::uint64_t> peaks = stored->getIndices();
  for (const std::uint64_t expected : {500, 1500}) {
    // Noise can move a maximum slightly, so one bin to either side is accepted, for example 499 to
    // 501. Writing the bounds as sums avoids subtracting from unsigned numbers.
    EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(), [&](std::uint64_t bin) {
      return bin + 1 >= expected && bin <= expected + 1;
    })) << expected;
  }
  // The estimate lands on the shared selection and, with six decimals, in the meta information.
  // (The noise maxima of the mean spectrum take part in the median, so it stays below 3.)
  EXPECT_GT(omp->getSigma(), 0.0);
  EXPECT_LE(omp->getSigma(), 3.0);
  EXPECT_EQ(stored->getMetaValue("Tool/Parameters/Sigma"), sigmaText(omp->getSigma()));
  EXPECT_EQ(stored->getMetaValue("Tool/Name"), "Find Peaks");
  EXPECT_THAT(log.events_, testing::Contains(testing::EndsWith("Running step 1 of 5")));
  EXPECT_THAT(log.events_, testing::Contains(testing::EndsWith("Running step 5 of 5")));
}

// The spectrum the selection was handed: the mean has half the height of the skyline at the peaks.
class FindPeaksMeanModes : public FindPeaksPipelines,
                           public testing::WithParamInterface<std::pair<int, double>> {};

TEST_P(FindPeaksMeanModes, PicksInTheMeanForModeZeroAndInTheSkylineOtherwise) {
  Spectrum picked;
  // The hook copies the spectrum that the pipeline hands to the selection, which no output port
  // connected here would show.
  const auto selection =
      std::make_shared<tavri::test::NonZeroSelection>([&](const Spectrum& spectrum) { picked = spectrum; });
  FindPeaksMean pipeline;
  feed(pipeline, selection);
  setInputValue(static_cast<MeanSpectraIterator::Mode>(GetParam().first), pipeline.spectrumModeInput_);
  RecordingCallback log;
  pipeline.run(log);
  ASSERT_EQ(picked.size(), 2000u);
  // Half of the spots have a peak of height 100 at this bin and the others have next to nothing,
  // so the mean is about 50 and the maximum about 100. The noise lies below 0.5, within the
  // tolerance of 1.
  EXPECT_NEAR(picked[500], GetParam().second, 1.0);
  EXPECT_NEAR(picked[1500], GetParam().second, 1.0);
  // This selection has no sigma, so the pipeline must not write one to the stored range.
  EXPECT_FALSE(storage_->getMzRanges().front()->hasMetaValue("Tool/Parameters/Sigma"));
}

// Pairs of mode and expected height. Mode 7 must give the same height as 1, since anything but 0
// picks in the skyline.
INSTANTIATE_TEST_SUITE_P(Modes, FindPeaksMeanModes,
                         testing::Values(std::make_pair(0, 50.0), std::make_pair(1, 100.0), std::make_pair(7, 100.0)));

TEST_F(FindPeaksPipelines, IndividualCountsTheExaminedSpotsOfEachHalf) {
  FindPeaksIndividual pipeline;
  InputPort<Objects> created;
  InputPort<std::shared_ptr<MzRange>> range;
  InputPort<Spectrum> histogram;
  connectPorts(pipeline.createdObjectsOutput_, created);
  connectPorts(pipeline.rangeOutput_, range);
  connectPorts(pipeline.histogramOutput_, histogram);
  setInputValue(storage_->getSpectraGroups(), pipeline.spectraGroupInput_);
  setInputValue(std::shared_ptr<Normalization>(), pipeline.normalizationInput_);
  setInputValue(halves_, pipeline.regionsInput_);
  // One peak of the known width per spectrum: the Gaussian of its half, never noise.
  const auto omp = std::make_shared<algorithms::PeakSelectionOMP>(1, 3.0);
  setInputValue(Selection(omp), pipeline.selectionInput_);
  // Only every sixteenth spot is examined: 0, 16, 32 and so on up to 384, which is 25 of the 400.
  setInputValue(std::uint64_t{16}, pipeline.strideInput_);
  setInputValue(metaInformation_, pipeline.metaInformationInput_);
  setInputValue(std::string("Peaks"), pipeline.saveNameInput_);
  setInputValue(storage_, pipeline.storageInput_);
  tavri::test::RecordingCallback log;
  pipeline.run(log);
  ASSERT_TRUE(pipeline.hasExecuted());

  // The spot list holds every spot, so position and spot index agree.
  double left = 0;
  double right = 0;
  // A row has 20 spots, the first ten of them on the left. The multiples of 16 fall on columns 0,
  // 16, 12, 8 and 4 in turn, three on the left and two on the right, so the 25 spots split into 15
  // and 10.
  for (std::uint64_t spot = 0; spot < 400; spot += 16) (spot % 20 < 10 ? left : right) += 1;
  ASSERT_TRUE(histogram.hasValue());
  const Spectrum& counts = *histogram.get();
  ASSERT_EQ(counts.size(), 2000u);
  EXPECT_EQ(counts[500], left);
  EXPECT_EQ(counts[1500], right);
  // The sum is 25, one peak per examined spot. With both peak bins already checked, no count can
  // be left over for another bin.
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), left + right) << "nothing but the two peaks";

  ASSERT_TRUE(range.hasValue());
  // The port has the base type, so the cast also checks that the pipeline made a range with
  // values.
  const auto stored = std::dynamic_pointer_cast<ThresholdMzRange>(*range.get());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*created.get(), Objects{stored});
  EXPECT_EQ(storage_->getMzRanges().size(), 1u);
  // The stored values are the whole histogram with its zeros, whereas the indices name only the
  // bins that were picked.
  EXPECT_EQ(stored->getValues(), std::vector<double>(counts.begin(), counts.end()));
  EXPECT_EQ(stored->getIndices(), (std::vector<std::uint64_t>{500, 1500}));
  EXPECT_EQ(omp->getSigma(), 3.0) << "a preset sigma is kept";
  EXPECT_EQ(stored->getMetaValue("Tool/Parameters/Sigma"), "3.000000");
  EXPECT_THAT(log.steps_, testing::Contains(testing::EndsWith("Running step 6 of 6")));
}

}  // namespace
}  // namespace tavri::ms::pipeline::findpeaks
