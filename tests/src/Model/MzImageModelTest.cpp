#include "src/Model/MzImageModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <numeric>
#include <vector>
#include <string>
#include <limits>
#include <thread>

#include "Common/notificationmanager/NotificationManager.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using Interval = MzImageModel::Interval;
using Range = MzImageModel::Range;
using Mode = tavri::ms::pipeline::IntervalProcessingMode;

std::pair<double, double> mzImageTestBounds(const Interval& interval) { return {interval.lower(), interval.upper()}; }

std::vector<double> mzImageTestValues(const MzImageModel& image) {
  return std::vector<double>(image.getIntensities().begin(), image.getIntensities().end());
}

// Each value to the bit: the sign of a zero counts, and a NaN is expected as any NaN.
void mzImageTestExpectValues(const MzImageModel& image, const std::vector<double>& expected) {
  const std::vector<double> values = mzImageTestValues(image);
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(values[i]));
    } else {
      EXPECT_EQ(values[i], expected[i]);
      EXPECT_EQ(std::signbit(values[i]), std::signbit(expected[i]));
    }
  }
}

class MzImageModelTest : public testing::Test {
protected:
  // Opens a project and shows its spectra group; returns the current (first) image.
  MzImageModel& open(const std::vector<double>& massAxis, const std::vector<std::vector<float>>& spectra) {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), massAxis, spectra));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    return *model_.getSpectraGroupModel().getMzImageModels().at(0);
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
};

TEST_F(MzImageModelTest, MeanIsTakenOverAllBinsOfAllIntervals) {
  MzImageModel& image = open({100, 101, 102, 103, 104}, {{1, 2, 3, 7, 10}, {4, 4, 4, 9, -4}});
  model_.setIntervalProcessingMode(Mode::MEAN);
  image.setMzRange({Interval(100, 102), Interval(104, 104)});
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(4.0, 2.0));

  model_.setIntervalProcessingMode(Mode::MAXIMUM);
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(10.0, 4.0));
  EXPECT_EQ(mzImageTestBounds(image.getIntensityInterval()), mzImageTestBounds(Interval(4, 10)));
  EXPECT_EQ(mzImageTestBounds(image.getIntensityScaleInterval()), mzImageTestBounds(Interval(4, 10)));
  EXPECT_EQ(mzImageTestBounds(image.getIntensityCropInterval()), mzImageTestBounds(Interval(4, 10)));
}

// The interval spans the values that are numbers: a spot whose mean is NaN is left out, an
// infinite one counts.
TEST_F(MzImageModelTest, TheIntensityIntervalPassesOverNaNs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<std::vector<float>> spectra;
    Interval expected;
  };
  const Case cases[] = {
      {{{static_cast<float>(nan)}, {4}, {-6}}, Interval(-6, 4)},
      {{{4}, {static_cast<float>(nan)}, {static_cast<float>(nan)}}, Interval(4, 4)},
      {{{static_cast<float>(-inf)}, {static_cast<float>(nan)}, {2}}, Interval(-inf, 2)},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    tavri::test::TempDir folder;
    TavriLabModel model{"Model", nullptr};
    model.setStorage(tavri::test::buildProject(folder.file("p" + std::to_string(index++) + ".tvl"), {100}, c.spectra));
    model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
    model.setIntervalProcessingMode(Mode::MEAN);
    MzImageModel& image = *model.getSpectraGroupModel().getMzImageModels().at(0);
    image.setMzRange({Interval(99, 101)});
    EXPECT_EQ(mzImageTestBounds(image.getIntensityInterval()), mzImageTestBounds(c.expected));
  }
}

TEST_F(MzImageModelTest, MaximumOfNegativeValuesIsZero) {
  MzImageModel& image = open({100, 101}, {{-1, -2}, {-3, -4}});
  image.setMzRange({Interval(99, 102)});
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(0.0, 0.0));
  EXPECT_FALSE(image.hasData());
}

// What a single bin gives each spot, to the bit: the mean and the maximum both start from +0,
// so -0 comes out as +0 (0 + -0 and max(0, -0)), a NaN stays a NaN in the mean and loses to
// 0 in the maximum, and a negative value is kept by the mean only.
struct SingleBinCase {
  const char* name;
  Mode mode;
  std::vector<float> bin;
  std::vector<double> expected;
};

class MzImageSingleBin : public MzImageModelTest, public testing::WithParamInterface<SingleBinCase> {};

