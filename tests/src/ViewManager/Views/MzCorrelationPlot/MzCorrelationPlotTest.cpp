/*
 * Drives the correlation plot view the way a user would, through tool bar clicks, key choices and
 * chart drags, and checks the scatter, histograms, table, clipboard and stored region that result.
 * The fixture hands the view the spectra group model; showImage and showRegion then change what is
 * shown, and the view is expected to follow. Helpers reach the child widgets by object name and
 * turn plots and cells into plain values to compare. Images are picked by bin and numbered in the
 * order they were shown, so that order fixes the indices used in the choices.
 */
#include "src/ViewManager/Views/MzCorrelationPlot/MzCorrelationPlot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <vtkChart.h>
#include <vtkImageData.h>
#include <vtkPlot.h>
#include <vtkTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "Common/VtkImageFiles.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/VtkExtensions/Plots/HistogramPlot.h"
#include "src/VtkExtensions/Plots/ScatterPlot2D.h"
#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;

// Joins the view under test to the shared plot test project. Point positions, region sizes and
// expected colours in the tests rest on that project's data, so a change there must be carried
// over here.
class MzCorrelationPlotTest : public tavri::test::PlotTestProject {
protected:
  // The base step is called by hand because gtest runs just the most derived SetUp.
  void SetUp() override {
    PlotTestProject::SetUp();
    plot_.setModel(&model_.getSpectraGroupModel());
  }

  void show() { tavri::test::showAndExpose(plot_); }
  // findChild returns null for a name the view does not use, and the helpers that return
  // references dereference its result at once. Renaming a child widget of the view therefore means
  // renaming it here too.
  QToolBar& toolBar() { return *plot_.findChild<QToolBar*>("toolBar"); }
  QAction* action(const char* name) { return plot_.findChild<QAction*>(name); }
  void click(const char* name) { tavri::test::clickInToolBar(toolBar(), action(name)); }
  QComboBox& choice(const char* name) { return *plot_.findChild<QComboBox*>(name); }
  ScatterPlot2D& scatter() { return *plot_.findChild<ScatterPlot2D*>("scatterPlot"); }
  HistogramPlot& histogram(const char* name) { return *plot_.findChild<HistogramPlot*>(name); }
  QTableView& table() { return *plot_.findChild<QTableView*>("correlationTable"); }
  // Page 0 holds the plot and page 1 the hint, as the first test checks on both sides of showing
  // an image.
  int page() { return plot_.findChild<QStackedWidget*>("stackedWidget")->currentIndex(); }
  vtkChart& chart() { return *scatter().getChart(); }

  // The scatter's line plot, or null.
  vtkPlot* line() {
    // The line is found by the name of column 1 of its input table, its y column, and not by its
    // place in the chart. An array without a name gives null, which must be ruled out before the
    // std::string is built.
    for (vtkIdType i = 0; i < chart().GetNumberOfPlots(); ++i) {
      vtkPlot* plot = chart().GetPlot(i);
      const char* name = plot->GetInput()->GetColumnName(1);
      if (name && std::string(name) == "Line of best fit") return plot;
    }
    return nullptr;
  }

