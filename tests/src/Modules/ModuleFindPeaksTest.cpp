/*
 * Drives the peak picking dialog through its widgets: which parameters each algorithm shows, which
 * inputs are refused, what the stored result records and where the peaks are found. Tests call
 * fill() to show the dialog, name the result "peaks" and check regions, then set an algorithm, a
 * spectrum mode and numbers. From there they either expect a refusal or call runAndRead(), which
 * presses OK, waits for the task and looks the result up by name in the storage. Tests that need
 * other data call openProject or openFourAndOneProject before fill(), since the region "All"
 * exists only in those projects.
 */
#include "src/Modules/ModuleFindPeaks.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/SpectraGroupModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/src/Modules/ModuleDialogTest.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ModuleFindPeaksTest : public ModuleDialogTest<ModuleFindPeaks> {
protected:
  /// Named "peaks", the regions checked.
  void fill(const std::vector<QString>& regions) {
    // The dialog has to be visible first: the keyboard and mouse helpers used afterwards, such as
    // clickRadio and typeInto, assert that their widget is shown.
    show(dialog_);
    typeResultName(dialog_, "peaks");
    for (const auto& region : regions) checkRegion(child<RegionTreeWidget>("regionTree"), region);
  }
  /// The object the task stored under "peaks", from the project file.
  template <typename Object>
  std::shared_ptr<Object> runAndRead() {
    // A null here has already been reported as a failure by runFrom, so there is nothing more to
    // add.
    if (!runFrom<Task>(dialog_)) return nullptr;
    EXPECT_THAT(reports_.errors, IsEmpty());
    std::shared_ptr<Object> found;
    for (const auto& range : model_.getStorage()->getMzRanges()) {
      // The cast leaves found null when the stored object has another type, so asking for a
      // ThresholdMzRange also tests what kind of result the task made. Callers still assert on the
      // pointer, because the expectation below does not end the test.
      if (range->getName().toString() == "peaks") found = std::dynamic_pointer_cast<Object>(range);
    }
    EXPECT_NE(found, nullptr);
    return found;
  }
};

struct FindPeaksAlgorithmCase {
  const char* algorithm;
  // True for the algorithm that shows the signal-to-noise inputs, false for the one that shows the
  // maximum number of peaks.
  bool snr;
};

class ModuleFindPeaksAlgorithm : public ModuleFindPeaksTest,
                                 public testing::WithParamInterface<FindPeaksAlgorithmCase> {};

TEST_P(ModuleFindPeaksAlgorithm, ShowsOnlyItsParametersAndTheStride) {
  show(dialog_);
  chooseItem(child<QComboBox>("algorithmBox"), GetParam().algorithm);
  const bool snr = GetParam().snr;
  // The two sets of inputs exclude each other, so one flag and its negation describe them all.
  // Hidden widgets are still found by child(), which makes their invisibility testable.
  EXPECT_EQ(child<QLabel>("maxPeaksLabel").isVisible(), !snr);
  EXPECT_EQ(child<QSpinBox>("maxPeaksBox").isVisible(), !snr);
  for (const char* name : {"snrLabel", "smoothingWindowLabel", "backgroundWindowLabel", "thresholdQuantileLabel"}) {
    EXPECT_EQ(child<QLabel>(name).isVisible(), snr) << name;
  }
  for (const char* name : {"smoothingWindowBox", "backgroundWindowBox"}) EXPECT_EQ(child<QSpinBox>(name).isVisible(), snr) << name;
  for (const char* name : {"snrBox", "thresholdQuantileBox"}) EXPECT_EQ(child<QDoubleSpinBox>(name).isVisible(), snr) << name;
  // The stride belongs to the spectrum mode and not to the algorithm, so it stays visible in both
  // cases.
  EXPECT_TRUE(child<QSpinBox>("strideBox").isVisible());
  EXPECT_TRUE(child<QLabel>("strideLabel").isVisible());
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleFindPeaksAlgorithm,
                         testing::Values(FindPeaksAlgorithmCase{"Orthogonal Matching Pursuit", false},
                                         FindPeaksAlgorithmCase{"Signal to Noise (DEV)", true}),
                         [](const auto& info) { return moduleDialogTestName(info.param.algorithm); });

