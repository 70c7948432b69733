#include "src/ViewManager/Views/RocPlot/RocPlot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkChartXY.h>
#include <vtkPlot.h>
#include <vtkTable.h>
#include <vtkTooltipItem.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/MzIntervalDisplay.h"
#include "Common/SaveImageDialog.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/VtkExtensions/Plots/LinePlot2D.h"
#include "tavri/ms/Region.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class RocPlotTest : public tavri::test::PlotTestProject {
protected:
  void SetUp() override {
    PlotTestProject::SetUp();
    plot_.setModel(&model_);
  }

  void show() { tavri::test::showAndExpose(plot_); }

  QComboBox& box(int which) {
    return *plot_.findChild<QComboBox*>(which == 1 ? "regionBox1" : "regionBox2");
  }
  LinePlot2D& chart() { return *plot_.findChild<LinePlot2D*>("linePlot"); }
  QString hint() { return plot_.findChild<QLabel*>("hintLabel")->text(); }
  bool plotShown() { return plot_.findChild<QStackedWidget*>("stackedWidget")->currentIndex() == 0; }
  QToolBar& toolBar() { return *plot_.findChild<QToolBar*>("toolBar"); }
  QString title() { return chart().getTitle(); }

  void choose(int which, int index) { tavri::test::chooseWithKeys(box(which), index); }
  void click(QAction* action) { tavri::test::clickInToolBar(toolBar(), action); }
  QAction* action(const char* name) { return plot_.findChild<QAction*>(name); }

  QString intervalText(const MzImageModel& image) {
    return MzIntervalDisplay(image.getMzRange(), model_.getIntervalWidth().getUnit(), model_.getDisplayPrecision())
        .toString();
  }

  // The plots of the chart: the diagonal, then the curve's line and its crosses.
  vtkPlot* curve() { return chart().getChart()->GetPlot(1); }

  struct CurvePoints {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::string> tips;
  };
  // A against B on the shown tab: the curve's points and tool tips.
  CurvePoints showAAgainstB() {
    showRegion(a_);
    showRegion(b_);
    show();
    EXPECT_TRUE(plotShown());
    return {tavri::test::plotColumn(curve(), 0), tavri::test::plotColumn(curve(), 1),
            tavri::test::plotTexts(curve(), "Tooltips")};
  }

  RocPlot plot_;
};

TEST_F(RocPlotTest, WithoutTwoRegionsOrAnImageWithDataTheHintAsksForThem) {
  showImage(100);
  showRegion(a_);
  show();
  EXPECT_FALSE(plotShown());
  EXPECT_EQ(hint(), "To see a ROC curve select an m/z image and two Regions");
  QLabel* label = plot_.findChild<QLabel*>("hintLabel");
  EXPECT_TRUE(label->isVisible() && label->width() > 0 && label->height() > 0);
  EXPECT_FALSE(toolBar().isEnabled());

  // Two regions, but the current image has no interval and so no data.
  showRegion(b_);
  model_.getSpectraGroupModel().getMzImageModels().add();
  model_.getSpectraGroupModel().getMzImageModels().setCurrentIndex(1);
  EXPECT_FALSE(plotShown());
  EXPECT_EQ(hint(), "To see a ROC curve select an m/z image and two Regions");
  EXPECT_EQ(title(), "");
  EXPECT_EQ(chart().getCurveCount(), 1u) << "the diagonal alone";
}