TEST_P(MzImageSingleBin, GivesEachSpotItsValueFromZero) {
  std::vector<std::vector<float>> spectra;
  for (const float value : GetParam().bin) spectra.push_back({value});
  MzImageModel& image = open({100}, spectra);
  model_.setIntervalProcessingMode(GetParam().mode);
  image.setMzRange({Interval(99, 101)});
  mzImageTestExpectValues(image, GetParam().expected);
}

const float singleBinNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    MzImageModel, MzImageSingleBin,
    testing::Values(SingleBinCase{"maximum", Mode::MAXIMUM, {-0.0F, singleBinNaN, -2.5F, 3.5F}, {0.0, 0.0, 0.0, 3.5}},
                    SingleBinCase{"mean", Mode::MEAN, {-0.0F, singleBinNaN, -2.5F, 3.5F},
                                  {0.0, std::numeric_limits<double>::quiet_NaN(), -2.5, 3.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The value range is the intensities' own: a NaN among them leaves it unknown, while the
// intensity interval passes over the NaN.
TEST_F(MzImageModelTest, TheValueRangeIsKnownOnlyWhenEveryIntensityIsANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  MzImageModel& image = open({100, 101}, {{3, 9}, {-1, 9}, {2, nan}});
  model_.setIntervalProcessingMode(Mode::MEAN);
  image.setMzRange({Interval(100, 100)});
  ASSERT_TRUE(image.getValueRange().has_value());
  EXPECT_EQ(mzImageTestBounds(*image.getValueRange()), mzImageTestBounds(Interval(-1, 3)));
  image.setMzRange({Interval(101, 101)});
  EXPECT_FALSE(image.getValueRange().has_value());
  EXPECT_EQ(mzImageTestBounds(image.getIntensityInterval()), mzImageTestBounds(Interval(9, 9)));
  image.setMzRange({Interval(100, 101)});
  // Mean of both bins: 6, 4 and NaN.
  EXPECT_FALSE(image.getValueRange().has_value());
  image.setMzRange({Interval(300, 301)});
  EXPECT_FALSE(image.getValueRange().has_value());
}

// Over two bins the first one's values start from +0 as well: max(max(0, NaN), 1) is 1 where
// max(NaN, 1) would stay NaN, and (0 + -0 + -0) / 2 is +0 where (-0 + -0) / 2 is -0.
struct TwoBinCase {
  const char* name;
  Mode mode;
  std::vector<float> spectrum;
  double expected;
};

class MzImageTwoBins : public MzImageModelTest, public testing::WithParamInterface<TwoBinCase> {};

TEST_P(MzImageTwoBins, StartFromZeroBeforeTheSecondBin) {
  MzImageModel& image = open({100, 101}, {GetParam().spectrum});
  model_.setIntervalProcessingMode(GetParam().mode);
  image.setMzRange({Interval(99, 102)});
  const std::vector<double> values = mzImageTestValues(image);
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values[0], GetParam().expected);
  EXPECT_EQ(std::signbit(values[0]), std::signbit(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    MzImageModel, MzImageTwoBins,
    testing::Values(TwoBinCase{"maximumAfterNaN", Mode::MAXIMUM, {singleBinNaN, 1.0F}, 1.0},
                    TwoBinCase{"maximumOfNegatives", Mode::MAXIMUM, {-3.0F, -1.0F}, 0.0},
                    TwoBinCase{"meanOfNegativeZeros", Mode::MEAN, {-0.0F, -0.0F}, 0.0},
                    TwoBinCase{"meanOfNegatives", Mode::MEAN, {-3.0F, -1.0F}, -2.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows of seven spots, four added at once and three after them, each value to the bit: a NaN
// loses to the maximum so far (max(1, NaN) is 1) and stays in the mean, -0 comes out as +0,
// and the mean sums the stored floats as doubles before dividing.
struct RowsCase {
  const char* name;
  Mode mode;
  std::vector<std::vector<float>> spectra;  // one per spot, three bins
  std::vector<double> expected;
};

class MzImageRows : public MzImageModelTest, public testing::WithParamInterface<RowsCase> {};

TEST_P(MzImageRows, GiveEverySpotItsOwnValue) {
  MzImageModel& image = open({100, 101, 102}, GetParam().spectra);
  model_.setIntervalProcessingMode(GetParam().mode);
  image.setMzRange({Interval(99, 103)});
  mzImageTestExpectValues(image, GetParam().expected);
}

const float rowsNaN = std::numeric_limits<float>::quiet_NaN();
const double rowsNaNValue = std::numeric_limits<double>::quiet_NaN();
// (2^24 + 1 + 1) / 3 summed as doubles, as the float the division keeps; a float sum drops both
// ones (2^24 / 3 is 5592405.5 there).
constexpr double rowsMeanOfOnesAfter2To24 = 5592406;

INSTANTIATE_TEST_SUITE_P(
    MzImageModel, MzImageRows,
    testing::Values(
        RowsCase{"maximum",
                 Mode::MAXIMUM,
                 {{rowsNaN, 1, rowsNaN},
                  {-3, -1, -2},
                  {2, rowsNaN, 1},
                  {1, 5, 3},
                  {rowsNaN, 1, rowsNaN},
                  {-0.0F, -0.0F, -0.0F},
                  {6, 2, 9}},
                 {1, 0, 2, 5, 1, 0, 9}},
        RowsCase{"mean",
                 Mode::MEAN,
                 {{16777216, 1, 1},
                  {-0.0F, -0.0F, -0.0F},
                  {rowsNaN, 1, 1},
                  {-3, -1, -2},
                  {16777216, 1, 1},
                  {1, rowsNaN, 1},
                  {6, 2, 10}},
                 {rowsMeanOfOnesAfter2To24, 0, rowsNaNValue, -2, rowsMeanOfOnesAfter2To24, rowsNaNValue, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// One bin over seven spots: the first row's four at once and the three after them.
INSTANTIATE_TEST_SUITE_P(
    SevenSpots, MzImageSingleBin,
    testing::Values(SingleBinCase{"maximum",
                                  Mode::MAXIMUM,
                                  {singleBinNaN, -0.0F, 3.5F, -2.5F, -0.0F, singleBinNaN, 7},
                                  {0.0, 0.0, 3.5, 0.0, 0.0, 0.0, 7}},
                    SingleBinCase{"mean",
                                  Mode::MEAN,
                                  {singleBinNaN, -0.0F, 3.5F, -2.5F, -0.0F, singleBinNaN, 7},
                                  {std::numeric_limits<double>::quiet_NaN(), 0.0, 3.5, -2.5, 0.0,
                                   std::numeric_limits<double>::quiet_NaN(), 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Images one after another, each read on the thread the last one used: every image shows its
// own bin's values, none of the one before.
TEST_F(MzImageModelTest, ImagesOneAfterAnotherShowTheirOwnBins) {
  MzImageModel& image = open({100, 101, 102}, {{1, 2, 3}, {4, 5, 6}});
  model_.setIntervalProcessingMode(Mode::MAXIMUM);
  const std::vector<std::pair<double, std::vector<double>>> reads = {
      {100, {1, 4}}, {102, {3, 6}}, {101, {2, 5}}, {100, {1, 4}}};
  for (const auto& [bin, expected] : reads) {
    image.setMzRange({Interval(bin - 0.25, bin + 0.25)});
    EXPECT_THAT(mzImageTestValues(image), testing::ElementsAreArray(expected)) << "bin " << bin;
  }
}

TEST_F(MzImageModelTest, EveryBinOfAWideIntervalCountsOnceAcrossBlocks) {
  std::vector<double> axis(200);
  std::iota(axis.begin(), axis.end(), 1000.0);
  std::vector<float> spectrum(200);
  std::iota(spectrum.begin(), spectrum.end(), 0.0F);
  MzImageModel& image = open(axis, {spectrum});
  model_.setIntervalProcessingMode(Mode::MEAN);
  image.setMzRange({Interval(1000, 1199)});
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(99.5));
  model_.setIntervalProcessingMode(Mode::MAXIMUM);
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(199.0));
}

TEST_F(MzImageModelTest, IntervalOffTheAxisWarnsAndTheOthersLoad) {
  MzImageModel& image = open({100, 101}, {{1, 5}, {2, 6}});
  tavri::test::LogCapture log;
  image.setMzRange({Interval(101, 101), Interval(500, 501)});
  QCoreApplication::processEvents();
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(5.0, 6.0));
  EXPECT_THAT(log.messages("NotificationManager"),
              testing::Contains("At least one selected interval has no data"));
}

// Another thread holds the project (a task writing its result) when a small image is asked for:
// the read waits for it on the read thread, not on the window's, whose events go on (the
// progress dialog's, after the delay) and here let the holder go. Read on the window's thread,
// it would wait for the holder, and the holder for the window's events, for ever.
TEST_F(MzImageModelTest, ASmallReadWaitsForAnotherThreadsHoldOffTheWindowsThread) {
  MzImageModel& image = open({100, 101}, {{1, 5}, {2, 6}});
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    const std::lock_guard<std::recursive_mutex> lock(model_.getStorage()->getMutex());
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  QTimer::singleShot(0, [&] { release.set_value(); });
  image.setMzRange({Interval(101, 101)});
  holder.join();
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(5.0, 6.0));
  EXPECT_TRUE(image.hasData());
}

TEST_F(MzImageModelTest, NoSampleInAnyIntervalLeavesNoData) {
  MzImageModel& image = open({100, 101}, {{1, 5}});
  model_.setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  QSignalSpy intensities(&image, &MzImageModel::instensitiesChanged);
  image.setMzRange({Interval(100.3, 100.6)});
  EXPECT_TRUE(image.getIntensities().empty());
  EXPECT_FALSE(image.hasData());
  EXPECT_EQ(intensities.count(), 1);
}

// The next read writes into the image before it: where it makes no image, none of the one
// before is left.
TEST_F(MzImageModelTest, NoSampleAfterAnImageLeavesNoneOfItsValues) {
  MzImageModel& image = open({100, 101}, {{1, 5}, {2, 6}});
  model_.setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  image.setMzRange({Interval(101, 101)});
  ASSERT_THAT(mzImageTestValues(image), testing::ElementsAre(5.0, 6.0));
  image.setMzRange({Interval(100.3, 100.6)});
  EXPECT_TRUE(image.getIntensities().empty());
  EXPECT_FALSE(image.hasData());
  image.setMzRange({Interval(100, 100)});
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(1.0, 2.0));
}

TEST_F(MzImageModelTest, GroupClearedWhileLoadingLeavesTheImageEmpty) {
  MzImageModel& image = open({100, 101}, {{1, 5}, {2, 6}});
  // Runs in the events the progress dialog processes around the load, as a storage refresh would.
  QMetaObject::invokeMethod(
      &model_, [this] { model_.getSpectraGroupModel().setSpectraGroup(nullptr); }, Qt::QueuedConnection);
  image.setMzRange({Interval(100, 101)});
  EXPECT_TRUE(model_.getSpectraGroupModel().isNull());
  EXPECT_TRUE(image.getIntensities().empty());
  EXPECT_FALSE(image.hasData());
}

TEST_F(MzImageModelTest, SameRangeAgainAndClearOfAnEmptyImageEmitNothing) {
  MzImageModel& image = open({100, 101}, {{1, 5}});
  image.setMzRange({Interval(100, 101)});
  QSignalSpy range(&image, &MzImageModel::mzRangeChanged);
  QSignalSpy intensities(&image, &MzImageModel::instensitiesChanged);
  image.setMzRange({Interval(100, 101)});
  EXPECT_EQ(range.count(), 0);
  EXPECT_EQ(intensities.count(), 0);
  image.clear();
  EXPECT_EQ(range.count(), 1);
  EXPECT_TRUE(image.getIntensities().empty());
  image.clear();
  EXPECT_EQ(range.count(), 1);
}

TEST_F(MzImageModelTest, HotSpotRemovalUsesTheQuantiles) {
  std::vector<std::vector<float>> spectra;
  for (int k = 1; k <= 100; ++k) spectra.push_back({static_cast<float>(k)});
  MzImageModel& image = open({500}, spectra);
  image.resetIntensityScaleInterval(true);
  EXPECT_EQ(mzImageTestBounds(image.getIntensityScaleInterval()), mzImageTestBounds(Interval(0, 255)));  // no data yet

  image.setMzRange({Interval(499, 501)});
  image.resetIntensityScaleInterval(true);
  EXPECT_EQ(mzImageTestBounds(image.getIntensityScaleInterval()), mzImageTestBounds(Interval(5, 95)));
  image.resetIntensityScaleInterval(false);
  EXPECT_EQ(mzImageTestBounds(image.getIntensityScaleInterval()), mzImageTestBounds(Interval(1, 100)));
  EXPECT_EQ(mzImageTestBounds(MzImageModel::quantileInterval({3, 1, 2}, 0, 1)), mzImageTestBounds(Interval(1, 3)));
}

TEST_F(MzImageModelTest, EqualCropIntervalEmitsNothing) {
  MzImageModel image("i", &model_);
  QSignalSpy crop(&image, &MzImageModel::intensityCropIntervalChanged);
  image.setIntensityCropInterval(Interval(0, 255));
  EXPECT_EQ(crop.count(), 0);
  image.setIntensityCropInterval(Interval(0, 254));
  EXPECT_EQ(crop.count(), 1);
}

TEST_F(MzImageModelTest, BookmarkRoundTripAppliesTheStoredCropAndScaleLast) {
  MzImageModel& image = open({800.5, 800.75, 801, 1000, 1000.25}, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
  model_.setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  image.setMzRange({Interval(800.5, 801), Interval(1000, 1000.25)});
  image.setIntensityScaleInterval(Interval(6, 7.5));
  image.setIntensityCropInterval(Interval(5.5, 9));
  tavri::ms::MetaInformation state;
  image.saveState(state);
  const std::string prefix = image.getName() + "/";
  EXPECT_EQ(state.getValue(prefix + "MzRange"), "[800.5,801];[1000,1000.25]");
  EXPECT_EQ(state.getValue(prefix + "IntensityInterval"), "[5,10]");
  EXPECT_EQ(state.getValue(prefix + "IntensityScaleInterval"), "[6,7.5]");

  MzImageModel restored(image.getName(), &model_);
  restored.restoreState(state);
  EXPECT_TRUE(tavri::ms::intervalsEqual(restored.getMzRange(), Range{Interval(800.5, 801), Interval(1000, 1000.25)}));
  EXPECT_THAT(mzImageTestValues(restored), testing::ElementsAre(5.0, 10.0));
  EXPECT_EQ(mzImageTestBounds(restored.getIntensityInterval()), mzImageTestBounds(Interval(5, 10)));
  EXPECT_EQ(mzImageTestBounds(restored.getIntensityScaleInterval()), mzImageTestBounds(Interval(6, 7.5)));
  EXPECT_EQ(mzImageTestBounds(restored.getIntensityCropInterval()), mzImageTestBounds(Interval(5.5, 9)));
}

TEST_F(MzImageModelTest, UnreadableBookmarkIntervalsAreSkippedWithAWarning) {
  MzImageModel image("i", &model_);
  tavri::ms::MetaInformation state;
  state.setValue("i/MzRange", "[801,800.5];[1000,1000.25];[abc];[5,x]");
  state.setValue("i/IntensityCropInterval", "[9,1]");
  state.setValue("i/IntensityScaleInterval", "[2,3]");
  tavri::test::LogCapture log;
  image.restoreState(state);
  EXPECT_TRUE(tavri::ms::intervalsEqual(image.getMzRange(), Range{Interval(1000, 1000.25)}));
  EXPECT_EQ(mzImageTestBounds(image.getIntensityCropInterval()), mzImageTestBounds(Interval(0, 255)));
  EXPECT_EQ(mzImageTestBounds(image.getIntensityScaleInterval()), mzImageTestBounds(Interval(2, 3)));
  EXPECT_THAT(log.lines(), testing::Contains("[MzImageModel] [warning]: Skipping the m/z interval \"[801,800.5]\" "
                                             "of the bookmark"));
  EXPECT_THAT(log.lines(), testing::Contains("[MzImageModel] [warning]: Skipping the IntensityCropInterval "
                                             "\"[9,1]\" of the bookmark"));
}

TEST_F(MzImageModelTest, NormalisationDividesWithoutReloading) {
  MzImageModel& image = open({100}, {{4}, {9}});
  image.setMzRange({Interval(99, 101)});
  auto normalization = model_.getStorage()->addNormalization(tavri::ms::ObjectName("TIC"), {2, 3}, 1);
  QSignalSpy intensities(&image, &MzImageModel::instensitiesChanged);
  model_.getSpectraGroupModel().setNormalization(normalization);
  EXPECT_EQ(intensities.count(), 1);
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(2.0, 3.0));
  EXPECT_EQ(mzImageTestBounds(image.getIntensityInterval()), mzImageTestBounds(Interval(2, 3)));
  ASSERT_TRUE(image.getValueRange().has_value());
  EXPECT_EQ(mzImageTestBounds(*image.getValueRange()), mzImageTestBounds(Interval(2, 3)));
}

// Images of more spots than are divided at once (four): bounds in any lane or after the last
// four, a NaN among them, and zeros of both signs (0 divided by a negative factor is -0), where
// the bound is the first zero as a pass in order over the spots keeps it.
struct DividedCase {
  const char* name;
  std::vector<float> values;   // one bin, one value per spot
  std::vector<double> factors;
  std::vector<double> expected;
  double lower;
  double upper;
  bool numbersOnly;
};

class MzImageDivided : public testing::TestWithParam<DividedCase> {};

TEST_P(MzImageDivided, KeepsEachValueAndTheBoundsOfAPassInOrder) {
  const DividedCase& c = GetParam();
  tavri::test::TempDir folder;
  TavriLabModel model{"Model", nullptr};
  std::vector<std::vector<float>> spectra;
  for (const float value : c.values) spectra.push_back({value});
  model.setStorage(tavri::test::buildProject(folder.file("p.tvl"), {100}, spectra));
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  model.setIntervalProcessingMode(Mode::MEAN);
  model.getSpectraGroupModel().setNormalization(
      model.getStorage()->addNormalization(tavri::ms::ObjectName("Factors"), c.factors, 1));
  MzImageModel& image = *model.getSpectraGroupModel().getMzImageModels().at(0);
  image.setMzRange({Interval(99, 101)});
  const std::vector<double> values = mzImageTestValues(image);
  ASSERT_EQ(values.size(), c.expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(c.expected[i])) {
      EXPECT_TRUE(std::isnan(values[i])) << i;
    } else {
      EXPECT_EQ(values[i], c.expected[i]) << i;
      EXPECT_EQ(std::signbit(values[i]), std::signbit(c.expected[i])) << i;
    }
  }
  const Interval interval = image.getIntensityInterval();
  EXPECT_EQ(mzImageTestBounds(interval), std::make_pair(c.lower, c.upper));
  EXPECT_EQ(std::signbit(interval.lower()), std::signbit(c.lower));
  EXPECT_EQ(std::signbit(interval.upper()), std::signbit(c.upper));
  EXPECT_EQ(image.getValueRange().has_value(), c.numbersOnly);
}

const float dividedNaN = std::numeric_limits<float>::quiet_NaN();
const double dividedNaNValue = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Normalisation, MzImageDivided,
    testing::Values(
        // 2 in the second lane of the second four, 10 in its third, 3 after them.
        DividedCase{"boundsInLanes", {5, 6, 7, 8, 9, 2, 10, 4, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
                    {5, 6, 7, 8, 9, 2, 10, 4, 3}, 2, 10, true},
        DividedCase{"boundsAfterTheLastFour", {5, 5, 5, 5, 5, 5, 5, 5, -1, 11}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                    {5, 5, 5, 5, 5, 5, 5, 5, -1, 11}, -1, 11, true},
        // 6 / 4 = 1.5 and 7 / 2 = 3.5: divided, not copied.
        DividedCase{"nanInTheLastLane", {6, 2, 3, 4, 5, 7, 7, dividedNaN, 8}, {4, 1, 1, 1, 1, 2, 1, 1, 1},
                    {1.5, 2, 3, 4, 5, 3.5, 7, dividedNaNValue, 8}, 1.5, 8, false},
        // 5 / 0 is an infinity, a number: the value range stays known.
        DividedCase{"infinityInALane", {1, 5, 2, 3, 4}, {1, 0, 1, 1, 1},
                    {1, std::numeric_limits<double>::infinity(), 2, 3, 4}, 1, std::numeric_limits<double>::infinity(),
                    true},
        // -0 in lane 1 before +0 in lane 0 of the next four: the lower bound is -0.
        DividedCase{"negativeZeroFirst", {4, 0, 4, 4, 0, 4, 4, 4}, {1, -1, 1, 1, 1, 1, 1, 1},
                    {4, -0.0, 4, 4, 0, 4, 4, 4}, -0.0, 4, true},
        // +0 in lane 2 before -0 in lane 1 of the next four: the lower bound is +0.
        DividedCase{"positiveZeroFirst", {4, 4, 0, 4, 4, 0, 4, 4}, {1, 1, 1, 1, 1, -1, 1, 1},
                    {4, 4, 0, 4, 4, -0.0, 4, 4}, 0, 4, true},
        // Nothing above zero: the upper bound is the first zero, -0 in lane 3.
        DividedCase{"upperNegativeZeroFirst", {-1, -1, -1, 0, 0, -1, -1, -1, -2}, {1, 1, 1, -1, 1, 1, 1, 1, 1},
                    {-1, -1, -1, -0.0, 0, -1, -1, -1, -2}, -2, -0.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Images of more spots than one thread adds and divides: 3 * 65536 + 7 spots are split into
// three parts, [0, 65540), [65540, 131080) and [131080, 196612), and three spots after them.
// Each value is checked to the bit, and the bounds and the NaN flag against a single pass in
// order over the spots, with a bound or a special quotient in each part, at its edges and after
// the parts. Spectrum k holds two bins (m/z 100 and 200), never below 1 but for the zeros of
// spots 70001 and 140001; the factors are 1, 2 or 3 but where a case gives its own.
constexpr std::size_t partedSpots = 3 * 65536 + 7;
constexpr std::size_t partedZeroInPartTwo = 70001;
constexpr std::size_t partedZeroInPartThree = 140001;

float partedValue(std::size_t spot, std::size_t bin) {
  if (spot == partedZeroInPartTwo || spot == partedZeroInPartThree) return 0;
  return static_cast<float>((spot * (bin + 3)) % 1009) / 7.0F + 1.0F;
}

struct PartedCase {
  const char* name;
  Mode mode;
  Range range;
  std::vector<std::pair<std::size_t, double>> factors;  // spot, its factor instead
};

class MzImageParted : public testing::TestWithParam<PartedCase> {
protected:
  static void SetUpTestSuite() {
    folder_ = new tavri::test::TempDir();
    std::vector<std::vector<float>> spectra(partedSpots);
    for (std::size_t k = 0; k < partedSpots; ++k) spectra[k] = {partedValue(k, 0), partedValue(k, 1)};
    storage_ = new std::shared_ptr<tavri::ms::IStorage>(
        tavri::test::buildProject(folder_->file("p.tvl"), {100, 200}, spectra));
  }
  static void TearDownTestSuite() {
    delete storage_;
    delete folder_;
  }

  static tavri::test::TempDir* folder_;
  static std::shared_ptr<tavri::ms::IStorage>* storage_;
};

tavri::test::TempDir* MzImageParted::folder_ = nullptr;
std::shared_ptr<tavri::ms::IStorage>* MzImageParted::storage_ = nullptr;

// The raw value of a spot as the image's range combines its bins, then its quotient.
double partedExpected(const PartedCase& c, std::size_t spot, const std::vector<double>& factors) {
  double raw = 0;
  std::size_t bins = 0;
  for (std::size_t bin = 0; bin < 2; ++bin) {
    const double mz = bin == 0 ? 100 : 200;
    if (!(c.range[0].lower() <= mz && mz <= c.range.back().upper())) continue;
    const double value = partedValue(spot, bin);
    raw = c.mode == Mode::MEAN ? raw + value : (raw < value ? value : raw);
    ++bins;
  }
  if (c.mode == Mode::MEAN) raw /= static_cast<double>(bins);
  return static_cast<double>(static_cast<float>(raw) / static_cast<float>(factors[spot]));
}

// Every spot's value to the bit; returns the expected values.
std::vector<double> partedExpectValues(const PartedCase& c, const MzImageModel& image,
                                       const std::vector<double>& factors) {
  std::vector<double> expected(partedSpots);
  for (std::size_t k = 0; k < partedSpots; ++k) expected[k] = partedExpected(c, k, factors);
  const std::vector<double> values = mzImageTestValues(image);
  EXPECT_EQ(values.size(), expected.size());
  std::size_t wrong = 0;
  for (std::size_t k = 0; k < std::min(values.size(), expected.size()); ++k) {
    const bool same = std::isnan(expected[k]) ? std::isnan(values[k])
                                              : values[k] == expected[k] &&
                                                    std::signbit(values[k]) == std::signbit(expected[k]);
    if (!same && ++wrong <= 5) ADD_FAILURE() << "spot " << k << ": " << values[k] << " instead of " << expected[k];
  }
  EXPECT_EQ(wrong, 0U);
  return expected;
}

TEST_P(MzImageParted, KeepsEachValueAndTheBoundsOfAPassInOrder) {
  const PartedCase& c = GetParam();
  TavriLabModel model{"Model", nullptr};
  model.setStorage(*storage_);
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  model.setIntervalProcessingMode(c.mode);
  std::vector<double> factors(partedSpots);
  for (std::size_t k = 0; k < partedSpots; ++k) factors[k] = static_cast<double>(1 + k % 3);
  for (const auto& [spot, factor] : c.factors) factors[spot] = factor;
  model.getSpectraGroupModel().setNormalization(
      model.getStorage()->addNormalization(tavri::ms::ObjectName(c.name), factors, 1));
  MzImageModel& image = *model.getSpectraGroupModel().getMzImageModels().at(0);
  // An image before it, of other values: nothing of it may stay.
  image.setMzRange({Interval(199, 201)});
  ASSERT_EQ(image.getIntensities().size(), partedSpots);
  image.setMzRange(c.range);
  const std::vector<double> expected = partedExpectValues(c, image, factors);
  // A single pass in order: a NaN is passed over, of equal values the first stays.
  double lower = std::numeric_limits<double>::infinity();
  double upper = -lower;
  bool nan = false;
  for (const double v : expected) {
    lower = v < lower ? v : lower;
    upper = upper < v ? v : upper;
    nan |= std::isnan(v);
  }
  const Interval interval = image.getIntensityInterval();
  EXPECT_EQ(mzImageTestBounds(interval), std::make_pair(lower, upper));
  EXPECT_EQ(std::signbit(interval.lower()), std::signbit(lower));
  EXPECT_EQ(std::signbit(interval.upper()), std::signbit(upper));
  EXPECT_EQ(image.getValueRange().has_value(), !nan);
}

// The raw values the image keeps are those its intensities were divided from: another
// normalisation divides them again without a reload.
TEST_P(MzImageParted, KeepsTheRawValuesForTheNextNormalisation) {
  const PartedCase& c = GetParam();
  TavriLabModel model{"Model", nullptr};
  model.setStorage(*storage_);
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  model.setIntervalProcessingMode(c.mode);
  MzImageModel& image = *model.getSpectraGroupModel().getMzImageModels().at(0);
  image.setMzRange(c.range);
  std::vector<double> factors(partedSpots);
  for (std::size_t k = 0; k < partedSpots; ++k) factors[k] = static_cast<double>(1 + k % 5);
  for (const auto& [spot, factor] : c.factors) factors[spot] = factor;
  model.getSpectraGroupModel().setNormalization(
      model.getStorage()->addNormalization(tavri::ms::ObjectName(std::string(c.name) + "Again"), factors, 1));
  partedExpectValues(c, image, factors);
}

const double partedNaN = std::numeric_limits<double>::quiet_NaN();
const Range partedFirstBin = {Interval(99, 101)};
const Range partedBothBins = {Interval(99, 201)};

INSTANTIATE_TEST_SUITE_P(
    LargeImages, MzImageParted,
    testing::Values(
        // -0 in the second part before +0 in the third: the lower bound is -0.
        PartedCase{"negativeZeroFirst", Mode::MEAN, partedFirstBin,
                   {{partedZeroInPartTwo, -1}, {partedZeroInPartThree, 1}}},
        PartedCase{"positiveZeroFirst", Mode::MEAN, partedFirstBin,
                   {{partedZeroInPartTwo, 1}, {partedZeroInPartThree, -1}}},
        PartedCase{"lowerInTheLastPart", Mode::MEAN, partedFirstBin, {{150001, -1}}},
        PartedCase{"lowerAtTheLastPartsFirstSpot", Mode::MEAN, partedFirstBin, {{131080, -1}}},
        PartedCase{"lowerAfterTheParts", Mode::MEAN, partedFirstBin, {{196614, -1}}},
        PartedCase{"upperInTheSecondPart", Mode::MEAN, partedFirstBin, {{70003, 0.001}}},
        PartedCase{"upperAtTheSecondPartsLastSpot", Mode::MEAN, partedFirstBin, {{131079, 0.001}}},
        PartedCase{"nanInTheLastPart", Mode::MEAN, partedFirstBin, {{190000, partedNaN}}},
        PartedCase{"infinityInTheSecondPart", Mode::MEAN, partedFirstBin, {{100000, 0}}},
        // Every quotient at most 0: the upper bound is the first zero, -0 in the second part.
        PartedCase{"upperNegativeZeroFirst", Mode::MEAN, partedFirstBin,
                   [] {
                     std::vector<std::pair<std::size_t, double>> negative;
                     for (std::size_t k = 0; k < partedSpots; ++k) negative.emplace_back(k, -1.0 - k % 3);
                     return negative;
                   }()},
        PartedCase{"meanOfTwoBins", Mode::MEAN, partedBothBins, {{150001, -1}}},
        PartedCase{"maximumOfTwoBins", Mode::MAXIMUM, partedBothBins, {{70003, 0.001}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MzImageModelTest, IntervalWidthChangeRenormalisesEveryImage) {
  MzImageModel& image = open({100, 101, 102}, {{1, 5, 9}});
  image.setMzRange({Interval(101, 101)});
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(5.0));
  model_.setIntervalWidth(tavri::ms::Quantity(3, tavri::ms::QuantityUnit::DALTON));
  EXPECT_TRUE(tavri::ms::intervalsEqual(image.getMzRange(), Range{Interval(99.5, 102.5)}));
  EXPECT_THAT(mzImageTestValues(image), testing::ElementsAre(9.0));
}

}  // namespace