  // The colour the scatter gives the point at a position.
  QColor colorOf(std::size_t position) {
    // Groups hold positions in the plotted points, and the colours run parallel to the groups. A
    // position equals the spot's number only while all spots are plotted: with B alone, position 0
    // is spot 5. The first group holding the position decides, and a position in no group gives an
    // invalid colour.
    const auto& groups = scatter().getGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (std::find(groups[g].begin(), groups[g].end(), position) != groups[g].end()) return scatter().getGroupColors()[g];
    }
    return QColor();
  }

  std::vector<std::string> ellipseNames() {
    std::vector<std::string> names;
    for (const auto& ellipse : scatter().getEllipses()) names.push_back(ellipse.name());
    return names;
  }

  // x against y: the images of the two bins, shown in this order.
  void plotBins(double x, double y) {
    // Expects that no image has been shown yet: x then stands at index 0 in both choices and y at
    // index 1. The x choice is left at its first entry and the y choice is moved to the second.
    showImage(x);
    showImage(y);
    show();
    tavri::test::chooseWithKeys(choice("yImageChoice"), 1);
  }

  QString cell(int row, int column) { return table().model()->index(row, column).data().toString(); }
  // A cell without a background would give a default brush, whose colour is black, so it cannot
  // pass for the red or grey the tests expect.
  QColor cellColor(int row, int column) {
    return table().model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
  }
  QString header(Qt::Orientation orientation, int section) {
    return table().model()->headerData(section, orientation).toString();
  }

  // Being a member of the derived class, the view is destroyed before the base's members, so the
  // model given to it in SetUp outlives it.
  MzCorrelationPlot plot_;
};

// The image comes after the view is already on screen, so this also checks that an open view
// leaves the hint by itself.
TEST_F(MzCorrelationPlotTest, WithoutAnImageTheHintShowsAndTheToolBarIsOff) {
  show();
  EXPECT_EQ(page(), 1);
  auto* hint = plot_.findChild<QLabel*>("hintLabel");
  EXPECT_EQ(hint->text(), "To see an m/z correlation plot load at least one m/z image.");
  EXPECT_TRUE(hint->isVisible() && hint->width() > 0);
  EXPECT_FALSE(toolBar().isEnabled());

  showImage(100);
  EXPECT_EQ(page(), 0);
  EXPECT_TRUE(toolBar().isEnabled());
  EXPECT_EQ(choice("xImageChoice").count(), 1);
  EXPECT_EQ(choice("yImageChoice").count(), 1);
  EXPECT_TRUE(scatter().isVisible() && scatter().height() > 0);
}

// With a single image both choices can hold nothing else, so x and y are the same values and the
// correlation is exactly 1. The line has two points, hence two values in each column and two
// descriptions.
TEST_F(MzCorrelationPlotTest, AnImageAgainstItselfLiesOnTheLineOfSlopeOne) {
  showImage(100);
  show();
  EXPECT_EQ(scatter().getTitle(), "m/z Correlation Plot, correlation value: 1");
  EXPECT_EQ(scatter().getPointCount(), 100u);
  ASSERT_NE(line(), nullptr);
  // From the smallest intensity to the largest, at y = x.
  EXPECT_THAT(tavri::test::plotColumn(line(), 0), ElementsAre(1, 2));
  EXPECT_THAT(tavri::test::plotColumn(line(), 1), ElementsAre(1, 2));
  EXPECT_THAT(tavri::test::plotTexts(line(), "Desc"), ElementsAre("Line of best fit", "Line of best fit"));
  // Tool tips count spots from 1.
  EXPECT_EQ(tavri::test::plotTexts(chart().GetPlot(0), "Desc").front(),
            "Spectrum index: 1\nx-intensity: 2.000000\ny-intensity: 2.000000");
}

// Image 300 has the same intensity in all spots. Without spread in x there is neither a slope nor
// a correlation, as both would divide by a variance of zero; the points themselves must still be
// drawn.
TEST_F(MzCorrelationPlotTest, EqualXIntensitiesDrawNoLineAndSayNoValue) {
  plotBins(300, 100);
  EXPECT_EQ(choice("xImageChoice").currentIndex(), 0);
  EXPECT_EQ(scatter().getTitle(), "m/z Correlation Plot, correlation value: n/a");
  EXPECT_EQ(line(), nullptr);
  EXPECT_EQ(scatter().getPointCount(), 100u);
}

