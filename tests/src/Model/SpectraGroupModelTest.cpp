/*
 * Tests how the shown spectra group keeps its active normalization, m/z images and bookmark state
 * in step with an open project. The fixture builds a small project on disk and hands it to the
 * central model; a test then calls show() to select the group, changes something and checks both
 * the values and the signals. A normalization meant to be active on opening must be added and
 * marked before show(), as the group picks it at that moment. Two parameterized fixtures cover the
 * progress dialog and the painting while images are recalculated.
 */
#include "src/Model/SpectraGroupModel.h"

#include <QApplication>
#include <QTest>
#include <QSignalSpy>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/PendingPaint.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using Interval = MzImageModel::Interval;

// Fixture with a project of three spots on the bins 100 and 101. The interval 100.5 to 101.5 used
// below holds bin 101 alone, so an image shows 4, 8 and 1 before normalization.
class SpectraGroupModelTest : public testing::Test {
protected:
  // Opens the project without selecting its spectra group, which leaves a test free to add
  // normalizations or connect to signals before show().
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 101}, {{2, 4}, {6, 8}, {1, 1}}));
    storage_ = model_.getStorage();
  }
  void show() { group().setSpectraGroup(storage_->getSpectraGroups()); }
  SpectraGroupModel& group() { return model_.getSpectraGroupModel(); }
  // Signal names in the order they arrive.
  void record() {
    // The connections last as long as the group model, so a second record() would enter each
    // signal twice. Call it once, after the steps whose signals should not count.
    QObject::connect(&group(), &SpectraGroupModel::normalizationChanged, [this] { order_.push_back("norm"); });
    QObject::connect(&group(), &SpectraGroupModel::spectraGroupChanged, [this] { order_.push_back("group"); });
    QObject::connect(&group(), &SpectraGroupModel::nameChanged, [this] { order_.push_back("name"); });
  }

  // Declared before model_, so it is destroyed after it and outlives the model that works on the
  // file inside.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  // Keeps pointing to the project from SetUp even when a test hands model_ another storage.
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<std::string> order_;
};

TEST_F(SpectraGroupModelTest, OpeningSelectsTheActiveNormalisationBeforeAnnouncingTheGroup) {
  // RMS is added first but carries no mark, so finding TIC selected shows that the mark decides
  // and not the order of adding.
  storage_->addNormalization(tavri::ms::ObjectName("RMS"), {1, 1, 1}, 1);
  auto tic = storage_->addNormalization(tavri::ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
  tic->setMetaValue("active", "true");
  record();
  show();
  EXPECT_THAT(order_, testing::ElementsAre("norm", "group", "name"));
  ASSERT_TRUE(group().getNormalization());
  EXPECT_EQ(group().getNormalization()->getId(), tic->getId());
  EXPECT_THAT(group().getNormalizationFactors(), testing::ElementsAre(2.0F, 4.0F, 0.5F));
  EXPECT_THAT(group().getSpotList(), testing::ElementsAre(0u, 1u, 2u));
  EXPECT_THAT(group().getMassAxis(), testing::ElementsAre(100.0, 101.0));

  order_.clear();
  show();  // the same group again
  EXPECT_TRUE(order_.empty());
  EXPECT_EQ(group().getNormalization()->getId(), tic->getId());
}

TEST_F(SpectraGroupModelTest, ChoosingAnotherNormalisationMovesTheMarkAndDividesTheImages) {
  auto tic = storage_->addNormalization(tavri::ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
  auto rms = storage_->addNormalization(tavri::ms::ObjectName("RMS"), {4, 2, 1}, 1);
  tic->setMetaValue("active", "true");
  show();
  MzImageModel* image = group().getMzImageModels().at(0);
  image->setMzRange({Interval(100.5, 101.5)});
  // Spot 0 has 4 in bin 101, and its TIC factor of 2 makes that 2.
  EXPECT_EQ(image->getIntensities()[0], 2.0);

  QSignalSpy normalization(&group(), &SpectraGroupModel::normalizationChanged);
  group().setNormalization(rms);
  EXPECT_EQ(normalization.count(), 1);
  // The mark is a meta value on the normalization itself, so the old one has to lose it when the
  // new one gains it.
  EXPECT_FALSE(tic->hasMetaValue("active"));
  EXPECT_EQ(rms->getMetaValue("active"), "true");
  EXPECT_EQ(image->getIntensities()[0], 1.0);
  EXPECT_EQ(image->getIntensities()[1], 4.0);

  // Factors taken before a change keep their values: an image's read may still divide by them.
  const auto taken = group().getSharedNormalizationFactors();
  // Null stands for no normalization: the factors become 1 for the three spots and the image
  // returns to the raw 4, while taken still holds the RMS factors.
  group().setNormalization(nullptr);
  EXPECT_FALSE(rms->hasMetaValue("active"));
  EXPECT_THAT(group().getNormalizationFactors(), testing::ElementsAre(1.0F, 1.0F, 1.0F));
  EXPECT_THAT(*taken, testing::ElementsAre(4.0F, 2.0F, 1.0F));
  EXPECT_EQ(image->getIntensities()[0], 4.0);
}

TEST_F(SpectraGroupModelTest, NormalisationOfAnotherProjectIsIgnored) {
  show();
  // Bins, spots and the number of factors match the open project, so belonging to another project
  // is the one reason left to refuse this normalization.
  auto other = tavri::test::buildProject(folder_.file("other.tvl"), {100, 101}, {{2, 4}, {6, 8}, {1, 1}});
  auto foreign = other->addNormalization(tavri::ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
  QSignalSpy normalization(&group(), &SpectraGroupModel::normalizationChanged);
  group().setNormalization(foreign);
  EXPECT_EQ(normalization.count(), 0);
  EXPECT_FALSE(group().getNormalization());
  // The refusal has to come before the mark is written, or the other project would be changed.
  EXPECT_FALSE(foreign->hasMetaValue("active"));
}

// The parameter is the number of m/z images in the list.
class SpectraGroupModelDialogTest : public SpectraGroupModelTest, public testing::WithParamInterface<int> {};

// Looks for the progress dialog from inside a signal of the last image, since the dialog may be
// gone again by the time applyNormalization returns.
TEST_P(SpectraGroupModelDialogTest, ManyImagesShowTheNormalisationProgress) {
  show();
  auto& images = group().getMzImageModels();
  while (static_cast<int>(images.size()) < GetParam()) images.add();
  images.at(GetParam() - 1)->setMzRange({Interval(100.5, 101.5)});
  bool shown = false;
  QObject::connect(images.at(GetParam() - 1), &MzImageModel::instensitiesChanged, [&shown] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<ProgressReportDialog*>(widget) && widget->isVisible()) shown = true;
    }
  });
  group().applyNormalization(nullptr);
  EXPECT_EQ(shown, GetParam() >= 10);
}

