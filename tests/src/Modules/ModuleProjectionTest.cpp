/*
 * Projects spectra onto a stored PCA through the projection dialog and compares the scores with
 * those of the analysis itself. The analyses mostly come from analyse, which operates a second
 * dialog and runs its task before the projection dialog is shown; handMadePca stores one directly
 * where a record is needed that analyse does not give. A test then shows the dialog, checks
 * regions and calls project, or presses OK expecting a refusal. Both ways depend on the text
 * values recorded on the analysis, which several tests change or remove in between.
 */
#include "src/Modules/ModuleProjection.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <boost/numeric/ublas/matrix.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Common/tasks/TaskProcessor.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Modules/ModuleComponentAnalysis.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tests/src/Modules/ModuleDialogTest.h"

namespace tavri::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The fixture's project with the right half "R" beside A; the analyses to project onto are
// made by the component analysis dialog, as a user makes them.
class ModuleProjectionTest : public ModuleDialogTest<ModuleProjection> {
protected:
  // The base set-up goes first, so that R is added to a finished project.
  void SetUp() override {
    ModuleTestProject::SetUp();
    r_ = addRightHalf();
  }

  // The dialog is named in the lookup because analyse works with a second dialog that has children
  // of the same names, such as "regionTree".
  StorageObjectComboBox& analysisBox() { return childOf<StorageObjectComboBox>(dialog_, "componentAnalysisBox"); }
  RegionTreeWidget& tree() { return childOf<RegionTreeWidget>(dialog_, "regionTree"); }