TEST_F(MzCorrelationPlotTest, RegionColoursGoToTheLaterRegionAndEveryRegionsEllipseTakesAllItsPoints) {
  showRegion(a_);
  showRegion(c_);
  // No restriction to regions is set, so all spots are plotted and a spot's number is also its
  // position, which colorOf and the sums over A below rely on.
  plotBins(400, 500);
  click("actionEncode_marker_by_region_color");
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 2);
  // Spot 4 lies in A and in C, spot 0 in A alone, spot 5 in C alone, spot 9 in B, which is not shown.
  EXPECT_EQ(colorOf(4), QColor(0, 255, 0));
  // A is red and C green, and C was shown later, so the shared spot 4 above is green while spot 0
  // stays red.
  EXPECT_EQ(colorOf(0), QColor(255, 0, 0));
  EXPECT_EQ(colorOf(5), QColor(0, 255, 0));
  EXPECT_EQ(colorOf(9), QColor(150, 150, 150));
  EXPECT_THAT(ellipseNames(), ElementsAre("95% error ellipse for Regions", "95% error ellipse for A",
                                          "95% error ellipse for C"));
  const auto& ellipses = scatter().getEllipses();
  EXPECT_EQ(ellipses[0].color(), QColor(150, 150, 150));
  // The ellipses are darker than the markers: three quarters of 255 is 191.25, cut to 191.
  EXPECT_EQ(ellipses[1].color(), QColor(191, 0, 0));
  EXPECT_EQ(ellipses[2].color(), QColor(0, 191, 0));
  // A's ellipse is centred on the mean of all of A's points, spot 4 among them.
  const auto outline = ellipses[1].outlinePoints(64);
  // The mean of the 64 outline points stands for the centre, which holds as long as they are
  // spread evenly over the full turn.
  double cx = 0;
  double cy = 0;
  for (const auto& [x, y] : outline) {
    cx += x / 64;
    cy += y / 64;
  }
  // The mean is summed in parts of 1/50, so 50 must stay the number of A's spots. Spot 4 is drawn
  // in C's colour, so an ellipse made from the marker groups would miss it and lie off this
  // centre.
  double mx = 0;
  double my = 0;
  for (const std::uint64_t spot : a_->getSpots()) {
    mx += scatter().getX()[spot] / 50;
    my += scatter().getY()[spot] / 50;
  }
  EXPECT_NEAR(cx, mx, 1e-4);
  EXPECT_NEAR(cy, my, 1e-4);
  tavri::test::keepPicture(vtkImageToQImage(plot_.composeImage(900, 600)), "MzCorrelationPlot-regionColours");

  // Entry 0 of the choice stands for no ellipses. Colouring the markers is a separate switch and
  // must not go off with them.
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 0);
  EXPECT_TRUE(scatter().getEllipses().empty());
  EXPECT_EQ(colorOf(4), QColor(0, 255, 0)) << "the markers keep their colours";
}


// The spots' own values against the pattern of four: spot k at (k + 1, (3, 2, 1, 2)[k % 4]).
TEST_F(MzCorrelationPlotTest, AClickOnAPointMakesItsSpotTheActiveSpot) {
  // The action for saving is off until something is selected, so it is read before and after the
  // click.
  plotBins(600, 400);
  EXPECT_FALSE(action("actionSave_as_Region")->isEnabled());
  // Spot 37 lies at x = 37 + 1 = 38, and 37 % 4 = 1 picks y = 2 from the pattern.
  const auto at = tavri::test::chartPixelOf(scatter(), 38, 2);
  // Press and release at the same pixel make the drag a plain click.
  tavri::test::dragInChart(scatter(), at, at, 0);
  EXPECT_EQ(model_.getActiveSpot(), 37u);
  EXPECT_TRUE(action("actionSave_as_Region")->isEnabled());
}