TEST_F(RocPlotTest, TwoHalvesOfDifferentIntensitiesGiveAnAreaOfOne) {
  MzImageModel* image = showImage(100);
  showRegion(a_);
  showRegion(b_);
  show();
  ASSERT_TRUE(plotShown());
  EXPECT_EQ(box(1).currentText(), "A");
  EXPECT_EQ(box(2).currentText(), "B");
  EXPECT_EQ(title(), "AUC = 1.000, " + intervalText(*image));
  EXPECT_THAT(intervalText(*image).toStdString(), HasSubstr("±"));

  ASSERT_EQ(chart().getChart()->GetNumberOfPlots(), 3);
  vtkPlot* diagonal = chart().getChart()->GetPlot(0);
  EXPECT_STREQ(diagonal->GetInput()->GetColumnName(1), "m");
  EXPECT_THAT(tavri::test::plotColumn(diagonal, 0), ElementsAre(-0.05, 1.05));
  unsigned char rgb[3];
  diagonal->GetColor(rgb);
  EXPECT_THAT(std::vector<int>(rgb, rgb + 3), ElementsAre(0, 0, 0));
  curve()->GetColor(rgb);
  EXPECT_THAT(std::vector<int>(rgb, rgb + 3), ElementsAre(0, 0, 255));
  const auto x = tavri::test::plotColumn(curve(), 0);
  const auto y = tavri::test::plotColumn(curve(), 1);
  ASSERT_EQ(x.size(), 102u);
  EXPECT_EQ(x.front(), 0);
  EXPECT_EQ(y.front(), 0);
  EXPECT_EQ(x.back(), 1);
  EXPECT_EQ(y.back(), 1);
  // Below the largest threshold every spot of A is positive and every one of B negative.
  EXPECT_EQ(x[50], 0);
  EXPECT_EQ(y[50], 1);

  // What the user sees: the blue curve runs up the left edge and along the top.
  QImage screen = tavri::test::chartOnScreen(chart());
  tavri::test::keepPicture(screen, "RocPlot-areaOfOne");
  const auto pixel = [&](double px, double py) {
    const auto [sx, sy] = tavri::test::chartPixelOf(chart(), px, py);
    return QPoint(sx, screen.height() - 1 - sy);
  };
  const auto around = [](QPoint p) { return QRect(p - QPoint(3, 3), QSize(7, 7)); };
  const QRgb blue = qRgb(0, 0, 255);
  EXPECT_GT(tavri::test::countNear(screen, blue, 80, around(pixel(0, 0.5))), 0) << "up the left edge";
  EXPECT_GT(tavri::test::countNear(screen, blue, 80, around(pixel(0.5, 1))), 0) << "along the top";
  EXPECT_EQ(tavri::test::countNear(screen, blue, 80, around(pixel(0.75, 0.25))), 0) << "nothing below the diagonal";
  EXPECT_GT(tavri::test::countNear(screen, qRgb(0, 0, 0), 80, around(pixel(0.5, 0.5))), 0) << "the black diagonal";
}

TEST_F(RocPlotTest, EveryPointsToolTipStatesThatPointAndHoveringShowsIt) {
  showImage(100);
  const CurvePoints points = showAAgainstB();
  const auto& [x, y, tips] = points;
  ASSERT_EQ(tips.size(), 102u);
  for (std::size_t i = 0; i < tips.size(); ++i) {
    const QStringList lines = QString::fromStdString(tips[i]).split("\r\n");
    ASSERT_EQ(lines.size(), 3) << i;
    EXPECT_THAT(lines[0].toStdString(), StartsWith("Intensity: ")) << i;
    EXPECT_EQ(lines[1], "Sensitivity: " + QString::number(y[i], 'g', 6)) << i;
    EXPECT_EQ(lines[2], "1-Specificity: " + QString::number(x[i], 'g', 6)) << i;
  }
  // Thresholds from 1 to 2: the first point states the smallest, the last one the largest but one step.
  EXPECT_EQ(QString::fromStdString(tips[0]), "Intensity: 1\r\nSensitivity: 0\r\n1-Specificity: 0");
  EXPECT_EQ(QString::fromStdString(tips[101]), "Intensity: 2\r\nSensitivity: 1\r\n1-Specificity: 1");
  EXPECT_EQ(QString::fromStdString(tips[1]), "Intensity: 2\r\nSensitivity: 0\r\n1-Specificity: 0");

  // Where the curve turns at the top left, the tool tip is that of a point lying there.
  tavri::test::hoverInChart(chart(), tavri::test::chartPixelOf(chart(), 0, 1));
  auto* xy = vtkChartXY::SafeDownCast(chart().getChart());
  ASSERT_TRUE(xy->GetTooltip()->GetVisible());
  const std::string shown = xy->GetTooltip()->GetText();
  std::vector<std::string> there;
  for (std::size_t i = 0; i < tips.size(); ++i) {
    if (x[i] == 0 && y[i] == 1) there.push_back(tips[i]);
  }
  EXPECT_THAT(there, testing::Contains(shown));
  EXPECT_THAT(shown, HasSubstr("Sensitivity: 1\r\n1-Specificity: 0"));
}

