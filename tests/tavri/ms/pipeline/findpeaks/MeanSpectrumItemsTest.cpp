/*
 * Checks the building blocks of peak finding separately: the sigma estimate, the common mean
 * spectrum and the reader of one mean spectrum per region. The sigma tests work on a computed,
 * noise-free spectrum and cover selections with a sigma, without one and of a kind that has none.
 * The other tests use a project of four tiny spectra whose results can be worked out by hand, with
 * two regions that overlap in one spot. Items are driven through their ports, and the recorded
 * events are compared as well.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/PeakSelectionOMP.h"
#include "tavri/ms/algorithms/PeakSelectionSNR.h"
#include "tavri/ms/pipeline/findpeaks/CommonMeanSpectrum.h"
#include "tavri/ms/pipeline/findpeaks/EstimateSigma.h"
#include "tavri/ms/pipeline/findpeaks/MeanSpectraReader.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline::findpeaks {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::Spectrum;
using tavri::test::TempDir;
using Selection = std::shared_ptr<algorithms::IPeakSelection>;

// Turns a ublas vector into a standard one, which the test macros can compare and print as a
// whole.
std::vector<double> toStd(const Spectrum& values) { return std::vector<double>(values.begin(), values.end()); }

// Three Gaussian peaks of sigma 3 bins over 250 bins, no noise.
Spectrum gaussianPeaks() {
  Spectrum spectrum(250, 0.0);
  // The centres are 70 bins apart, more than 23 sigma, so the peaks practically do not overlap and
  // each keeps its width.
  const double centres[] = {50, 120, 190};
  const double heights[] = {100, 80, 60};
  for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
    for (int p = 0; p < 3; ++p) {
      const double offset = static_cast<double>(bin) - centres[p];
      // The divisor 18 is 2 * 3 * 3, twice the square of the sigma of 3 that the estimate has to
      // find again.
      spectrum[bin] += heights[p] * std::exp(-offset * offset / 18.0);
    }
  }
  return spectrum;
}

// The sigma, selection and meta information an EstimateSigma run pushed.
struct SigmaRun {
  // The whole run happens in the constructor, outputs connected first, so that a test only builds
  // the object and reads its members. The selection is passed on as a shared pointer, and changes
  // to it are visible to the test.
  SigmaRun(const Selection& selection, const MetaInformation& metaInformation) {
    connectPorts(item.sigmaOutput_, sigma);
    connectPorts(item.selectionOutput_, selectionOut);
    connectPorts(item.metaInformationOutput_, meta);
    setInputValue(gaussianPeaks(), item.intensitiesInput_);
    setInputValue(selection, item.selectionInput_);
    setInputValue(metaInformation, item.metaInformationInput_);
    item.run(log);
  }

  EstimateSigma item;
  InputPort<double> sigma;
  InputPort<Selection> selectionOut;
  InputPort<MetaInformation> meta;
  RecordingCallback log;
};

TEST(EstimateSigma, AnOmpSelectionWithoutSigmaGetsTheEstimateOnTheSharedObject) {
  // The sigma of 0 means that none is set, which is what makes the item estimate it.
  const auto omp = std::make_shared<algorithms::PeakSelectionOMP>(10, 0.0);
  const SigmaRun run(omp, MetaInformation());
  ASSERT_TRUE(run.sigma.hasValue());
  // The peaks were made with sigma 3; the estimate goes in steps of 0.25.
  EXPECT_NEAR(*run.sigma.get(), 3.0, 0.25);
  // Exact equality is right here, as the value pushed and the value set on the selection are one
  // and the same estimate.
  EXPECT_EQ(omp->getSigma(), *run.sigma.get());
  // The first get yields the port's shared pointer and the second the raw one, so this checks for
  // the same selection object, not for an equal one.
  EXPECT_EQ(run.selectionOut.get()->get(), omp.get());
  std::ostringstream expected;
  expected.imbue(std::locale::classic());
  expected.precision(6);
  expected << std::fixed << omp->getSigma();
  EXPECT_EQ(run.meta.get()->getValues(), (MetaInformation::Values{{"Tool/Parameters/Sigma", expected.str()}}));
  EXPECT_EQ(run.log.events_, (std::vector<std::string>{"status 0/0 Estimating Sigma", "finished"}));

  // A second run finds the width set and keeps it.
  omp->setSigma(1.75);
  const SigmaRun again(omp, MetaInformation());
  EXPECT_EQ(*again.sigma.get(), 1.75);
  EXPECT_EQ(again.meta.get()->getValue("Tool/Parameters/Sigma"), "1.750000");
}

// A German-style number format: "," as decimal point.
struct EstimateSigmaCommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

class EstimateSigmaCommaLocale : public testing::Test {
protected:
  // Replaces the global locale for the length of a test and keeps the former one, which
  // std::locale::global returns. The new locale is the classic one with only the decimal point
  // changed, and it owns the facet made with new, so nothing has to delete that.
  EstimateSigmaCommaLocale()
      : previous_(std::locale::global(std::locale(std::locale::classic(), new EstimateSigmaCommaDecimal))) {}
  // Restoring in the destructor also works after a failed assertion, so later tests in the same
  // process do not inherit the comma.
  ~EstimateSigmaCommaLocale() override { std::locale::global(previous_); }

  std::locale previous_;
};

TEST_F(EstimateSigmaCommaLocale, APresetSigmaIsKeptAndWrittenWithAPoint) {
  // A stream takes over the global locale when it is created. Without this check the test could
  // pass with a plain point in force and prove nothing about the comma.
  std::ostringstream probe;
  probe << 2.5;
  ASSERT_EQ(probe.str(), "2,5") << "the global locale is in force";
  const auto omp = std::make_shared<algorithms::PeakSelectionOMP>(10, 2.5);
  MetaInformation metaInformation;
  metaInformation.setValue("Tool/Name", "Find Peaks");
  // Entered below the current group, which is the current group again afterwards.
  metaInformation.enterGroup("Task");
  const SigmaRun run(omp, metaInformation);
  EXPECT_EQ(*run.sigma.get(), 2.5);
  EXPECT_EQ(omp->getSigma(), 2.5);
  // The name was set before the group was entered and has no prefix. Sigma is written relative to
  // the current group, so "Task/" precedes its key, and the path is the same after the run as
  // before.
  EXPECT_EQ(run.meta.get()->getValues(),
            (MetaInformation::Values{{"Task/Tool/Parameters/Sigma", "2.500000"}, {"Tool/Name", "Find Peaks"}}));
  EXPECT_EQ(run.meta.get()->getPath(), "Task/");
}

TEST(EstimateSigma, ASignalToNoiseSelectionPassesUnchanged) {
  // This kind of selection has no sigma to estimate. The item still pushes all three outputs: 0 as
  // sigma, the same selection, and the meta information without a new entry.
  const auto snr = std::make_shared<algorithms::PeakSelectionSNR>(3.0, 5, 21, 0.5);
  MetaInformation metaInformation;
  metaInformation.setValue("Tool/Name", "Find Peaks");
  const SigmaRun run(snr, metaInformation);
  EXPECT_EQ(*run.sigma.get(), 0.0);
  EXPECT_EQ(run.selectionOut.get()->get(), snr.get());
  EXPECT_EQ(run.meta.get()->getValues(), metaInformation.getValues());
}

// Four spectra over three bins; the regions hold spots {0, 1} and {1, 2, 3}.
class MeanSpectrumItems : public testing::Test {
protected:
  // Spot 1 belongs to both regions on purpose, so that the tests can tell spots counted once from
  // spots counted once per region.
  MeanSpectrumItems()
      : storage_(tavri::test::buildProject(dir_.file("mean.tvl"), {100, 101, 102},
                                           {{1, 2, 3}, {3, 2, 1}, {5, 0, 0}, {3, 4, 0}})) {
    regions_.push_back(storage_->addRegion(*storage_->getRootRegion(), ObjectName("A"), {0, 1}, PolygonSet()));
    regions_.push_back(storage_->addRegion(*storage_->getRootRegion(), ObjectName("B"), {1, 2, 3}, PolygonSet()));
  }

  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
};

TEST_F(MeanSpectrumItems, CommonMeanSpectrumCountsEverySpotOnce) {
  CommonMeanSpectrum item;
  InputPort<Spectrum> mean;
  InputPort<Spectrum> skyline;
  InputPort<Spectrum> variance;
  connectPorts(item.meanOutput_, mean);
  connectPorts(item.skylineOutput_, skyline);
  connectPorts(item.varianceOutput_, variance);
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  setInputValue(std::shared_ptr<Normalization>(), item.normalizationInput_);
  setInputValue(regions_, item.regionsInput_);
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(mean.hasValue() && skyline.hasValue() && variance.hasValue());
  // Spots 0 to 3 once each: bin 0 holds 1, 3, 5, 3 (mean 3, sample variance 8 / 3).
  EXPECT_EQ(toStd(*mean.get()), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(toStd(*skyline.get()), (std::vector<double>{5, 4, 3}));
  // This is the check that notices a spot counted twice. Spot 1 equals the mean {3, 2, 1}, so
  // counting it again would change neither mean nor skyline, but the variance of bin 0 would fall
  // from 8 / 3 to 8 / 4 = 2.
  EXPECT_NEAR((*variance.get())[0], 8.0 / 3.0, 1e-12);
  ASSERT_FALSE(log.events_.empty());
  // Only the first and the last event are fixed; the progress reported between them is left open.
  EXPECT_EQ(log.events_.front(), "status 0/1 Calculating common mean spectrum");
  EXPECT_EQ(log.events_.back(), "finished");
}

TEST_F(MeanSpectrumItems, MeanSpectraReaderWaitsForTheProcessingModeOfItsIntervals) {
  MeanSpectraReader item;
  setInputValue(regions_, item.regionsInput_);
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  setInputValue(std::shared_ptr<Normalization>(), item.normalizationInput_);
  setInputValue(MeanSpectraIterator::Mode::SKYLINE, item.modeInput_);
  setInputValue(MzRange::Range{MzRange::Interval(100.5, 102)}, item.intervalsInput_);
  RecordingCallback log;
  // Intervals without a mode for processing them are not enough to run. Leaving out both inputs is
  // allowed, as the unreduced case further down does.
  EXPECT_FALSE(item.canExecute(log));
  setInputValue(IntervalProcessingMode::MAXIMUM, item.intervalProcessingModeInput_);
  EXPECT_TRUE(item.canExecute(log));
}

struct MeanSpectraReaderCase {
  // Also becomes the suffix of the test name, so it may hold only letters, digits and underscores.
  const char* name;
  MeanSpectraIterator::Mode mode;
  bool reduce;  // to the interval 100.5 .. 102 (bins 1 and 2), taking the maximum
  // One entry per region, with a value per bin, or a single value for the interval when reducing.
  // For the means, region A has (1 + 3) / 2 = 2 in bin 0 and region B has (3 + 5 + 3) / 3 = 11 /
  // 3.
  std::vector<std::vector<double>> expected;
};

class MeanSpectraReaderSpectra : public MeanSpectrumItems,
                                 public testing::WithParamInterface<MeanSpectraReaderCase> {};

TEST_P(MeanSpectraReaderSpectra, OnePerRegionWithTheWholeMassAxis) {
  const MeanSpectraReaderCase& c = GetParam();
  MeanSpectraReader item;
  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectra;
  InputPort<std::shared_ptr<SamplePositions>> massAxis;
  InputPort<Spectrum> massValues;
  connectPorts(item.spectraOutput_, spectra);
  connectPorts(item.massAxisOutput_, massAxis);
  connectPorts(item.massValuesOutput_, massValues);
  setInputValue(regions_, item.regionsInput_);
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  setInputValue(std::shared_ptr<Normalization>(), item.normalizationInput_);
  setInputValue(c.mode, item.modeInput_);
  if (c.reduce) {
    // The interval leaves out bin 0 at 100. Region B has the skyline {5, 4, 1}, so the result is 4
    // and not 5; region A has {3, 2, 3} and gives 3.
    setInputValue(MzRange::Range{MzRange::Interval(100.5, 102)}, item.intervalsInput_);
    setInputValue(IntervalProcessingMode::MAXIMUM, item.intervalProcessingModeInput_);
  }
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(spectra.hasValue() && massAxis.hasValue() && massValues.hasValue());
  std::vector<std::vector<double>> read;
  AbstractSpectraIterator& iterator = **spectra.get();
  // The iterator starts on the first spectrum and next moves on before it answers, so reading has
  // to come first. A while loop on next would skip region A.
  do {
    read.push_back(toStd(iterator.currentSpectrum()));
  } while (iterator.next());
  ASSERT_EQ(read.size(), c.expected.size());
  for (std::size_t k = 0; k < read.size(); ++k) {
    // Stored mean spectra are single precision.
    EXPECT_THAT(read[k], testing::Pointwise(testing::DoubleNear(1e-6), c.expected[k])) << k;
  }
  // The mass values stay complete in both cases, even where each spectrum has been reduced to one
  // value.
  EXPECT_EQ(toStd(*massValues.get()), (std::vector<double>{100, 101, 102}));
  EXPECT_EQ(log.events_, (std::vector<std::string>{"status 0/0 Reading mean spectra", "finished"}));
}

// Region A holds spots 0 and 1, region B spots 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    MeanSpectraReader, MeanSpectraReaderSpectra,
    testing::Values(MeanSpectraReaderCase{"mean", MeanSpectraIterator::Mode::MEAN, false,
                                          {{2, 2, 2}, {11.0 / 3.0, 2, 1.0 / 3.0}}},
                    MeanSpectraReaderCase{"skylineReduced", MeanSpectraIterator::Mode::SKYLINE, true,
                                          {{3}, {4}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::pipeline::findpeaks