TEST_F(MzCorrelationPlotTest, SavingTheSelectionStoresEachSpotOnceUnderTheChosenRegion) {
  plotBins(600, 400);
  // Zoomed out to see the points at the edges, then spots 10 to 19 in a box: the second row.
  tavri::test::wheelInChart(scatter(), tavri::test::chartPixelOf(scatter(), 50, 2), false);
  // With x = k + 1, the range 10.5 to 20.5 takes x from 11 to 20, and 0.9 to 3.1 takes all of y =
  // 1, 2 and 3. The corners lie between points, so a pixel of rounding neither adds nor loses a
  // spot.
  tavri::test::dragInChart(scatter(), tavri::test::chartPixelOf(scatter(), 10.5, 3.1),
                           tavri::test::chartPixelOf(scatter(), 20.5, 0.9), 0);
  ASSERT_TRUE(action("actionSave_as_Region")->isEnabled());
  // The answer must be in place before the click on the action below, since that click opens the
  // dialog. The checks inside run while the dialog is open.
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save selected Spots as Region");
    EXPECT_EQ(dialog.findChild<QLabel*>("infoLabel")->text(), "Enter a name for the new Region");
    auto* name = dialog.findChild<QLineEdit*>("saveNameBox");
    EXPECT_EQ(name->placeholderText(), "Enter a name for the new Region");
    QTest::keyClicks(name, "Second row");
    auto* tree = dialog.findChild<QTreeView*>("regionsTree");
    tree->expandAll();
    // Only the root holds every spot of the row.
    EXPECT_EQ(tavri::test::regionTreeOfferedRows(*tree->model()).front(), "Regions");
    const QModelIndex root = tavri::test::regionTreeRow(*tree->model(), "Regions");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(root).center());
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  tavri::test::clickInToolBar(toolBar(), action("actionSave_as_Region"));
  settle();
  const auto storage = model_.getStorage();
  std::shared_ptr<tavri::ms::Region> saved;
  // The region is looked up among the root's direct children, which also proves that it was stored
  // under the parent chosen in the tree. A child of another type casts to null and fails the
  // assertion below.
  for (const auto& child : storage->getChildRegions(*storage->getRootRegion())) {
    if (child->getName().toString() == "Second row") saved = std::dynamic_pointer_cast<tavri::ms::Region>(child);
  }
  ASSERT_NE(saved, nullptr);
  // The arguments name columns 0 to 9 of row 1, that is spots 10 to 19. Comparing whole lists
  // catches a missing spot as well as a repeated one.
  EXPECT_EQ(saved->getSpots(), tavri::ms::SpotList(tavri::test::plotTestSpots(0, 10, 1, 2)));
  EXPECT_EQ(saved->getMetaValue("Created from name"),
            model_.getSpectraGroupModel().StorageObjectBasicInformation::getName().toStdString());
  EXPECT_FALSE(saved->getMetaValue("Created from name").empty());
  EXPECT_EQ(saved->getColor(), "#ff0000");
}

TEST_F(MzCorrelationPlotTest, WithVisibleRegionsOnAndNoneShownNothingIsLeftOfTheWholePlot) {
  plotBins(400, 500);
  click("actionShow_Histograms");
  // Makes sure there was something to remove; otherwise the zeros below would prove nothing.
  ASSERT_GT(chart().GetNumberOfPlots(), 0);
  click("actionOnly_use_visible_regions");
  EXPECT_EQ(chart().GetNumberOfPlots(), 0);
  EXPECT_EQ(scatter().getPointCount(), 0u);
  // With no points there is no correlation to name, so the title loses its value part altogether.
  // This differs from a constant image, whose title says n/a.
  EXPECT_EQ(scatter().getTitle(), "m/z Correlation Plot");
  EXPECT_EQ(histogram("xHistogram").getHistogramChart().GetNumberOfPlots(), 0);
  EXPECT_EQ(histogram("yHistogram").getHistogramChart().GetNumberOfPlots(), 0);
  EXPECT_FALSE(action("actionSave_as_Region")->isEnabled());

  // Once a region is shown, its spots alone are plotted.
  showRegion(d_);
  EXPECT_EQ(scatter().getPointCount(), 4u);
}