TEST_F(ModuleFindPeaksTest, OpensWithItsDefaultsAndStridesOnlyAllSpectra) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Find Peaks");
  EXPECT_FALSE(child<QWidget>("intervalWidthBox").isVisible());
  EXPECT_EQ(child<QLabel>("regionsLabel").text(), "Use Spectra From");
  const auto& algorithm = child<QComboBox>("algorithmBox");
  EXPECT_FALSE(algorithm.isEditable());
  EXPECT_EQ(algorithm.currentText(), "Orthogonal Matching Pursuit");
  // The item data, not the text, carries the algorithm's number; it matches the position in the
  // list here, 0 and then 1.
  EXPECT_EQ(algorithm.currentData().toInt(), 0);
  EXPECT_EQ(algorithm.itemData(1).toInt(), 1);
  // Lets the four integer boxes share one loop; each row holds the limits and the default that the
  // box opens with.
  struct Range {
    const char* box;
    int minimum, maximum, value;
  };
  for (const auto& [box, minimum, maximum, value] : {Range{"maxPeaksBox", 1, 1500, 100}, Range{"strideBox", 1, 1000, 16},
                                                     Range{"smoothingWindowBox", 2, 1000, 11},
                                                     Range{"backgroundWindowBox", 2, 1000, 81}}) {
    const auto& spin = child<QSpinBox>(box);
    EXPECT_EQ(spin.minimum(), minimum) << box;
    EXPECT_EQ(spin.maximum(), maximum) << box;
    EXPECT_EQ(spin.value(), value) << box;
  }
  EXPECT_EQ(child<QSpinBox>("smoothingWindowBox").text(), "11 Bins");
  EXPECT_EQ(child<QDoubleSpinBox>("snrBox").text(), "2.00");
  EXPECT_EQ(child<QDoubleSpinBox>("thresholdQuantileBox").text(), "0.90");
  EXPECT_TRUE(child<QSpinBox>("strideBox").isEnabled());
  // A mean or skyline spectrum is a single spectrum per region, so there is nothing to stride over
  // and the box is disabled, though not hidden.
  clickRadio("meanSpectraButton");
  EXPECT_FALSE(child<QSpinBox>("strideBox").isEnabled());
  clickRadio("skylineSpectraButton");
  EXPECT_FALSE(child<QSpinBox>("strideBox").isEnabled());
  EXPECT_FALSE(child<QRadioButton>("meanSpectraButton").isChecked()) << "the three buttons exclude each other";
  clickRadio("allSpectraButton");
  EXPECT_TRUE(child<QSpinBox>("strideBox").isEnabled());
}

// One refused input. Null as error expects the red frame on the region tree, any other value the
// message box with that text.
struct FindPeaksRefusalCase {
  const char* name;
  std::vector<QString> regions;
  const char* button;
  bool zeroSnr;
  const char* error;  // nullptr: the tree's red frame instead
};

class ModuleFindPeaksRefusal : public ModuleFindPeaksTest, public testing::WithParamInterface<FindPeaksRefusalCase> {};

TEST_P(ModuleFindPeaksRefusal, RefusesAndKeepsTheDialogOpen) {
  const auto& param = GetParam();
  fill(param.regions);
  // The radio button can be clicked only once fill() has shown the dialog.
  clickRadio(param.button);
  if (param.zeroSnr) {
    // The algorithm is changed first because the ratio box is hidden while the default pursuit is
    // selected.
    chooseItem(child<QComboBox>("algorithmBox"), "Signal to Noise (DEV)");
    auto& snr = child<QDoubleSpinBox>("snrBox");
    QTest::keyClick(&snr, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&snr, "0");
    // The box itself accepts 0, so the refusal tested below has to come from pressing OK.
    ASSERT_EQ(snr.value(), 0.0);
  }
  // The frame name is passed in every case but read only for a null error; with an error text the
  // helper returns before it looks at the frame.
  pressOkExpectingRefusal(param.error, "regionTree");
}

// Two checked regions yield two mean or two skyline spectra, one more than the tool accepts. The
// other two cases stay on all spectra, where that limit is not what stops them.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleFindPeaksRefusal,
    testing::Values(
        FindPeaksRefusalCase{"NoRegion", {}, "allSpectraButton", false, nullptr},
        FindPeaksRefusalCase{"TwoMeanSpectra", {"A", "B"}, "meanSpectraButton", false,
                             "The tool can only work on a single mean or skyline spectrum"},
        FindPeaksRefusalCase{"TwoSkylineSpectra", {"A", "B"}, "skylineSpectraButton", false,
                             "The tool can only work on a single mean or skyline spectrum"},
        FindPeaksRefusalCase{"NoSignalToNoise", {"A"}, "allSpectraButton", true, "Signal-to-noise needs to be greater than 0."}),
    [](const auto& info) { return std::string(info.param.name); });