// Every spot a value of its own: the curve is a staircase of steps of 0.02, and the tool tip
// over each of its points is that point's, wherever on the curve the pointer rests.
TEST_F(RocPlotTest, HoveringAnyPointOfTheCurveShowsThatVeryPoint) {
  showImage(600);
  const CurvePoints points = showAAgainstB();
  const auto& [x, y, tips] = points;
  ASSERT_EQ(tips.size(), 102u);
  auto* xy = vtkChartXY::SafeDownCast(chart().getChart());
  for (std::size_t i : {5u, 20u, 37u, 50u, 64u, 81u, 95u}) {
    // Points that share the place show the same numbers; the thresholds of a place may differ.
    std::vector<std::string> there;
    for (std::size_t k = 0; k < tips.size(); ++k) {
      if (x[k] == x[i] && y[k] == y[i]) there.push_back(tips[k]);
    }
    // Zoomed in about the point, as a user does to tell neighbours 0.02 apart.
    click(action("actionReset_Zoom"));
    for (int step = 0; step < 6; ++step) {
      tavri::test::wheelInChart(chart(), tavri::test::chartPixelOf(chart(), x[i], y[i]), true);
    }
    tavri::test::hoverInChart(chart(), tavri::test::chartPixelOf(chart(), x[i], y[i]));
    ASSERT_TRUE(xy->GetTooltip()->GetVisible()) << i;
    const std::string shown = xy->GetTooltip()->GetText();
    EXPECT_THAT(there, testing::Contains(shown)) << i;
    EXPECT_THAT(shown, HasSubstr("\r\nSensitivity: " + QString::number(y[i], 'g', 6).toStdString() +
                                 "\r\n1-Specificity: " + QString::number(x[i], 'g', 6).toStdString()))
        << i;
  }
  // A spot of A lies above one of B exactly when its row is lower: 45 of the 100 pairs of rows.
  EXPECT_THAT(title().toStdString(), StartsWith("AUC = 0.450, "));

  // Another pair draws another curve: the tool tip of a point of the old one goes with it.
  showRegion(c_);
  choose(2, 2);
  ASSERT_TRUE(plotShown());
  EXPECT_FALSE(xy->GetTooltip()->GetVisible());
}

TEST_F(RocPlotTest, EqualIntensitiesGiveAnAreaOfOneHalf) {
  showImage(100);
  MzImageModel* constant = showImage(300);
  model_.getSpectraGroupModel().getMzImageModels().setCurrent(constant);
  showRegion(a_);
  showRegion(b_);
  show();
  ASSERT_TRUE(plotShown());
  EXPECT_EQ(title(), "AUC = 0.500, " + intervalText(*constant));
}

TEST_F(RocPlotTest, OverlapsAreLeftOutWithAWarningAndSubsetsGiveNoCurve) {
  showImage(100);
  showRegion(a_);
  showRegion(c_);
  showRegion(d_);
  show();
  // A against C: the shared spots are left out, the rest of A has 2 and the rest of C 1.
  ASSERT_TRUE(plotShown());
  EXPECT_EQ(box(2).currentText(), "C");
  EXPECT_EQ(title().toStdString(), "WARNING: Regions are not disjoint, ignoring intersectionAUC = 1.000, " +
                                       intervalText(*model_.getSpectraGroupModel().getMzImageModels().at(0)).toStdString());

  choose(2, 0);
  EXPECT_FALSE(plotShown());
  EXPECT_EQ(hint(), "WARNING: The selected Regions are subsets, no ROC calculation possible");
  EXPECT_TRUE(toolBar().isEnabled()) << "the user can choose again";
  choose(2, 2);
  EXPECT_EQ(hint(), "WARNING: The selected Regions are subsets, no ROC calculation possible") << "D lies inside A";
  choose(1, 2);
  choose(2, 0);
  EXPECT_EQ(hint(), "WARNING: The selected Regions are subsets, no ROC calculation possible") << "and the other way";
}

// Only the first five rows of spots have spectra in the shown group: B reaches beyond them.
TEST_F(RocPlotTest, ARegionWithSpotsOutsideTheSpectraGroupIsNamed) {
  std::vector<std::vector<float>> spectra(50, std::vector<float>{1, 1, 1, 1, 1, 1});
  for (std::size_t k = 0; k < spectra.size(); ++k) spectra[k][0] = k % 10 < 5 ? 2.0f : 1.0f;
  std::vector<tavri::test::SpotPlace> places;
  for (std::uint64_t k = 0; k < 50; ++k) places.push_back({0, k % 10, k / 10});
  const auto smaller = tavri::test::buildProjectAt(folder_.file("smaller.tvl"), {100, 200, 300, 400, 500, 600}, spectra,
                                                   places, {tavri::ms::TransformMatrix()});
  // Spectra groups are told apart by their path, the same in both projects.
  model_.getSpectraGroupModel().setSpectraGroup(nullptr);
  model_.getSpectraGroupModel().setSpectraGroup(smaller->getSpectraGroups());
  showImage(100);
  showRegion(d_);
  showRegion(b_);
  show();
  EXPECT_FALSE(plotShown());
  choose(1, 0);
  choose(2, 1);
  EXPECT_EQ(hint(), "WARNING: Missing Spectra for Region 2");
  choose(1, 1);
  choose(2, 0);
  EXPECT_EQ(hint(), "WARNING: Missing Spectra for Region 1");
}

