/*
 * Checks how the m/z range model of a central model shows a range from storage, edits its
 * threshold, and copes with clearing, removal and bookmarks. The fixture builds a small project on
 * disk, gives it to the model and takes the storage back from it, so tests create ranges in the
 * same storage the model reads. A shown threshold range is shared with the test: edits through the
 * model are read back from the test's own pointer. Signals are recorded only after the setup
 * steps, so that the checks count just the step under test.
 */
#include "src/Model/MzRangeModel.h"

#include <QSignalSpy>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using Interval = tavri::ms::MzRange::Interval;

// Copies the values into a plain vector of doubles, which the gmock container matchers can compare
// and print element by element.
std::vector<double> mzRangeModelTestValues(const SpectrumModel::Vector& vector) {
  return {vector.begin(), vector.end()};
}

// Turns the intervals into (lower, upper) pairs, so a whole range is compared with plain equality
// and its order counts.
std::vector<std::pair<double, double>> mzRangeModelTestBounds(const tavri::ms::MzRange::Range& range) {
  std::vector<std::pair<double, double>> bounds;
  for (const Interval& interval : range) bounds.emplace_back(interval.lower(), interval.upper());
  return bounds;
}

class MzRangeModelTest : public testing::Test {
protected:
  void SetUp() override {
    // The model must have its storage before anything else: storage_ is read back from it, and the
    // sample positions are added to that storage. The four positions equal the project's axis, and
    // the value lists given to the threshold and test ranges have one entry for each.
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 101, 102, 103}, {{1, 2, 3, 4}}));
    storage_ = model_.getStorage();
    positions_ = storage_->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101, 102, 103});
  }
  std::shared_ptr<tavri::ms::ThresholdMzRange> thresholdRange(const std::string& description = "") {
    // With threshold 0.4 and mode 1, the values 0.9 and 0.5 pass while 0.1 and 0.2 do not. They
    // sit at 101 and 102, so the range is the single interval 101 to 102.
    auto range = storage_->addThresholdMzRange(*positions_, {0.1, 0.9, 0.5, 0.2}, tavri::ms::ObjectName("ROC"), 0.4);
    // Without a description the meta value is not written at all, so the range has no such entry
    // rather than a blank one.
    if (!description.empty()) range->setMetaValue("DataDescription", description);
    return range;
  }
  MzRangeModel& mzRange() { return model_.getMzRangeModel(); }
  // Signal names in the order they arrive.
  void record() {
    // std::to_string writes six decimals, so 0.4 is recorded as "threshold 0.400000".
    QObject::connect(&mzRange(), &MzRangeModel::thresholdChanged,
                     [this](double value) { order_.push_back("threshold " + std::to_string(value)); });
    QObject::connect(&mzRange(), &MzRangeModel::thresholdModeChanged,
                     [this](std::int32_t mode) { order_.push_back("mode " + std::to_string(mode)); });
    QObject::connect(&mzRange(), &MzRangeModel::mzRangeChanged, [this] { order_.push_back("range"); });
    QObject::connect(&mzRange(), &MzRangeModel::nameChanged, [this] { order_.push_back("name"); });
  }

  // Declared first and so destroyed last: the model and the storage that use the project file are
  // gone before the folder is.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::SamplePositions> positions_;
  std::vector<std::string> order_;
};

TEST_F(MzRangeModelTest, ThresholdRangeShowsItsValuesAsASpectrum) {
  EXPECT_EQ(mzRange().getColor(), QColor(Qt::red));
  EXPECT_EQ(mzRange().getSpectrumModel().getColor(), QColor(180, 180, 180));
  auto range = thresholdRange("Correlation");
  record();
  mzRange().setMzRange(range);
  // Threshold and mode are announced before the range itself, and the name comes last. Listeners
  // of mzRangeChanged have therefore already been told the new threshold.
  EXPECT_THAT(order_, testing::ElementsAre("threshold 0.400000", "mode 1", "range", "name"));
  EXPECT_TRUE(mzRange().isThresholdMzRange());
  EXPECT_EQ(mzRange().getName(), "ROC");
  EXPECT_EQ(mzRange().getDataDescription(), "Correlation");
  EXPECT_THAT(mzRangeModelTestBounds(mzRange().getRanges()), testing::ElementsAre(std::pair(101.0, 102.0)));
  const SpectrumModel& spectrum = mzRange().getSpectrumModel();
  // The spectrum's name joins the range's name and its description, "ROC" and "Correlation".
  EXPECT_EQ(spectrum.getName(), "ROC: Correlation");
  EXPECT_THAT(mzRangeModelTestValues(spectrum.getMzValues()), testing::ElementsAre(100, 101, 102, 103));
  // The project keeps the values in single precision.
  EXPECT_THAT(mzRangeModelTestValues(spectrum.getIntensities()),
              testing::Pointwise(testing::DoubleNear(1e-6), {0.1, 0.9, 0.5, 0.2}));

  order_.clear();
  // The same range, fetched again by its ID, is already shown, so setting it must announce
  // nothing.
  mzRange().setMzRange(std::dynamic_pointer_cast<tavri::ms::MzRange>(storage_->getObject(range->getId())));
  EXPECT_TRUE(order_.empty());
}