  /// The analysis the component analysis dialog stores under the name over A and R, as the
  /// method and normalisation (empty: none) say.
  std::shared_ptr<ms::ComponentAnalysis> analyse(const std::string& name, const QString& method,
                                                 const QString& normalization = {}, const QString& denoising = "None") {
    // A dialog of its own, which is gone when the function returns. It shares only the model with
    // the projection dialog, so the stored analysis is what the two have in common.
    ModuleComponentAnalysis dialog(&model_, nullptr);
    show(dialog);
    typeResultName(dialog, QString::fromStdString(name));
    checkRegion(childOf<RegionTreeWidget>(dialog, "regionTree"), "A");
    checkRegion(childOf<RegionTreeWidget>(dialog, "regionTree"), "R");
    choose(childOf<MzRangeSelector>(dialog, "mzRangeSelector"), "Six");
    // An empty name picks the entry that stands for no normalization.
    choose(childOf<StorageObjectComboBox>(dialog, "normalizationBox"), normalization);
    chooseItem(childOf<QComboBox>(dialog, "methodBox"), method);
    chooseItem(childOf<QComboBox>(dialog, "denoisingBox"), denoising);
    typeInto(childOf<QSpinBox>(dialog, "componentsBox"), 2);
    if (!runFrom<Task>(dialog)) return nullptr;
    // The projection's tests count their own tasks.
    tasks_.clear();
    // The result is fetched from the storage by name. Null comes back when no task ran, when
    // nothing has the name, or when the object is not a component analysis, so callers check
    // before they use it.
    const auto found = objectsNamed(name);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ms::ComponentAnalysis>(found[0]);
  }
  /// The names the analysis box lists, in its order.
  std::vector<std::string> offered() {
    std::vector<std::string> names;
    analysisBox().showPopup();
    StorageObjectListWidget& popup = *analysisBox().getPopup();
    auto* view = popup.findChild<QAbstractItemView*>("objectListView");
    for (int row = 0; view && row < view->model()->rowCount(); ++row) {
      const auto object = popup.getObject(view->model()->index(row, 0));
      names.push_back(object ? object->getName().toString() : std::string("<none>"));
    }
    // Closes the popup again, so that it does not stay open over the dialog for the steps that
    // follow.
    QTest::keyClick(view, Qt::Key_Escape);
    return names;
  }
  /// Presses OK over the checked regions; the result named "projected", once the task ran.
  std::shared_ptr<ms::ComponentAnalysis> project() {
    // The dialog must be shown and its regions checked before this call; only the name is still
    // filled in here.
    typeResultName(dialog_, "projected");
    if (!runFrom<Task>(dialog_)) return nullptr;
    const auto found = objectsNamed("projected");
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : std::dynamic_pointer_cast<ms::ComponentAnalysis>(found[0]);
  }
  /// The result's scores equal the analysis's own, spot by spot, within 1e-4 of the largest.
  static void expectSameScores(const ms::ComponentAnalysis& analysis, const ms::ComponentAnalysis& projected) {
    const auto expected = analysis.getCoefficients();
    const auto scores = projected.getCoefficients();
    // Scores are compared column by column, which means something only if both results list the
    // same spots in the same order. The sizes are compared next, as the loops index both matrices
    // with the bounds of one. A failed ASSERT ends this helper only; the calling test goes on.
    ASSERT_EQ(projected.getSpots(), analysis.getSpots());
    ASSERT_EQ(scores.size1(), expected.size1());
    ASSERT_EQ(scores.size2(), expected.size2());
    double largest = 0;
    for (std::size_t i = 0; i < expected.size1(); ++i) {
      for (std::size_t j = 0; j < expected.size2(); ++j) largest = std::max(largest, std::abs(expected(i, j)));
    }
    // The tolerance scales with the largest score: 50 would allow a difference of 0.005. If the
    // expected scores were all zero, two empty results would agree and prove nothing, so that is
    // ruled out first.
    ASSERT_GT(largest, 0.0);
    for (std::size_t i = 0; i < expected.size1(); ++i) {
      for (std::size_t j = 0; j < expected.size2(); ++j) {
        ASSERT_NEAR(scores(i, j), expected(i, j), 1e-4 * largest) << "component " << i << ", spot " << j;
      }
    }
  }
  /// A PCA with the record the dialog reads, stored by hand (old analyses lack intervals).
  std::shared_ptr<ms::PCA> handMadePca(const std::string& name, const ms::MzRange::Range& intervals) {
    const auto axis = storage_->getSpectraGroups()->getGlobalMassAxis();
    // Zeros are enough for the contents, since the tests that use this analysis only list it or
    // have it refused and never project onto it.
    ms::StorageMatrix base(2, 6, 0.0);
    ms::StorageMatrix coefficients(2, 2, 0.0);
    auto pca = storage_->addPca(*axis, ms::ObjectName(name), base, coefficients, intervals, {1, 1}, {}, {}, {},
                                {0, 1}, nullptr, 0, 0);
    // The box offers an analysis by this exact text. The denoising is recorded as well, so that a
    // refusal of an analysis without intervals is about the intervals and not about a missing
    // strength.
    pca->setMetaValue("Tool/Parameters/Algorithm", "PCA");
    pca->setMetaValue("Tool/Parameters/Denoising", "None");
    return pca;
  }

  // The right half, checked beside A; its id is expected as the third input of a projection.
  std::shared_ptr<ms::Region> r_;
};

TEST_F(ModuleProjectionTest, ShowsOnlyItsAnalysisAndRegions) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "PCA Projection (DEV)");
  EXPECT_TRUE(analysisBox().isVisible() && analysisBox().height() > 0);
  EXPECT_TRUE(tree().isVisible() && tree().height() > 0);
  for (const char* hidden : {"normalizationBox", "intervalWidthBox", "parametersGroupBox"}) {
    // The widgets exist but are hidden. Looking for the pointer first keeps a renamed or missing
    // widget from passing as a hidden one.
    auto* widget = dialog_.findChild<QWidget*>(hidden);
    ASSERT_NE(widget, nullptr) << hidden;
    EXPECT_FALSE(widget->isVisible()) << hidden;
  }
}

