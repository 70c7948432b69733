/*
 * Tests the box plot tab from the outside: images and regions are put into the model, tool buttons
 * and particles are clicked, and the resulting rows, labels, dialogs, files, clipboard and stored
 * regions are checked. Dialogs are answered by scripted prompts, which must be queued before the
 * click that opens them. Expected numbers follow from the fixture's simple intensities. Changes to
 * the model redraw the plot, so boxes and particles are fetched again after such a change.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QXmlStreamReader>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/SaveImageDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/Views/BoxPlot/Box.h"
#include "src/ViewManager/Views/BoxPlot/BoxRow.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"
#include "tavri/ms/SpotList.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotTab.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;

// The labels of the project's images: the centre of [m/z − 1, m/z + 1] with the display
// precision's 3 significant decimals and the half width in the interval width's unit.
const char* const kBoxplotLabel100 = "100 m/z ± 1.000  Da";
const char* const kBoxplotLabel300 = "300 m/z ± 1.000  Da";

class BoxplotWidgetTest : public tavri::test::BoxplotTab {
protected:
  QStringList rowLabels() const { return plot().getRowLabels(); }
  // The list has one entry for each row, so a single comparison checks both the number of rows and
  // the boxes in each: two images by three regions give 3, 3.
  std::vector<std::size_t> boxesPerRow() const {
    std::vector<std::size_t> counts;
    for (const BoxRow* row : plot().getRows()) counts.push_back(row->getBoxes().size());
    return counts;
  }
  // The count of redraws the plot logged.
  static std::size_t redraws(const tavri::test::LogCapture& log) {
    // Counts from the log, so only redraws made while the capture exists are seen. A redraw shows
    // up either as a line that begins with "Drawn " or, when there are no boxes, as the exact line
    // "Nothing to draw".
    const auto lines = log.messages("BoxplotWidget");
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("Drawn ", 0) == 0 || line == "Nothing to draw";
    }));
  }
  // A rubber band from above left to below right of the item, as wide as its own size and more.
  void selectWithRubberBand(const QGraphicsItem& item) {
    const QPoint centre = onScreen(item);
    // The band reaches 12 pixels to each side of the centre: for an item seen at (100, 60) it runs
    // from (88, 48) to (112, 72). Another particle within that square would be caught too, so
    // callers check that its neighbours stay unselected.
    drag(Qt::LeftButton, centre - QPoint(12, 12), centre + QPoint(12, 12));
  }
  // Saves a screenshot through the save-image and file dialogs, answered as the user would.
  // The file type is the chosen filter's: a name without its suffix gets it.
  void saveScreenshot(ScriptedPrompts& prompts, const QString& path, const QString& filter,
                      QMessageBox::StandardButton* warning = nullptr) {
    // The answers are queued in the order in which the prompts come up: options, file, then the
    // warning if one is expected. All of them must be in place before the click, because the
    // dialogs open and close within it.
    prompts.answerDialog<SaveImageDialog>([](SaveImageDialog& dialog) {
      dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    });
    prompts.answerFile(path, filter);
    // Null means that the caller expects no warning.
    if (warning) prompts.answer(*warning);
    click("actionSaveScreenshot");
  }
};

TEST_F(BoxplotWidgetTest, WithoutImageOrRegionItHintsAndItsToolsAreOff) {
  showManager();
  auto* hint = plot().findChild<QLabel*>("hintLabel");
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible() && hint->width() > 0 && hint->height() > 0);
  EXPECT_EQ(hint->text(), "To see an intensity box plot, load an m/z image and a Region.");
  for (const char* action : {"actionResetZoom", "actionSaveScreenshot", "actionCopyToClipboard", "actionSwapAxes",
                             "actionRemoveSpots"}) {
    EXPECT_FALSE(toolButton(action)->isEnabled()) << action;
  }
  // An image alone is not enough: the hint stays until a region is shown as well.
  showImage(100);
  EXPECT_TRUE(hint->isVisible());
  showRegion(a_);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(view().isVisible() && view().viewport()->width() > 0 && view().viewport()->height() > 0);
  EXPECT_TRUE(toolButton("actionSwapAxes")->isEnabled());
  // Nothing is selected yet.
  EXPECT_FALSE(toolButton("actionRemoveSpots")->isEnabled());
}

TEST_F(BoxplotWidgetTest, TwoImagesByThreeRegionsSwapToThreeRowsOfTwo) {
  showManager();
  showImage(100);
  showImage(300);
  for (const auto& region : {a_, b_, c_}) showRegion(region);
  // Images make the rows at first and regions the columns, so there is a row for each of the two
  // images with a box for each of the three regions.
  EXPECT_THAT(boxesPerRow(), ElementsAre(3, 3));
  EXPECT_THAT(rowLabels(), ElementsAre(kBoxplotLabel100, kBoxplotLabel300));
  EXPECT_THAT(plot().getColumnLabels(0), ElementsAre("A", "B", "C"));
  // Every row in sight, one below the other.
  const QRect viewport = view().viewport()->rect();
  const auto& rows = plot().getRows();
  for (const BoxRow* row : rows) {
    // The row's rectangle is mapped to viewport pixels, since the scene's own units say nothing
    // about what is in sight.
    const QRect shown = view().mapFromScene(row->sceneBoundingRect()).boundingRect();
    EXPECT_TRUE(viewport.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GT(shown.height(), 20);
  }
  // Scene coordinates grow downwards, so the first row has to end before the second one starts.
  EXPECT_LT(rows[0]->sceneBoundingRect().bottom(), rows[1]->sceneBoundingRect().top());
  keep(screen(), "boxplot_two_by_three");

  click("actionSwapAxes");
  EXPECT_FALSE(plot().isImagesInRow());
  EXPECT_THAT(boxesPerRow(), ElementsAre(2, 2, 2));
  EXPECT_THAT(rowLabels(), ElementsAre("A", "B", "C"));
  // After the swap, row 2 is region C and its columns are the images.
  EXPECT_THAT(plot().getColumnLabels(2), ElementsAre(kBoxplotLabel100, kBoxplotLabel300));
  keep(screen(), "boxplot_three_by_two");
}

TEST_F(BoxplotWidgetTest, AHiddenImageDropsItsRowOrColumn) {
  showManager();
  MzImageModel* hidden = showImage(100);
  showImage(300);
  showRegion(a_);
  showRegion(b_);
  // The image stays in the model and is only made invisible; the plot has to leave it out all the
  // same, as a row before the swap and as a column after it.
  hidden->getTransparencyModel()->setVisible(false);
  EXPECT_THAT(boxesPerRow(), ElementsAre(2));
  EXPECT_THAT(rowLabels(), ElementsAre(kBoxplotLabel300));
  click("actionSwapAxes");
  // Two regions remain as rows, each with a box for the single visible image.
  EXPECT_THAT(boxesPerRow(), ElementsAre(1, 1));
  EXPECT_THAT(plot().getColumnLabels(0), ElementsAre(kBoxplotLabel300));
}

TEST_F(BoxplotWidgetTest, ChangesWhileHiddenAreDrawnOnceWhenShown) {
  showImage(100);
  showRegion(a_);
  showManager();
  EXPECT_THAT(boxesPerRow(), ElementsAre(1));
  manager_.hide();
  // The capture starts after the window is hidden, so the drawing done when it was first shown is
  // not counted.
  tavri::test::LogCapture log;
  showRegion(b_);
  model_.setQuantiles(0.1, 0.9);
  showImage(300);
  EXPECT_EQ(redraws(log), 0u);
  // Hidden, it keeps no box that a change could leave without its record.
  EXPECT_THAT(view().scene()->items(), IsEmpty());
  manager_.show();
  // A region, new quantiles and an image were changed while hidden, yet showing the window draws
  // once for all three.
  EXPECT_EQ(redraws(log), 1u);
  EXPECT_THAT(boxesPerRow(), ElementsAre(2, 2));
}

TEST_F(BoxplotWidgetTest, SelectedParticlesBecomeARegionWithoutThem) {
  showImage(200);
  showRegion(a_);
  showRegion(b_);
  showRegion(five_);
  showManager();
  // A at m/z 200: 1, 2, 3, 4, then 45 times 10, and 100. The program's quantiles 0.05 and 0.95
  // take positions ⌊49 · 0.05⌋ = 2 and ⌊49 · 0.95⌋ = 46, the values 3 and 10: spots 0, 1 and 4 lie outside.
  const auto inA = particles(*boxes(0).at(0));
  ASSERT_EQ(inA.size(), 3u);
  EXPECT_EQ(inA[2]->getSpot(), 4u);
  // Spot 4 also belongs to Five, but the band covers only its particle in A's box.
  selectWithRubberBand(*inA[2]);
  EXPECT_TRUE(inA[2]->isSelected());
  EXPECT_FALSE(inA[1]->isSelected());
  EXPECT_EQ(model_.getActiveSpot(), 4u);
  ASSERT_TRUE(toolButton("actionRemoveSpots")->isEnabled());

  ScriptedPrompts prompts;
  QStringList offered;
  // The lambda runs later, within the click on the tool button, and fills the list of offered rows
  // by reference. That is why the list is checked only after the click.
  prompts.answerDialog<SaveStorageObjectDialog>([&](SaveStorageObjectDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Create Region Without Selected Spectra");
    EXPECT_EQ(dialog.findChild<QLabel*>("infoLabel")->text(), "Enter a name for the new Region");
    auto* name = dialog.findChild<QLineEdit*>("saveNameBox");
    EXPECT_EQ(name->placeholderText(), "Enter a name");
    auto* tree = dialog.findChild<QTreeView*>("regionsTree");
    tree->expandAll();
    offered = tavri::test::regionTreeOfferedRows(*tree->model());
    // The chosen row is the region that loses the selected spots, and the new region is stored as
    // its child.
    tree->setCurrentIndex(tavri::test::regionTreeRow(*tree->model(), "A"));
    QTest::keyClicks(name, "A without 4");
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
  });
  click("actionRemoveSpots");
  // Spot 4 lies in the root, A, C and Five; B and One hold none of it.
  EXPECT_THAT(offered, ElementsAre("Regions", "A", "C", "Five"));
  const auto children = storage_->getChildRegions(*a_);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->getName().toString(), "A without 4");
  // A's 50 spots less spot 4 leave 49. Spots 0 and 1 stay in although they are particles too,
  // because they were not selected.
  EXPECT_EQ(children[0]->getSpots(), a_->getSpots().without(tavri::ms::SpotList({4})));
  EXPECT_EQ(children[0]->getColor(), "#ff0000");

  // A click beside every particle clears the selection.
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  // The particle pointers fetched at the start are still in use here, so nothing before this line
  // may redraw the plot.
  EXPECT_FALSE(inA[2]->isSelected());
  EXPECT_FALSE(toolButton("actionRemoveSpots")->isEnabled());
}

TEST_F(BoxplotWidgetTest, ARegionOfOnlySelectedSpectraIsNotMade) {
  showImage(100);
  showRegion(b_);
  showManager();
  // Only the median stays inside: B's spot 57 (58) lies outside, a particle.
  model_.setQuantiles(0.5, 0.5);
  const auto inB = particles(*boxes(0).at(0));
  const auto found = std::find_if(inB.begin(), inB.end(), [](const CloudParticle* p) { return p->getSpot() == 57; });
  ASSERT_NE(found, inB.end());
  CloudParticle& particle = **found;
  // Turning the wheel moves the particle on screen, so its position is worked out again for the
  // click. The check of the selection's size then makes sure that no neighbour was hit along with
  // it.
  wheel(onScreen(particle), 20);
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, onScreen(particle));
  ASSERT_TRUE(particle.isSelected());
  ASSERT_EQ(view().scene()->selectedItems().size(), 1);

  ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([&](SaveStorageObjectDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>("regionsTree");
    tree->expandAll();
    // The region of that one spot is offered: it holds a selected spot.
    tree->setCurrentIndex(tavri::test::regionTreeRow(*tree->model(), "One"));
    QTest::keyClicks(dialog.findChild<QLineEdit*>("saveNameBox"), "Nothing left");
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
  });
  // Region One consists of spot 57 alone, so taking the selection away leaves nothing. The warning
  // about that follows the dialog and is answered second.
  prompts.answer(QMessageBox::Ok);
  click("actionRemoveSpots");
  ASSERT_EQ(prompts.asked().size(), 2u);
  EXPECT_EQ(prompts.asked()[1].kind, ScriptedPrompts::Kind::Warning);
  EXPECT_EQ(prompts.asked()[1].title, "Empty Region");
  EXPECT_EQ(prompts.asked()[1].text, "The marked region is empty. A valid region must contain at least 1 spectrum.");
  // The storage must be left as it was, without an empty child region.
  EXPECT_TRUE(storage_->getChildRegions(*one_).empty());
}

TEST_F(BoxplotWidgetTest, TheCopyHoldsTheLabelsBesideTheViewport) {
  showImage(100);
  showRegion(a_);
  showManager();
  // Cleared first, so that the image read below can only come from this click.
  QApplication::clipboard()->clear();
  click("actionCopyToClipboard");
  const QImage copy = QApplication::clipboard()->image();
  const QSize viewport = view().viewport()->size();
  // The copy is 150 pixels wider and 50 higher than the viewport: 800 × 600 would give 950 × 650.
  EXPECT_EQ(copy.size(), viewport + QSize(150, 50));
  // White where no label or box is: the far corner below the rows.
  EXPECT_EQ(copy.pixelColor(copy.width() - 1, copy.height() - 1), QColor(Qt::white));
  keep(copy, "boxplot_clipboard");
}

TEST_F(BoxplotWidgetTest, AnSvgScreenshotNamesTheProgramInItsTitle) {
  showImage(100);
  showRegion(a_);
  showManager();
  // Name and version belong to the whole process, so the old values are kept to be put back once
  // the picture is saved.
  const QString name = QCoreApplication::applicationName();
  const QString version = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationName("Tavri Lab 2017r");
  QCoreApplication::setApplicationVersion("2.5.1");
  const QString path = QString::fromStdString(folder_.file("plot.svg"));
  {
    ScriptedPrompts prompts;
    saveScreenshot(prompts, path, "SVG File (*.svg)");
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].dialogClass, "SaveImageDialog");
  }
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setApplicationVersion(version);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader svg(&file);
  QString title;
  QString viewBox;
  // readNextStartElement enters the children of the current element. The root is therefore only
  // read for its viewBox and not skipped, since skipping it would pass over the title inside.
  // Other elements are skipped whole, and the search ends at the title.
  while (svg.readNextStartElement()) {
    if (svg.name() == QLatin1String("svg")) {
      viewBox = svg.attributes().value("viewBox").toString();
      continue;
    }
    if (svg.name() == QLatin1String("title")) {
      title = svg.readElementText();
      break;
    }
    svg.skipCurrentElement();
  }
  EXPECT_EQ(title, "Produced by Tavri Lab 2017r Version 2.5.1");
  // The view box is measured against the plot's picture area, not against the viewport.
  const QSize area = plot().getPictureArea().size();
  EXPECT_EQ(viewBox, QString("0 0 %1 %2").arg(area.width()).arg(area.height()));
}

TEST_F(BoxplotWidgetTest, APngScreenshotHasTheChosenSize) {
  showImage(100);
  showRegion(a_);
  showManager();
  const QString path = QString::fromStdString(folder_.file("plot.png"));
  ScriptedPrompts prompts;
  prompts.answerDialog<SaveImageDialog>([](SaveImageDialog& dialog) {
    auto* width = dialog.findChild<QSpinBox*>("widthBox");
    // The old number is selected first, so that the typed digits replace it instead of being added
    // to it.
    width->selectAll();
    QTest::keyClicks(width, "1200");
    auto* height = dialog.findChild<QSpinBox*>("heightBox");
    height->selectAll();
    QTest::keyClicks(height, "700");
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
  });
  prompts.answerFile(path, "PNG File (*.png)");
  click("actionSaveScreenshot");
  const QImage saved(path);
  EXPECT_EQ(saved.size(), QSize(1200, 700));
  keep(saved, "boxplot_screenshot");
}

TEST_F(BoxplotWidgetTest, AScreenshotThatCannotBeWrittenIsReported) {
  showImage(100);
  showRegion(a_);
  showManager();
  // The folder "missing" is not created by the test, so the file cannot be written there.
  const QString path = QString::fromStdString(folder_.file("missing")) + "/plot.png";
  ScriptedPrompts prompts;
  QMessageBox::StandardButton ok = QMessageBox::Ok;
  saveScreenshot(prompts, path, "PNG File (*.png)", &ok);
  // The options dialog, the file dialog and the warning, in this order.
  ASSERT_EQ(prompts.asked().size(), 3u);
  EXPECT_EQ(prompts.asked()[2].kind, ScriptedPrompts::Kind::Warning);
  EXPECT_EQ(prompts.asked()[2].title, "Warning");
  EXPECT_EQ(prompts.asked()[2].text, "Unable to save screenshot:\r\n" + path);
}

TEST_F(BoxplotWidgetTest, WithoutBoxesCopyAndScreenshotDoNothing) {
  // An image without a region gives no boxes.
  showImage(100);
  showManager();
  QApplication::clipboard()->setText("kept");
  // No prompt may come up: the scripted prompts fail the test on any.
  ScriptedPrompts prompts;
  QTest::mouseClick(toolButton("actionCopyToClipboard"), Qt::LeftButton);
  QTest::mouseClick(toolButton("actionSaveScreenshot"), Qt::LeftButton);
  EXPECT_THAT(prompts.asked(), IsEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(BoxplotWidgetTest, TheWhiskersFollowTheProgramsQuantilesFromTheStart) {
  showImage(200);
  showRegion(a_);
  showManager();
  // The program's 0.05 and 0.95, not 0.0 and 0.99: three spots outside, the lower cap at 3.
  const Box& box = *boxes(0).at(0);
  EXPECT_EQ(particles(box).size(), 3u);
  EXPECT_EQ(box.getLowerCap()->line().y1(), 3);
  model_.setQuantiles(0.0, 0.99);
  // New quantiles redraw the plot, so the box is fetched again. Positions ⌊49 · 0⌋ = 0 and ⌊49 ·
  // 0.99⌋ = 48 hold the values 1 and 10, which leaves only the 100 outside and puts the lower cap
  // at 1.
  const Box& again = *boxes(0).at(0);
  EXPECT_EQ(particles(again).size(), 1u);
  EXPECT_EQ(again.getLowerCap()->line().y1(), 1);
}

}  // namespace