// A data description and the value the spectrum model is then expected to remove.
struct MzRangeModelDescriptionCase {
  const char* description;
  double valueToRemove;
};

class MzRangeModelDescriptionTest : public MzRangeModelTest,
                                    public testing::WithParamInterface<MzRangeModelDescriptionCase> {};

// The description is set before the range is shown, because the model is asked only once, straight
// after setMzRange.
TEST_P(MzRangeModelDescriptionTest, OnlyAnAreaUnderTheCurveRemovesOneHalf) {
  mzRange().setMzRange(thresholdRange(GetParam().description));
  EXPECT_EQ(mzRange().getSpectrumModel().getValueToRemove(), GetParam().valueToRemove);
}

// The match is exact: "AUC" gives 0.5, while a trailing space or lower case gives 0.
INSTANTIATE_TEST_SUITE_P(Descriptions, MzRangeModelDescriptionTest,
                         testing::Values(MzRangeModelDescriptionCase{"AUC", 0.5}, MzRangeModelDescriptionCase{"AUC ", 0},
                                         MzRangeModelDescriptionCase{"auc", 0}, MzRangeModelDescriptionCase{"", 0}));

TEST_F(MzRangeModelTest, HypothesisTestShowsTheAdjustedPValues) {
  // The expected intensities are p-values adjusted after Benjamini and Hochberg: p times 4 divided
  // by its rank. 0.01 gives 0.04, 0.03 gives 0.06, 0.04 gives 0.16 / 3 (about 0.0533) and 0.5
  // stays 0.5. A smaller p-value may not end above a larger one, so 0.06 is lowered to 0.16 / 3 as
  // well.
  auto test = storage_->addHypothesisTestMzRange(*positions_, {0.01, 0.04, 0.03, 0.5}, tavri::ms::ObjectName("T-Test"),
                                                 0.05);
  mzRange().setMzRange(test);
  EXPECT_THAT(mzRangeModelTestValues(mzRange().getSpectrumModel().getIntensities()),
              testing::Pointwise(testing::DoubleNear(1e-6), {0.04, 0.16 / 3, 0.16 / 3, 0.5}));
}

TEST_F(MzRangeModelTest, PlainIntervalsHaveNoThresholdAndEmptyTheSpectrum) {
  // A threshold range is shown first, so there is a spectrum and a threshold of 0.4 that the plain
  // range has to displace.
  mzRange().setMzRange(thresholdRange());
  auto plain = storage_->addMzRange({Interval(100, 101), Interval(102.5, 103)}, tavri::ms::ObjectName("Picked"));
  record();
  mzRange().setMzRange(plain);
  // No threshold or mode signal comes with a plain range, although the threshold read from the
  // model drops from 0.4 to 0. A listener has to take mzRangeChanged as the cue to read both
  // again.
  EXPECT_THAT(order_, testing::ElementsAre("range", "name"));
  EXPECT_FALSE(mzRange().isThresholdMzRange());
  EXPECT_TRUE(mzRange().getSpectrumModel().isNull());
  EXPECT_EQ(mzRange().getThreshold(), 0);
  EXPECT_EQ(mzRange().getThresholdMode(), 1);
  EXPECT_EQ(mzRange().getRanges().size(), 2u);

  order_.clear();
  // With no threshold range shown the setters have nothing to write to, and they stay silent.
  mzRange().setThreshold(0.7);
  mzRange().setThresholdMode(0);
  EXPECT_TRUE(order_.empty());
}

TEST_F(MzRangeModelTest, ClearLeavesNoThresholdAndModeOne) {
  auto range = thresholdRange("AUC");
  // Mode 0 differs from the mode 1 expected after clear(), so the later check proves a reset and
  // not a leftover.
  range->setThresholdMode(0);
  mzRange().setMzRange(range);
  EXPECT_EQ(mzRange().getThresholdMode(), 0);
  mzRange().clear();
  EXPECT_FALSE(mzRange().getMzRange());
  EXPECT_EQ(mzRange().getThreshold(), 0);
  EXPECT_EQ(mzRange().getThresholdMode(), 1);
  EXPECT_TRUE(mzRange().getSpectrumModel().isNull());
  EXPECT_TRUE(mzRange().getRanges().empty());
  EXPECT_TRUE(mzRange().getDataDescription().isEmpty());
  EXPECT_TRUE(mzRange().isNull());
}