TEST_F(ModuleProjectionTest, OffersOnlyAnalysesRecordedAsPcaAndMakesTheFirstCurrent) {
  // The pLSA is made before the PCA, so the first analysis made is not the first one offered.
  const auto plsa = analyse("plsa", "pLSA with random initialization");
  const auto pca = analyse("pca", "PCA");
  ASSERT_TRUE(plsa && pca);
  // Recorded under another method text: not a PCA of this dialog.
  handMadePca("other", {{149, 151}})->setMetaValue("Tool/Parameters/Algorithm", "PCA (scaled)");
  handMadePca("second", {{149, 151}});
  // The side panel shows the pLSA, which the box does not offer.
  model_.getComponentAnalysisModel().setComponentAnalysis(plsa);
  show(dialog_);
  EXPECT_THAT(offered(), ElementsAre("pca", "second"));
  ASSERT_TRUE(analysisBox().getCurrentObject());
  EXPECT_EQ(analysisBox().getCurrentObject()->getId(), pca->getId());
}

TEST_F(ModuleProjectionTest, WithoutAnyPcaTheEmptyBoxIsMarked) {
  show(dialog_);
  typeResultName(dialog_, "projected");
  // Name and region are given, which leaves the missing analysis as the reason for the refusal.
  checkRegion(tree(), "A");
  pressOkExpectingRefusal(nullptr, "componentAnalysisBox");
}

TEST_F(ModuleProjectionTest, WithoutARegionTheTreeIsMarked) {
  // With a PCA present the analysis box has something to choose, so the mark has to land on the
  // tree.
  ASSERT_TRUE(analyse("pca", "PCA"));
  show(dialog_);
  typeResultName(dialog_, "projected");
  pressOkExpectingRefusal(nullptr, "regionTree");
}

struct ProjectionRefusalCase {
  const char* name;
  const char* error;
};

class ModuleProjectionRefusal : public ModuleProjectionTest, public testing::WithParamInterface<ProjectionRefusalCase> {};