// As the scatter: a table of every spot must not stay on screen as if it were of the shown
// regions' spots, when no region is shown.
TEST_F(MzCorrelationPlotTest, WithVisibleRegionsOnAndNoneShownTheTableIsEmptied) {
  showImage(400);
  showImage(500);
  show();
  // The table is opened first and the restriction set afterwards, so the emptying has to happen in
  // a table already on screen.
  click("actionShow_correlation_table");
  ASSERT_EQ(table().model()->rowCount(), 2);
  click("actionOnly_use_visible_regions");
  EXPECT_EQ(table().model()->rowCount(), 0);
  EXPECT_TRUE(table().isVisible());
  // Cleared first, so that text left by an earlier copy cannot satisfy the check.
  QApplication::clipboard()->clear();
  click("actionCopy_to_clipboard");
  // The one tab is the corner above the row labels; with no columns and no rows nothing follows
  // it.
  EXPECT_EQ(QApplication::clipboard()->text(), "\t") << "the copy holds no cell either";

  showRegion(d_);
  ASSERT_EQ(table().model()->rowCount(), 2) << "D's spots alone";
  EXPECT_EQ(cell(0, 0), "1");
}

TEST_F(MzCorrelationPlotTest, TheTableSwitchesTheHistogramsOffAndTheScatterControlsWithThem) {
  plotBins(400, 500);
  click("actionShow_Histograms");
  EXPECT_TRUE(histogram("xHistogram").isVisible() && histogram("xHistogram").height() > 0);
  click("actionShow_correlation_table");
  // Opening the table unchecks the histograms instead of just hiding them. That is why they stay
  // off after the table is closed again, while their action becomes usable.
  EXPECT_FALSE(action("actionShow_Histograms")->isChecked());
  EXPECT_FALSE(histogram("xHistogram").isVisible());
  for (const char* name : {"actionShow_Histograms", "actionEncode_marker_by_region_color", "actionSave_screenshot",
                           "actionReset_Zoom", "actionSave_as_Region"}) {
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  }
  // These three still act on the table: they copy it, restrict its spots or close it.
  for (const char* name : {"actionCopy_to_clipboard", "actionOnly_use_visible_regions", "actionShow_correlation_table"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
  // The table covers all pairs of shown images, so choosing one x and one y has no meaning there.
  for (const char* name : {"ellipseChoice", "xImageChoice", "yImageChoice"}) EXPECT_FALSE(choice(name).isEnabled()) << name;
  EXPECT_FALSE(scatter().isVisible());
  EXPECT_TRUE(table().isVisible() && table().height() > 0);

  click("actionShow_correlation_table");
  EXPECT_TRUE(action("actionShow_Histograms")->isEnabled());
  EXPECT_FALSE(action("actionShow_Histograms")->isChecked());
  EXPECT_TRUE(scatter().isVisible());
  EXPECT_FALSE(table().isVisible());
}

TEST_F(MzCorrelationPlotTest, TheClipboardPictureHoldsTheScatterAboveTheTwoHistograms) {
  plotBins(400, 500);
  click("actionShow_Histograms");
  QApplication::clipboard()->clear();
  click("actionCopy_to_clipboard");
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), plot_.size());
  tavri::test::keepPicture(copied, "MzCorrelationPlot-clipboardWithHistograms");
  // The picture is split at half its height and width. Taking h - h / 2 for the lower part keeps
  // an odd row: a height of 601 gives 300 rows above and 301 below.
  const int w = copied.width();
  const int h = copied.height();
  const QRgb red = qRgb(255, 0, 0);
  const QRgb blue = qRgb(0, 0, 255);
  // The red line of best fit above, the blue bars of both histograms below.
  EXPECT_GT(tavri::test::countNear(copied, red, 60, QRect(0, 0, w, h / 2)), 20);
  // No red at all below shows that the scatter ends at the middle and does not reach into the
  // histograms.
  EXPECT_EQ(tavri::test::countNear(copied, red, 60, QRect(0, h / 2, w, h - h / 2)), 0);
  EXPECT_GT(tavri::test::countNear(copied, blue, 60, QRect(0, h / 2, w / 2, h - h / 2)), 100);
  EXPECT_GT(tavri::test::countNear(copied, blue, 60, QRect(w / 2, h / 2, w - w / 2, h - h / 2)), 100);
}