// The stride, 1 to 1000 spectra, typed by a careless user: a text it cannot take stays as
// typed and OK stays disabled, and Return does not start the analysis with the stride before.
struct FindPeaksStrideCase {
  // The text typed and the text then shown are kept apart, so a box that silently corrected 99999
  // to 1000 would fail even though its value were valid.
  const char* name;
  const char* typed;
  const char* shown;
  bool taken;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages; without it the struct would appear as raw bytes.
void PrintTo(const FindPeaksStrideCase& c, std::ostream* out) { *out << c.name; }

class ModuleFindPeaksStride : public ModuleFindPeaksTest, public testing::WithParamInterface<FindPeaksStrideCase> {};

TEST_P(ModuleFindPeaksStride, TakesAStrideAsTypedOrHoldsOk) {
  const auto& c = GetParam();
  // With a result name and a region in place, the stride is the one input left that can hold OK
  // disabled.
  fill({"A"});
  auto& stride = child<QSpinBox>("strideBox");
  ASSERT_TRUE(stride.isVisible() && stride.height() > 0);
  // A third of the way along the box the click lands on the text, clear of step buttons at its
  // right end.
  QTest::mouseClick(&stride, Qt::LeftButton, Qt::NoModifier, QPoint(stride.width() / 3, stride.height() / 2));
  QTest::keyClick(&stride, Qt::Key_A, Qt::ControlModifier);
  // Typing an empty string sends no keys at all, so the selected old stride would survive; Delete
  // really empties the box.
  if (*c.typed == 0) QTest::keyClick(&stride, Qt::Key_Delete);
  QTest::keyClicks(&stride, c.typed);
  EXPECT_EQ(stride.text(), c.shown);
  EXPECT_EQ(okButton(dialog_)->isEnabled(), c.taken);
  if (!c.taken) {
    // Return must not start a run with the last valid stride while another text is on the screen.
    QTest::keyClick(&stride, Qt::Key_Return);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(stride.text(), c.shown);
  } else {
    EXPECT_EQ(stride.value(), QString(c.typed).toInt());
  }
}

// Both limits, 1 and 1000, are taken, and 0 falls just below the lower one. "1e3" is refused
// although it would equal 1000 as a number: the box takes plain whole numbers only.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleFindPeaksStride,
    testing::Values(FindPeaksStrideCase{"FarAbove", "99999", "99999", false},
                    FindPeaksStrideCase{"Zero", "0", "0", false},
                    FindPeaksStrideCase{"Negative", "-5", "-5", false},
                    FindPeaksStrideCase{"Exponent", "1e3", "1e3", false},
                    FindPeaksStrideCase{"Empty", "", "", false},
                    FindPeaksStrideCase{"Lowest", "1", "1", true},
                    FindPeaksStrideCase{"Highest", "1000", "1000", true},
                    FindPeaksStrideCase{"Good", "32", "32", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FindPeaksRecordCase {
  const char* name;
  const char* algorithm;
  const char* button;
  // The spectrum mode as the record words it, which differs from the object name of the button
  // that selects it.
  const char* mode;
};

class ModuleFindPeaksRecord : public ModuleFindPeaksTest, public testing::WithParamInterface<FindPeaksRecordCase> {};

TEST_P(ModuleFindPeaksRecord, HoldsTheParametersOfItsAlgorithmAndMode) {
  const auto& param = GetParam();
  fill({"C"});
  chooseItem(child<QComboBox>("algorithmBox"), param.algorithm);
  clickRadio(param.button);
  // Read as the general range type, because the concrete type depends on the mode and is checked
  // separately at the end.
  const auto stored = runAndRead<ms::MzRange>();
  ASSERT_TRUE(stored);
  // Gives a missing key a value of its own, so each parameter can be expected as either its text
  // or its absence.
  auto meta = [&](const std::string& key) {
    return stored->hasMetaValue(key) ? stored->getMetaValue(key) : std::string("<absent>");
  };
  const bool snr = std::string(param.algorithm) != "Orthogonal Matching Pursuit";
  const bool all = std::string(param.mode) == "All spectra";
  EXPECT_EQ(meta("Tool/Name"), "Find Peaks");
  EXPECT_EQ(meta("Tool/Parameters/Algorithm"), param.algorithm);
  EXPECT_EQ(meta("Tool/Parameters/Max peaks per spectrum"), snr ? "<absent>" : "100");
  EXPECT_EQ(meta("Tool/Parameters/Signal to Noise ratio"), snr ? "2.00" : "<absent>");
  EXPECT_EQ(meta("Tool/Parameters/Smoothing Window"), snr ? "11 Bins" : "<absent>");
  EXPECT_EQ(meta("Tool/Parameters/Background Window"), snr ? "81 Bins" : "<absent>");
  EXPECT_EQ(meta("Tool/Parameters/Threshold Quantile"), snr ? "0.90" : "<absent>");
  // 16 is the default stride from the box; the modes that work on one spectrum must not record a
  // stride they did not use.
  EXPECT_EQ(meta("Tool/Parameters/Spectra stride"), all ? "16" : "<absent>");
  EXPECT_EQ(meta("Tool/Parameters/Spectrum mode"), param.mode);
  // Only the presence is checked, since the number is estimated from the data and not set in the
  // dialog.
  EXPECT_EQ(stored->hasMetaValue("Tool/Parameters/Sigma"), !snr) << "the estimated width of the pursuit";
  EXPECT_EQ(meta("Tool/Input Data/1"), c_->getId());
  EXPECT_EQ(meta("Tool/Input Data/RegionHashes/1"), c_->getHash());
  EXPECT_EQ(meta("DataDescription"), "Count");
  // All spectra give a result with a value per bin, which is a threshold range; a mean or skyline
  // gives none. Both kinds are peak lists, so on all spectra the two casts succeed on the same
  // object.
  EXPECT_EQ(std::dynamic_pointer_cast<ms::ThresholdMzRange>(stored) != nullptr, all);
  EXPECT_NE(std::dynamic_pointer_cast<ms::PeakList>(stored), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleFindPeaksRecord,
    testing::Values(FindPeaksRecordCase{"PursuitOnAll", "Orthogonal Matching Pursuit", "allSpectraButton", "All spectra"},
                    FindPeaksRecordCase{"SignalToNoiseOnAll", "Signal to Noise (DEV)", "allSpectraButton", "All spectra"},
                    FindPeaksRecordCase{"PursuitOnMean", "Orthogonal Matching Pursuit", "meanSpectraButton", "Mean"},
                    FindPeaksRecordCase{"SignalToNoiseOnSkyline", "Signal to Noise (DEV)", "skylineSpectraButton",
                                        "Skyline"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleFindPeaksTest, AllSpectraCountPeaksMostOftenAtTheProjectsPeaks) {
  // Every spot has its peak at m/z 150 (left) or 250 (right) and the small one at 200: with two
  // peaks per spectrum and every spectrum used, those three bins are counted most often.
  fill({"A", "B"});
  // The default stride of 16 would skip most spots and leave the counts to the few that remain.
  typeInto(child<QSpinBox>("strideBox"), 1);
  typeInto(child<QSpinBox>("maxPeaksBox"), 2);
  const auto range = runAndRead<ms::ThresholdMzRange>();
  ASSERT_TRUE(range);
  const auto values = range->getValues();
  std::vector<double> axis;
  model_.getStorage()->getSpectraGroups()->getGlobalMassAxis()->getPositions(axis);
  // One count per bin of the mass axis: this is what allows an index into the values to be used as
  // an index into the axis below.
  ASSERT_EQ(values.size(), axis.size());
  std::vector<std::size_t> bins(values.size());
  std::iota(bins.begin(), bins.end(), 0);
  // Sorts bin numbers by falling count and leaves the values in place, so that the first three
  // entries still lead back to their m/z.
  std::sort(bins.begin(), bins.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
  std::vector<double> strongest;
  for (std::size_t k = 0; k < 3; ++k) strongest.push_back(axis[bins[k]]);
  // By count 200 would tend to come first, since left and right spots both have that peak;
  // ordering by m/z makes the comparison independent of the counts.
  std::sort(strongest.begin(), strongest.end());
  EXPECT_THAT(strongest, ElementsAre(testing::DoubleNear(150.0, 1.0), testing::DoubleNear(200.0, 1.0),
                                     testing::DoubleNear(250.0, 1.0)));
}

// Four spots with a peak at m/z 150 and one with a three times higher peak at m/z 250: the
// mean spectrum's strongest peak is at 150, the skyline's at 250.
class ModuleFindPeaksRegionSpectrum : public ModuleFindPeaksTest,
                                      public testing::WithParamInterface<std::pair<const char*, double>> {};

TEST_P(ModuleFindPeaksRegionSpectrum, PicksInTheChosenSpectrum) {
  // Bin 300 lies at 100 + 0.5 * 300 = m/z 250. The mean is then 1 + 4 * 10 / 5 = 9 at 150 and 1 +
  // 30 / 5 = 7 at 250, while the skyline, the maximum per bin, is 11 and 31.
  openFourAndOneProject(300);
  fill({"All"});
  clickRadio(GetParam().first);
  // With a single peak allowed, the result shows which of the two the tool took for the strongest.
  typeInto(child<QSpinBox>("maxPeaksBox"), 1);
  const auto peaks = runAndRead<ms::PeakList>();
  ASSERT_TRUE(peaks);
  const auto intervals = peaks->getIntervals();
  ASSERT_EQ(intervals.size(), 1u);
  // Near the peak: the pursuit's width is an estimate; the two peaks lie 100 apart.
  EXPECT_NEAR((intervals[0].lower() + intervals[0].upper()) / 2, GetParam().second, 5.0);
}

// The test names follow the position of the values, so the mean case has to stay first.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleFindPeaksRegionSpectrum,
                         testing::Values(std::pair{"meanSpectraButton", 150.0}, std::pair{"skylineSpectraButton", 250.0}),
                         [](const auto& info) { return info.index == 0 ? std::string("Mean") : std::string("Skyline"); });

struct FindPeaksBinsCase {
  const char* name;
  std::size_t bins;
  // Whether the warning is expected; if not, answer is never used and no prompt may appear.
  bool asks;
  QMessageBox::StandardButton answer;
  bool schedules;
};

class ModuleFindPeaksManyBins : public ModuleFindPeaksTest, public testing::WithParamInterface<FindPeaksBinsCase> {};

TEST_P(ModuleFindPeaksManyBins, AskBeforePickingOnAllSpectra) {
  const auto& param = GetParam();
  std::vector<double> axis(param.bins);
  // The fine step of 0.01 keeps the range moderate: 100001 bins run from m/z 100 to 1100.
  for (std::size_t bin = 0; bin < param.bins; ++bin) axis[bin] = 100.0 + 0.01 * static_cast<double>(bin);
  openProject("long.tvl", axis, {std::vector<float>(param.bins, 1.0F), std::vector<float>(param.bins, 2.0F)});
  fill({"All"});
  // The cheaper selection: the run is not what this is about.
  chooseItem(child<QComboBox>("algorithmBox"), "Signal to Noise (DEV)");
  // The answer is queued before OK is pressed, because the prompt appears and is answered while
  // pressOk runs.
  if (param.asks) prompts_.answer(param.answer);
  pressOk(dialog_);
  if (param.asks) {
    ASSERT_EQ(prompts_.asked().size(), 1u);
    EXPECT_EQ(prompts_.asked()[0].kind, ScriptedPrompts::Kind::Warning);
    EXPECT_EQ(prompts_.asked()[0].title, "Warning");
    EXPECT_EQ(prompts_.asked()[0].text,
              "Picking peaks on all individual spectra with many data points takes very long. Do you want to proceed?");
    EXPECT_EQ(prompts_.asked()[0].buttons, QMessageBox::Yes | QMessageBox::No);
  } else {
    EXPECT_THAT(prompts_.asked(), IsEmpty());
  }
  const auto scheduled = tasks_.scheduled();
  ASSERT_EQ(scheduled.size(), param.schedules ? 1u : 0u);
  // Only the scheduling matters here, so the task is cancelled instead of being waited for.
  if (!scheduled.empty()) scheduled[0]->callback.setCancelled();
}

// The question starts above 100000 bins: exactly that many run without it, one more asks. No
// leaves nothing scheduled, Yes schedules the one task.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleFindPeaksManyBins,
    testing::Values(FindPeaksBinsCase{"AHundredThousand", 100000, false, QMessageBox::NoButton, true},
                    FindPeaksBinsCase{"OneMoreAnsweredNo", 100001, true, QMessageBox::No, false},
                    FindPeaksBinsCase{"OneMoreAnsweredYes", 100001, true, QMessageBox::Yes, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The same 100001 bins that raise the question on all spectra: the size alone must not trigger it
// when a region is reduced to one spectrum.
TEST_F(ModuleFindPeaksTest, MeanSpectraOfManyBinsAreNotAskedFor) {
  std::vector<double> axis(100001);
  for (std::size_t bin = 0; bin < axis.size(); ++bin) axis[bin] = 100.0 + 0.01 * static_cast<double>(bin);
  openProject("long.tvl", axis, {std::vector<float>(axis.size(), 1.0F), std::vector<float>(axis.size(), 2.0F)});
  fill({"All"});
  clickRadio("meanSpectraButton");
  chooseItem(child<QComboBox>("algorithmBox"), "Signal to Noise (DEV)");
  // No answer is queued, as none should be needed; the task has to be scheduled straight away.
  pressOk(dialog_);
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  const auto scheduled = tasks_.scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  scheduled[0]->callback.setCancelled();
}

}  // namespace
}  // namespace tavri::test