TEST_P(ModuleProjectionRefusal, RefusesAndKeepsTheDialogOpen) {
  // The case name selects the preparation as well as naming the test. A new case needs its own
  // branch here, or it would run with no analysis at all. The preparation is finished before the
  // dialog is shown.
  const std::string which = GetParam().name;
  if (which == "OldAnalysis") {
    // Stored with an empty list of intervals, which is how the dialog recognises an old analysis.
    handMadePca("pca", {});
  } else if (which == "NoDenoising") {
    analyse("pca", "PCA")->removeMetaValue("Tool/Parameters/Denoising");
  } else if (which == "DenoisingInOtherCase") {
    // The recorded strength is matched with its capital letters, so the lower-case word counts as
    // unknown, just like a missing one.
    analyse("pca", "PCA")->setMetaValue("Tool/Parameters/Denoising", "weak");
  } else if (which == "NormalizationRemoved") {
    ASSERT_TRUE(analyse("pca", "PCA", "TIC"));
    // The analysis keeps the id of its normalization after the object itself is gone, so the
    // dialog finds a reference that leads nowhere. The fixture's own pointer is dropped with it.
    storage_->removeObject(*tic_);
    tic_ = nullptr;
  }
  show(dialog_);
  typeResultName(dialog_, "projected");
  checkRegion(tree(), "A");
  pressOkExpectingRefusal(GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleProjectionRefusal,
    testing::Values(
        ProjectionRefusalCase{"OldAnalysis", "Projection is not possible with old Component Analyses"},
        ProjectionRefusalCase{"NoDenoising", "Denoising strength can not be determined from the given component analysis"},
        ProjectionRefusalCase{"DenoisingInOtherCase",
                              "Denoising strength can not be determined from the given component analysis"},
        ProjectionRefusalCase{"NormalizationRemoved", "Normalization can not be determined from the given component analysis"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProjectionScoresCase {
  const char* name;
  const char* normalization;  // "": none
  const char* denoising;
};

// Runs the whole path from analysis to projection, once plain and once with normalization and
// denoising, both of which the projection has to take from the analysis, as the test sets neither
// in the dialog.
class ModuleProjectionScores : public ModuleProjectionTest, public testing::WithParamInterface<ProjectionScoresCase> {};

TEST_P(ModuleProjectionScores, OfTheAnalysedRegionsAreTheAnalysissOwn) {
  const auto& param = GetParam();
  const auto analysis = analyse("pca", "PCA", param.normalization, param.denoising);
  ASSERT_TRUE(analysis);
  show(dialog_);
  // The same two regions the analysis was made from. Projecting its own spectra must return its
  // own scores, and expectSameScores requires the same spots.
  checkRegion(tree(), "A");
  checkRegion(tree(), "R");
  const auto projected = project();
  ASSERT_TRUE(projected);
  EXPECT_THAT(reports_.errors, IsEmpty());
  EXPECT_THAT(reports_.warnings, IsEmpty());
  EXPECT_NE(std::dynamic_pointer_cast<ms::PCA>(projected), nullptr);
  expectSameScores(*analysis, *projected);
  // A missing key becomes a visible text, so a failure shows whether the value was absent or
  // merely different.
  auto meta = [&](const std::string& key) {
    return projected->hasMetaValue(key) ? projected->getMetaValue(key) : std::string("<absent>");
  };
  EXPECT_EQ(meta("Tool/Name"), "PCA Projection (DEV)");
  EXPECT_EQ(meta("Tool/Parameters/Denoising"), param.denoising);
  // The analysis is input 1 and the regions follow in order, A as 2 and R as 3. The normalization
  // has a key of its own outside this numbering, and without one that key must be missing
  // altogether.
  EXPECT_EQ(meta("Tool/Input Data/1"), analysis->getId());
  EXPECT_EQ(meta("Tool/Input Data/2"), a_->getId());
  EXPECT_EQ(meta("Tool/Input Data/3"), r_->getId());
  EXPECT_EQ(meta("Tool/Input Data/NormalizationID"), *param.normalization ? tic_->getId() : std::string("<absent>"));
  EXPECT_EQ(meta("Tool/Parameters/Interval processing mode"), "Maximum");
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleProjectionScores,
                         testing::Values(ProjectionScoresCase{"Plain", "", "None"},
                                         ProjectionScoresCase{"NormalizedAndDenoised", "TIC", "Medium"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleProjectionTest, UsesTheAnalysissIntervalProcessingModeOverTheProjects) {
  model_.setIntervalProcessingMode(ms::pipeline::IntervalProcessingMode::MEAN);
  const auto analysis = analyse("pca", "PCA");
  ASSERT_TRUE(analysis);
  // Makes sure the analysis recorded Mean before the project is switched to Maximum. From here on
  // the two disagree, so a projection that followed the project would record Maximum and fail the
  // last check.
  ASSERT_EQ(analysis->getMetaValue("Tool/Parameters/Interval processing mode"), "Mean");
  model_.setIntervalProcessingMode(ms::pipeline::IntervalProcessingMode::MAXIMUM);
  show(dialog_);
  checkRegion(tree(), "A");
  checkRegion(tree(), "R");
  const auto projected = project();
  ASSERT_TRUE(projected);
  EXPECT_THAT(reports_.warnings, IsEmpty());
  expectSameScores(*analysis, *projected);
  EXPECT_EQ(projected->getMetaValue("Tool/Parameters/Interval processing mode"), "Mean");
}

TEST_F(ModuleProjectionTest, WithoutARecordedModeUsesTheProjectsAndSaysSo) {
  model_.setIntervalProcessingMode(ms::pipeline::IntervalProcessingMode::MEAN);
  const auto analysis = analyse("pca", "PCA");
  ASSERT_TRUE(analysis);
  // Only the record is removed; the project stays at Mean, the mode the analysis was computed
  // with. Falling back to the project's mode therefore still gives equal scores, and the warning
  // is the one visible difference.
  analysis->removeMetaValue("Tool/Parameters/Interval processing mode");
  show(dialog_);
  checkRegion(tree(), "A");
  checkRegion(tree(), "R");
  const auto projected = project();
  ASSERT_TRUE(projected);
  EXPECT_THAT(reports_.warnings,
              ElementsAre("The component analysis records no interval processing mode; the project's mode is used"));
  expectSameScores(*analysis, *projected);
  EXPECT_EQ(projected->getMetaValue("Tool/Parameters/Interval processing mode"), "Mean");
}

}  // namespace
}  // namespace tavri::test