// The two sides of the limit: 9 images must run without the dialog, 10 with it.
INSTANTIATE_TEST_SUITE_P(Counts, SpectraGroupModelDialogTest, testing::Values(9, 10));

// With one image (the opening's case) the image loops run the queued calls but draw nothing: the
// event loop draws the window once the change is complete.
struct SpectraGroupModelPaintCase {
  const char* name;
  std::function<void(TavriLabModel&)> change;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages; without
// it a case would appear as raw bytes.
void PrintTo(const SpectraGroupModelPaintCase& paintCase, std::ostream* os) { *os << paintCase.name; }

class SpectraGroupModelPaintTest : public SpectraGroupModelTest,
                                   public testing::WithParamInterface<SpectraGroupModelPaintCase> {};

TEST_P(SpectraGroupModelPaintTest, OneImageRunsTheQueuedCallsButLeavesThePaintingToTheEventLoop) {
  show();
  ASSERT_EQ(group().getMzImageModels().size(), 1u);
  tavri::test::PendingPaint window;
  // The window must be shown before the change, or counting zero paints afterwards would prove
  // nothing.
  ASSERT_TRUE(window.shown());
  GetParam().change(model_);
  EXPECT_TRUE(window.queuedRan());
  EXPECT_EQ(window.paints(), 0);
  QTRY_VERIFY(window.paints() > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SpectraGroupModelPaintTest,
    testing::Values(
        SpectraGroupModelPaintCase{"Normalisation",
                                   [](TavriLabModel& model) { model.getSpectraGroupModel().applyNormalization(nullptr); }},
        SpectraGroupModelPaintCase{"IntervalSettings",
                                   [](TavriLabModel& model) {
                                     // Width and mode are set on the central model, which is why a
                                     // case receives the whole TavriLabModel and not just the
                                     // group.
                                     model.setIntervalWidthAndProcessingMode(
                                         tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::PPM),
                                         tavri::ms::pipeline::IntervalProcessingMode::MEAN);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpectraGroupModelTest, AverageBinSizeAndIntervalsWithData) {
  // SetUp selects no group, so this is the empty state: a bin size of 0 and no data for the
  // interval.
  EXPECT_EQ(group().getAverageBinSize(), 0);
  EXPECT_FALSE(group().hasDataForAllIntervals({Interval(100, 101)}));
  std::vector<double> axis(10000);
  // Spreads 10000 bins evenly from 100 to 1100, which leaves 9999 gaps of about 0.10001.
  for (std::size_t i = 0; i < axis.size(); ++i) axis[i] = 100 + 1000.0 * static_cast<double>(i) / 9999.0;
  axis.back() = 1100;
  model_.setStorage(tavri::test::buildProject(folder_.file("wide.tvl"), axis, {std::vector<float>(10000, 1)}));
  // storage_ still refers to the project from SetUp, so the new group has to be fetched through
  // model_.
  group().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  // The span is divided by the number of bins, not of gaps: 1000 / 10000 = 0.1, whereas 1000 /
  // 9999 would fail this comparison.
  EXPECT_DOUBLE_EQ(group().getAverageBinSize(), 0.1);
  EXPECT_TRUE(group().hasDataForAllIntervals({Interval(200, 201), Interval(1099, 1100)}));
  // A single interval beyond the last bin at 1100 makes the whole answer false.
  EXPECT_FALSE(group().hasDataForAllIntervals({Interval(200, 201), Interval(1200, 1300)}));
}

TEST_F(SpectraGroupModelTest, ClearLeavesOneEmptyCurrentImage) {
  show();
  group().getMzImageModels().add();
  group().getMzImageModels().at(0)->setMzRange({Interval(100, 101)});
  // Recording starts here so that the signals of show() are left out.
  record();
  group().clear();
  EXPECT_THAT(order_, testing::ElementsAre("norm", "group", "name"));
  EXPECT_TRUE(group().isNull());
  EXPECT_TRUE(group().getSpotList().empty());
  EXPECT_TRUE(group().getNormalizationFactors().empty());
  ASSERT_EQ(group().getMzImageModels().size(), 1u);
  EXPECT_EQ(group().getMzImageModels().getCurrentModel(), group().getMzImageModels().at(0));
  EXPECT_TRUE(group().getMzImageModels().at(0)->getMzRange().empty());
}

TEST_F(SpectraGroupModelTest, BookmarkRestoresGroupNormalisationAndImages) {
  auto tic = storage_->addNormalization(tavri::ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
  show();
  group().setNormalization(tic);
  group().getMzImageModels().at(0)->setMzRange({Interval(100.5, 101.5)});
  tavri::ms::MetaInformation state;
  group().saveState(state);
  const std::string image = group().getMzImageModels().at(0)->getName();
  EXPECT_EQ(state.getValue("SpectraGroup/ID"), storage_->getSpectraGroups()->getId());
  EXPECT_EQ(state.getValue("SpectraGroup/NormalizationID"), tic->getId());
  EXPECT_EQ(state.getValue("SpectraGroup/MzImages/00000/MzRange"), "[100.5,101.5]");

  // Without this clear, the checks below could pass on values that had never left the model.
  model_.getSpectraGroupModel().clear();
  group().restoreState(state);
  EXPECT_EQ(group().getId(), storage_->getSpectraGroups()->getId());
  EXPECT_EQ(group().getNormalization()->getId(), tic->getId());
  ASSERT_EQ(group().getMzImageModels().size(), 1u);
  // Bin 101 holds 4, 8 and 1; divided by 2, 4 and 0.5 each spot gives 2. A lost normalization or a
  // wrong bin would show up as other numbers.
  EXPECT_THAT(std::vector<double>(group().getMzImageModels().at(0)->getIntensities().begin(),
                                  group().getMzImageModels().at(0)->getIntensities().end()),
              testing::ElementsAre(2.0, 2.0, 2.0));
}

TEST_F(SpectraGroupModelTest, BookmarkOfAVanishedGroupWarnsAndShowsNone) {
  show();
  tavri::ms::MetaInformation state;
  state.setValue("SpectraGroup/ID", "no-such-id");
  tavri::test::ScriptedPrompts prompts;
  // Scripted before the call, because the message box opens inside restoreState.
  prompts.answer(QMessageBox::Ok);
  group().restoreState(state);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Failed to load SpectraGroup no-such-id");
  EXPECT_TRUE(group().isNull());
}

TEST_F(SpectraGroupModelTest, StorageChangesRefreshTheGroupAndClearingTheCentralModelEmptiesIt) {
  show();
  QSignalSpy name(&group(), &SpectraGroupModel::nameChanged);
  model_.notifyStorageUpdated("", "");
  // The same group is still in the project, so the refresh has no new name to announce.
  EXPECT_EQ(name.count(), 0);
  EXPECT_FALSE(group().isNull());
  model_.clear();
  EXPECT_TRUE(group().isNull());
  EXPECT_EQ(name.count(), 1);
}

}  // namespace