// The table of the images 100, 400, 200, 500: 100 and 200 are one image, 400 and 500 share
// half their variance.
TEST_F(MzCorrelationPlotTest, TheTableHoldsEveryPairsValueInClusterOrderAndStaysSymmetric) {
  // The matching images are shown apart from each other, as numbers 0 and 2 and numbers 1 and 3.
  // The order of showing would leave them apart, so finding them side by side proves that the
  // table was reordered by clustering.
  showImage(100);
  showImage(400);
  showImage(200);
  showImage(500);
  show();
  click("actionShow_correlation_table");
  ASSERT_EQ(table().model()->rowCount(), 4);
  // The order is read from the row headers and not fixed here, since which pair comes first, and
  // which image within a pair, is left open.
  QStringList order;
  for (int r = 0; r < 4; ++r) order << header(Qt::Vertical, r);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(header(Qt::Horizontal, r), order[r]) << "columns in the rows' order";
    for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(r, c), cell(c, r)) << r << " " << c;
    EXPECT_EQ(cell(r, r), "1");
    EXPECT_EQ(cellColor(r, r).rgb(), qRgb(255, 0, 0));
  }
  // The choice keeps the images in the order they were shown, so its texts lead from an image
  // number to its place in the table.
  const auto labelOf = [&](int image) { return choice("xImageChoice").itemText(image); };
  // Images 0 and 2 stand next to each other, as do 1 and 3.
  EXPECT_EQ(std::abs(order.indexOf(labelOf(0)) - order.indexOf(labelOf(2))), 1);
  EXPECT_EQ(std::abs(order.indexOf(labelOf(1)) - order.indexOf(labelOf(3))), 1);
  const int first = order.indexOf(labelOf(0));
  const int copy = order.indexOf(labelOf(2));
  EXPECT_EQ(cell(first, copy), "1");
  EXPECT_EQ(cellColor(first, copy).rgb(), qRgb(255, 0, 0));
  const int x = order.indexOf(labelOf(1));
  const int y = order.indexOf(labelOf(3));
  EXPECT_EQ(cell(x, y), "0.5");
  // The value sets the saturation of red: 0.5 × 255 = 127.5 is cut to 127, while the value 1 gives
  // the full red checked above.
  EXPECT_EQ(cellColor(x, y).rgb(), QColor::fromHsv(0, 127, 255).rgb());

  // A click on a header does not sort anew.
  QHeaderView* headers = table().horizontalHeader();
  // The click lands three pixels inside the third column's header. Sorting by it would tear the
  // rows from the columns' order and break the symmetry.
  QTest::mouseClick(headers->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(headers->sectionViewportPosition(2) + 3, headers->height() / 2));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(header(Qt::Vertical, r), order[r]);
}

TEST_F(MzCorrelationPlotTest, EveryColumnHeaderShowsItsWholeLabel) {
  showImage(100);
  showImage(400);
  show();
  click("actionShow_correlation_table");
  ASSERT_EQ(table().model()->columnCount(), 2);
  QHeaderView* headers = table().horizontalHeader();
  ASSERT_TRUE(headers->isVisible() && headers->height() > 0);
  // The style gives the margin for one side of the text, so it counts twice.
  const int margins = 2 * headers->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, headers);
  for (int c = 0; c < 2; ++c) {
    const QString label = header(Qt::Horizontal, c);
    // Longer than the cells' "1" and "0.5": the label decides the width.
    ASSERT_GT(label.size(), 6) << label.toStdString();
    EXPECT_GE(headers->sectionSize(c), headers->fontMetrics().horizontalAdvance(label) + margins) << label.toStdString();
  }
}