TEST_F(RocPlotTest, AfterABulkChangeTheFirstPairThatGivesACurveIsChosen) {
  showImage(100);
  show();
  ModelList<RegionModel>& regions = model_.getRegions();
  regions.beginBulkChange();
  for (const auto& region : {d_, a_, b_}) regions.add()->setRegion(region);
  regions.endBulkChange();
  settle();
  ASSERT_TRUE(plotShown());
  // D against A is a subset; D against B is the first pair with a curve.
  EXPECT_EQ(box(1).currentText(), "D");
  EXPECT_EQ(box(2).currentText(), "B");
  EXPECT_THAT(title().toStdString(), StartsWith("AUC = 1.000, "));
}

TEST_F(RocPlotTest, ARenamedOrRemovedRegionLeavesTheChoices) {
  showImage(100);
  showRegion(a_);
  RegionModel* b = showRegion(b_);
  showRegion(c_);
  show();
  ASSERT_EQ(box(1).count(), 3);
  model_.getRegions().remove(b);
  EXPECT_EQ(box(1).count(), 2);
  EXPECT_EQ(box(2).count(), 2);
  EXPECT_EQ(box(2).findText("B"), -1);
  EXPECT_TRUE(plotShown()) << "A against C";
}

TEST_F(RocPlotTest, AScreenshotIsOfferedUpToFullHdAndAnUnwritableFileIsSaid) {
  showImage(100);
  showRegion(a_);
  showRegion(b_);
  show();
  ASSERT_TRUE(plotShown());
  const QString file = QString::fromStdString(folder_.file("roc.png"));
  const QString unwritable = QString::fromStdString(folder_.file("missing/roc.png"));
  tavri::test::ScriptedPrompts prompts;
  int maximumWidth = 0;
  int maximumHeight = 0;
  QStringList filters;
  // The size offered is the tab's own.
  const auto answerSize = [&](SaveImageDialog& dialog) {
    maximumWidth = dialog.findChild<QSpinBox*>("widthBox")->maximum();
    maximumHeight = dialog.findChild<QSpinBox*>("heightBox")->maximum();
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  };
  prompts.answerDialog<SaveImageDialog>(answerSize);
  prompts.answerDialog<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    tavri::test::answerFileDialog(dialog, file);
  });
  click(action("actionSave_screenshot"));
  EXPECT_EQ(maximumWidth, 1920);
  EXPECT_EQ(maximumHeight, 1080);
  EXPECT_THAT(filters, ElementsAre("PNG File (*.png)", "JPEG File (*.jpg)", "TIFF File (*.tiff)"));
  const QImage saved(file);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), plot_.size());
  tavri::test::keepPicture(saved, "RocPlot-screenshot");
  EXPECT_GT(tavri::test::countNear(saved, qRgb(0, 0, 255), 80, saved.rect()), 100) << "the curve is in it";

  prompts.answerDialog<SaveImageDialog>(answerSize);
  prompts.answerFile(unwritable);
  prompts.answer(QMessageBox::Ok);
  click(action("actionSave_screenshot"));
  ASSERT_EQ(prompts.asked().size(), 5u);
  EXPECT_EQ(prompts.asked()[4].kind, tavri::test::ScriptedPrompts::Kind::Warning);
  EXPECT_EQ(prompts.asked()[4].title, "Warning");
  EXPECT_EQ(prompts.asked()[4].text, "Unable to save screenshot:\r\n" + unwritable);
}

TEST_F(RocPlotTest, TheClipboardGetsThePictureOfTheChart) {
  showImage(100);
  showRegion(a_);
  showRegion(b_);
  show();
  QApplication::clipboard()->clear();
  click(action("actionCopy_to_clipboard"));
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), plot_.size());
  EXPECT_GT(tavri::test::countNear(copied, qRgb(0, 0, 255), 80, copied.rect()), 100);
  // Top row first: the title stands at the top, the curve's corner lies upper left.
  tavri::test::keepPicture(copied, "RocPlot-clipboard");
}

}  // namespace