TEST_F(MzRangeModelTest, ThresholdIsWrittenIntoTheRangeAndAnnouncedEvenWhenEqual) {
  auto range = thresholdRange();
  mzRange().setMzRange(range);
  // The spies start after setMzRange, which announces threshold and mode too, so they count only
  // the setters below.
  QSignalSpy threshold(&mzRange(), &MzRangeModel::thresholdChanged);
  QSignalSpy mode(&mzRange(), &MzRangeModel::thresholdModeChanged);
  // 0.4 is the threshold the range already has. It is still announced, which makes two signals
  // with the 0.6 that follows.
  mzRange().setThreshold(0.4);
  mzRange().setThreshold(0.6);
  mzRange().setThresholdMode(0);
  EXPECT_EQ(threshold.count(), 2);
  EXPECT_EQ(mode.count(), 1);
  EXPECT_EQ(range->getThreshold(), 0.6);
  EXPECT_EQ(range->getThresholdMode(), 0);
  EXPECT_EQ(mzRange().getThreshold(), 0.6);
}

TEST_F(MzRangeModelTest, RangeRemovedFromTheProjectClearsTheModel) {
  auto range = thresholdRange();
  mzRange().setMzRange(range);
  // update() returns true as long as the shown range is still in the storage.
  EXPECT_TRUE(mzRange().update());
  // On a worker the removal waits in the queue: the central model's refresh has not run yet.
  std::thread worker([&] { storage_->removeObject(*range); });
  // The removal must be complete before update() looks for the range. Joining also keeps the
  // storage from being used by two threads at once.
  worker.join();
  QSignalSpy changed(&mzRange(), &MzRangeModel::mzRangeChanged);
  // update() finds the range gone by itself, clears the model, announces this once and returns
  // false.
  EXPECT_FALSE(mzRange().update());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(mzRange().getMzRange());

  // Nothing shown: nothing to announce.
  QSignalSpy name(&mzRange(), &MzRangeModel::nameChanged);
  EXPECT_TRUE(mzRange().update());
  EXPECT_EQ(name.count(), 0);
}

TEST_F(MzRangeModelTest, BookmarkRestoresTheRangeAndWritesItsThresholdBack) {
  auto range = thresholdRange();
  mzRange().setMzRange(range);
  // Hidden here and made visible again before the restore, so the final check can only pass
  // through the bookmark.
  mzRange().setVisible(false);
  tavri::ms::MetaInformation state;
  mzRange().saveState(state);
  EXPECT_EQ(state.getValue("MzRange/Color"), "#ff0000");
  EXPECT_EQ(state.getValue("MzRange/Visible"), "false");
  EXPECT_EQ(state.getValue("MzRange/Spectrum/Color"), "#b4b4b4");
  EXPECT_EQ(state.getValue("MzRange/Spectrum/Spot"), "18446744073709551615");
  EXPECT_EQ(state.getValue("MzRange/ID"), range->getId());
  EXPECT_EQ(state.getValue("MzRange/Threshold"), "0.4");
  EXPECT_EQ(state.getValue("MzRange/ThresholdMode"), "1");

  mzRange().clear();
  mzRange().setVisible(true);
  // Both values differ from the 0.4 and 1 the range holds, so finding them in the range afterwards
  // shows that restoring writes the bookmark's threshold into the stored object.
  state.setValue("MzRange/Threshold", "0.25");
  state.setValue("MzRange/ThresholdMode", "0");
  mzRange().restoreState(state);
  ASSERT_TRUE(mzRange().getMzRange());
  EXPECT_EQ(mzRange().getMzRange()->getId(), range->getId());
  EXPECT_FALSE(mzRange().isVisible());
  EXPECT_EQ(range->getThreshold(), 0.25);
  EXPECT_EQ(range->getThresholdMode(), 0);
  EXPECT_FALSE(mzRange().getSpectrumModel().isNull());
}

TEST_F(MzRangeModelTest, BookmarkWithoutThresholdKeepsTheRangesThreshold) {
  auto range = thresholdRange();
  tavri::ms::MetaInformation state;
  state.setValue("MzRange/ID", range->getId());
  // The threshold is absent and the mode is not a number. In both cases the range keeps its own
  // value, 0.4 and 1.
  state.setValue("MzRange/ThresholdMode", "x");
  mzRange().restoreState(state);
  EXPECT_EQ(range->getThreshold(), 0.4);
  EXPECT_EQ(range->getThresholdMode(), 1);
}

TEST_F(MzRangeModelTest, BookmarkOfAVanishedRangeWarnsAndShowsNone) {
  // A range is on show beforehand, so the last check proves that a failed restore clears it
  // instead of leaving the old one.
  mzRange().setMzRange(thresholdRange());
  tavri::ms::MetaInformation state;
  state.setValue("MzRange/ID", "gone");
  state.setValue("MzRange/Threshold", "0.3");
  tavri::test::ScriptedPrompts prompts;
  // The answer has to be queued before restoreState, because the error box comes up inside that
  // call.
  prompts.answer(QMessageBox::Ok);
  mzRange().restoreState(state);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Failed to load m/z intervals gone");
  EXPECT_FALSE(mzRange().getMzRange());
}

}  // namespace