TEST_F(MzCorrelationPlotTest, OneImageGivesOneCellAndAConstantImageNoValue) {
  showImage(100);
  show();
  click("actionShow_correlation_table");
  ASSERT_EQ(table().model()->rowCount(), 1);
  EXPECT_EQ(cell(0, 0), "1");
  // A single image leaves nothing to cluster, so the text kept under the user role stays empty.
  EXPECT_EQ(table().model()->index(0, 0).data(Qt::UserRole).toString(), "") << "no clustering";

  // Image 300 is constant, so it has no correlation even with itself, and its diagonal cell says
  // n/a instead of 1.
  showImage(300);
  ASSERT_EQ(table().model()->rowCount(), 2);
  // The row of the constant image depends on the table's order, so it is found by its label, entry
  // 1 of the choice. The other row is then 1 - constant: 1 for 0, and 0 for 1.
  const int constant = header(Qt::Vertical, 0) == choice("xImageChoice").itemText(1) ? 0 : 1;
  EXPECT_EQ(cell(constant, constant), "n/a");
  EXPECT_EQ(cell(constant, 1 - constant), "n/a");
  EXPECT_EQ(cellColor(constant, 1 - constant).rgb(), qRgb(211, 211, 211));
  EXPECT_EQ(cell(1 - constant, 1 - constant), "1");
}

TEST_F(MzCorrelationPlotTest, TheTableIsCopiedAsTabSeparatedTextInTheShownOrder) {
  showImage(400);
  showImage(500);
  show();
  click("actionShow_correlation_table");
  QApplication::clipboard()->clear();
  click("actionCopy_to_clipboard");
  // The labels are read from the table, so the expected text holds whichever image comes first;
  // the values are symmetric and need no such care. Each data row ends in a tab before its line
  // break, the header row does not.
  const QString a = header(Qt::Vertical, 0);
  const QString b = header(Qt::Vertical, 1);
  EXPECT_EQ(QApplication::clipboard()->text(),
            "\t" + a + "\t" + b + "\n" + a + "\t1\t0.5\t\n" + b + "\t0.5\t1\t\n");
}


// A spectra group of the first five rows only: B's spots in the lower rows have no intensity.
TEST_F(MzCorrelationPlotTest, RegionSpotsBeyondTheImagesAreLeftOut) {
  std::vector<std::vector<float>> spectra;
  std::vector<tavri::test::SpotPlace> places;
  // Fifty spots fill rows 0 to 4 with ten columns each.
  for (std::uint64_t k = 0; k < 50; ++k) {
    // One intensity for each of the six bins: 600 alone varies, with k + 1, and the others are
    // constant.
    spectra.push_back({1, 1, 3, 1, 1, static_cast<float>(k + 1)});
    places.push_back({0, k % 10, k / 10});
  }
  const auto smaller = tavri::test::buildProjectAt(folder_.file("smaller.tvl"), {100, 200, 300, 400, 500, 600},
                                                   spectra, places, {tavri::ms::TransformMatrix()});
  // Spectra groups are told apart by their path, the same in both projects.
  model_.getSpectraGroupModel().setSpectraGroup(nullptr);
  model_.getSpectraGroupModel().setSpectraGroup(smaller->getSpectraGroups());
  showRegion(b_);
  plotBins(600, 100);
  EXPECT_EQ(scatter().getPointCount(), 50u);
  click("actionOnly_use_visible_regions");
  click("actionEncode_marker_by_region_color");
  // Must stop the test on failure, because the lines below index the first point.
  ASSERT_EQ(scatter().getPointCount(), 25u);
  // Spot 5, the first of B, is the first point: its own value 6, and the region's colour.
  EXPECT_EQ(scatter().getX()[0], 6);
  EXPECT_EQ(colorOf(0), QColor(0, 0, 255));
  click("actionShow_correlation_table");
  // Only 600 and 100 are shown, so cell (0, 1) pairs the two whichever comes first.
  EXPECT_EQ(cell(0, 1), "n/a") << "the second image is constant on B";
}

}  // namespace
