/*
 * Checks how the sources page keeps its tree, its sequence view and its importer in step while
 * data sets are reordered, renamed, deselected and deleted. Each test writes small imzML data
 * sets, adds them in one call and then works through the tree, the buttons or the page's slots.
 * Leaving the page by cleanupPage or validatePage hands the sources to the shared model, and
 * initializePage takes them back. Dialogs and message boxes are answered by prompts, so an answer
 * has to be queued before the call that opens one.
 */
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/TransformConversions.h"
#include "Importer/ImporterModel.h"
#include "Importer/ProjectTreeModel.h"
#include "Importer/SequenceItem.h"
#include "Importer/SequenceView.h"
#include "Importer/SourcesPage.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

namespace {

using tavri::ms::TransformMatrix;
using tavri::ms::importer::Source;
namespace fs = std::filesystem;

/// A page with imzML data sets A, B, C, … of fixture A (6 spectra, one region, one image).
class SourcesPageArrangeTest : public testing::Test {
protected:
  // The members exist before this body runs, so the page is built first and the project type set
  // on its model afterwards.
  SourcesPageArrangeTest() { model->setProjectType(0); }
  // Members are destroyed in reverse order, which would take prompts away before the page.
  // Resetting the page first lets it close while prompts, model and folder still exist.
  ~SourcesPageArrangeTest() override { page.reset(); }

  // Gives each data set a folder of its own and adds them all with a single addSource call, so the
  // rows come in the order of stems.
  void addDataSets(const std::vector<std::string>& stems) {
    QStringList files;
    for (const std::string& stem : stems) {
      const std::string folder = dir.path().string() + "/" + stem;
      fs::create_directories(folder);
      files << QString::fromStdString(tavri::test::ImzMlFixture(folder, stem).write());
    }
    page->addSource(files);
  }

  int rows() const { return page->getTreeModel().rowCount(); }
  QModelIndex row(int r) const { return page->getTreeModel().index(r, 0); }
  // The first child of data set row r; the fixture has one region, so it is the only one.
  QModelIndex regionRow(int r) const { return page->getTreeModel().index(0, 0, row(r)); }
  Source* rowSource(int r) const { return ProjectTreeModel::nodeOf(row(r))->source; }
  QTreeView* tree() const { return page->findChild<QTreeView*>("treeView"); }
  QToolButton* button(const char* name) const { return page->findChild<QToolButton*>(name); }
  // The order is delete, up, down; the expected vectors below are read in that order.
  std::vector<bool> moveAndDeleteEnabled() const {
    return {button("deleteItemButton")->isEnabled(), button("moveUpButton")->isEnabled(),
            button("moveDownButton")->isEnabled()};
  }

  /// Answers the next dialog.
  void answerNextDialog(std::function<void(QDialog&)> answer) { prompts.answerDialog(std::move(answer)); }

  tavri::test::TempDir dir;
  std::shared_ptr<ImporterModel> model = std::make_shared<ImporterModel>();
  std::unique_ptr<SourcesPage> page = std::make_unique<SourcesPage>(model, nullptr);
  tavri::test::ScriptedPrompts prompts;
};

// Leaving the page and coming back must return the same Source objects with their places and
// chosen images, not freshly opened ones.
TEST_F(SourcesPageArrangeTest, BackThenNextShowsTheSameDataSets) {
  addDataSets({"A", "B"});
  ASSERT_EQ(rows(), 2);
  Source* a = rowSource(0);
  Source* b = rowSource(1);
  QTransform moved;
  moved.translate(500, -300);
  page->getSequenceView().setWorldTransform(b, moved);
  page->getSequenceView().setImageIndex(a, -1);
  // A copy, because the importer gives up its sources in cleanupPage below and the value is still
  // needed after that.
  const TransformMatrix placeOfB = page->getImporter().getSourceTransform(b);

  // Empties the tree and the importer; the two sources are now held by the model.
  page->cleanupPage();
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(page->getImporter().getSources().empty());
  EXPECT_EQ(model->getSourceIds().size(), 2u);

  QSignalSpy complete(page.get(), &QWizardPage::completeChanged);
  page->initializePage();
  // One signal for the whole return, not one for each data set.
  EXPECT_EQ(complete.count(), 1);
  EXPECT_TRUE(model->isEmpty());
  ASSERT_EQ(rows(), 2);
  ASSERT_EQ(page->getImporter().getSources().size(), 2u);
  // Sources are told apart by their addresses, so the check holds whichever row each one comes
  // back in.
  for (int r = 0; r < 2; ++r) {
    Source* source = rowSource(r);
    SequenceItem* item = page->getSequenceView().getItem(source);
    ASSERT_NE(item, nullptr);
    if (source == b) {
      EXPECT_EQ(toQTransform(page->getImporter().getSourceTransform(b)), toQTransform(placeOfB));
      EXPECT_EQ(item->getImageIndex(), 0);
    } else {
      EXPECT_EQ(source, a);
      EXPECT_EQ(item->getImageIndex(), -1);
    }
  }
  // Going forward hands the sources over just as going back did, and leaves the page empty.
  EXPECT_TRUE(page->validatePage());
  EXPECT_EQ(model->getSourceIds().size(), 2u);
  EXPECT_EQ(rows(), 0);
}

TEST_F(SourcesPageArrangeTest, DatesFollowTheDisplayOrder) {
  addDataSets({"A", "B", "C"});
  tree()->setCurrentIndex(row(2));
  // The current row moves along with the data set, so two clicks carry C from A, B, C over A, C, B
  // to C, A, B.
  button("moveUpButton")->click();
  button("moveUpButton")->click();
  ASSERT_EQ(row(0).data().toString(), "C");
  // Noted before validatePage, which empties the rows; the pointers stay good because the model
  // then holds the sources.
  const std::vector<Source*> order{rowSource(0), rowSource(1), rowSource(2)};
  EXPECT_EQ(order[1]->getName(), "A");

  // With the clock stopped at 12:00:00 the dates come from the row alone: one second later for
  // each, 12:00:01 for C at the top up to 12:00:03 for B. Sorting by date thus gives the display
  // order.
  tavri::test::FixedLocalTime clock(2026, 5, 1, 12, 0, 0);
  ASSERT_TRUE(page->validatePage());
  const std::vector<std::string> expected{"26-05-01 12:00:01", "26-05-01 12:00:02", "26-05-01 12:00:03"};
  for (std::size_t k = 0; k < order.size(); ++k) {
    // A copy, so setting its path leaves the source's own record as it is.
    tavri::ms::MetaInformation meta = order[k]->getMetaInformation();
    meta.setPath("");
    EXPECT_EQ(meta.getValue("Date"), expected[k]) << order[k]->getName();
  }

  // validatePage also stores a picture of the arrangement in the project, and its bytes have to
  // decode as PNG.
  const auto& overview = model->getProject().getOverviewImage();
  EXPECT_EQ(overview.name, "Overview Image");
  QImage image;
  ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(overview.imageData.data()),
                                 static_cast<int>(overview.imageData.size()), "PNG"));
  EXPECT_GT(image.width(), 0);
}

TEST_F(SourcesPageArrangeTest, DataSetWithoutRegionsBlocksNext) {
  addDataSets({"A"});
  // Unchecking the only region empties the item's shape as well, so tree and view agree that
  // nothing is left to import.
  ASSERT_TRUE(page->getTreeModel().setData(regionRow(0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(page->getSequenceView().getItem(rowSource(0))->shape().isEmpty());
  // Queued first, because validatePage asks inside the call.
  prompts.answer(QMessageBox::Ok);
  EXPECT_FALSE(page->validatePage());
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text,
            "Data set \"A\" has no spectra selected for import.\r\nPlease select at least one region for import or "
            "remove data set.");
  // A refused step keeps the data set on the page, so the user can check a region again and go on.
  EXPECT_EQ(rows(), 1);

  page->getTreeModel().setData(regionRow(0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_FALSE(page->getSequenceView().getItem(rowSource(0))->shape().isEmpty());
  EXPECT_TRUE(page->validatePage());
}

TEST_F(SourcesPageArrangeTest, ButtonsFollowTheCurrentRow) {
  addDataSets({"A"});
  tree()->setCurrentIndex(row(0));
  // A lone row is both first and last, so it can be deleted but not moved.
  EXPECT_EQ(moveAndDeleteEnabled(), std::vector<bool>({true, false, false}));
  addDataSets({"B", "C"});
  tree()->setCurrentIndex(row(0));
  EXPECT_EQ(moveAndDeleteEnabled(), std::vector<bool>({true, false, true}));
  tree()->setCurrentIndex(row(2));
  EXPECT_EQ(moveAndDeleteEnabled(), std::vector<bool>({true, true, false}));
  // A region can be neither deleted nor moved on its own.
  tree()->setCurrentIndex(regionRow(1));
  EXPECT_EQ(moveAndDeleteEnabled(), std::vector<bool>({false, false, false}));
  // The region is outlined and its data set selected in the view.
  SequenceItem* item = page->getSequenceView().getItem(rowSource(1));
  EXPECT_TRUE(item->isSelected());
  EXPECT_TRUE(item->getOutline(ProjectTreeModel::nodeOf(regionRow(1))->region)->isVisible());

  page->on_deleteItemButton_clicked();  // what Del would do on a region row
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(page->getImporter().getSources().size(), 3u);

  tree()->setCurrentIndex(row(2));
  button("deleteItemButton")->click();
  ASSERT_EQ(rows(), 2);
  // After the last row is gone, the row above it becomes current, so the buttons still have a
  // target.
  EXPECT_EQ(tree()->currentIndex(), row(1));
  EXPECT_EQ(page->getImporter().getSources().size(), 2u);
  // Had the deleted data set left its outline behind, there would be five.
  EXPECT_EQ(page->getSequenceView().getScene()->items().size(), 4);  // two items with an outline each
}

TEST_F(SourcesPageArrangeTest, ClickInTheViewSelectsTheRow) {
  addDataSets({"A", "B"});
  // Selection also runs from the view to the tree, and a null id there clears the tree's
  // selection.
  page->getSequenceView().select(rowSource(1));
  EXPECT_EQ(tree()->currentIndex(), row(1));
  page->getSequenceView().select(nullptr);
  EXPECT_TRUE(tree()->selectionModel()->selectedIndexes().isEmpty());
}

// The arrows are connected by name when the form is built: each click moves the row once.
TEST_F(SourcesPageArrangeTest, EachClickOnAnArrowMovesTheRowOnePlace) {
  // Without a shown page the rows and buttons have no laid-out place for a mouse click to hit.
  page->show();
  addDataSets({"A", "B", "C"});
  const auto names = [this] {
    return std::vector<std::string>{rowSource(0)->getName(), rowSource(1)->getName(), rowSource(2)->getName()};
  };
  // Item views take mouse events on their viewport, and visualRect gives its coordinates.
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualRect(row(2)).center());
  ASSERT_EQ(tree()->currentIndex().row(), 2);
  // Makes sure the click below can land; on a hidden or empty button the test would fail for
  // another reason.
  ASSERT_TRUE(button("moveUpButton")->isVisible());
  ASSERT_FALSE(button("moveUpButton")->size().isEmpty());
  QTest::mouseClick(button("moveUpButton"), Qt::LeftButton);
  // Two moves for one click would give C, A, B here.
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "B"}));
  QTest::mouseClick(button("moveDownButton"), Qt::LeftButton);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(SourcesPageArrangeTest, ContextMenuDeselectsSubRegions) {
  addDataSets({"A"});
  page->resize(1000, 700);
  page->show();
  // The two actions take no row, so the menu is first requested at the data set's row.
  page->onCustomContextMenuRequested(tree()->visualRect(row(0)).center());
  page->onActionDeselectSubregionsClicked();
  EXPECT_EQ(regionRow(0).data(Qt::CheckStateRole), Qt::Unchecked);
  // Column 2 holds the number of spectra chosen for import, which falls to 0 with the region
  // unchecked.
  EXPECT_EQ(page->getTreeModel().index(0, 2).data().toInt(), 0);
  page->onActionSelectSubregionsRecursivelyClicked();
  EXPECT_EQ(regionRow(0).data(Qt::CheckStateRole), Qt::Checked);
}

TEST_F(SourcesPageArrangeTest, DoubleClickEditsNames) {
  addDataSets({"A"});
  // The answer works on the open dialog: it fills in the name and accepts before the slot returns.
  answerNextDialog([](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("nameLineEdit")->setText("left lobe");
    dialog.accept();
  });
  page->on_treeView_doubleClicked(regionRow(0));
  EXPECT_EQ(regionRow(0).data().toString(), "left lobe");

  answerNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "SourcePropertiesDialog");
    dialog.findChild<QLineEdit*>("nameLineEdit")->setText("slide 7");
    dialog.accept();
  });
  page->on_treeView_doubleClicked(row(0));
  EXPECT_EQ(row(0).data().toString(), "slide 7");
  // Accepting the properties must not change which image the view shows.
  EXPECT_EQ(page->getSequenceView().getImageIndex(rowSource(0)), 0);
}

TEST_F(SourcesPageArrangeTest, PagePictureShowsTreeAndDataSets) {
  addDataSets({"A", "B", "C", "D"});
  page->resize(1000, 700);
  page->show();
  tree()->setCurrentIndex(row(1));
  const QImage picture = page->grab().toImage();
  QDir().mkpath(TAVRI_IMPORTER_SCREENSHOT_DIR);
  picture.save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR) + "/SourcesPage.png");
  // Each data set's overview shows in the view: its total ion counts, 4 + 3k, in grey.
  const QWidget& view = page->getSequenceView();
  // The picture covers the whole page, so the view's pixels start at its offset within the page.
  const QPoint offset = view.mapTo(page.get(), QPoint(0, 0));
  int grey = 0;
  for (int y = 0; y < view.height(); y += 4) {
    for (int x = 0; x < view.width(); x += 4) {
      const QColor c = picture.pixelColor(offset + QPoint(x, y));
      // Equal channels mean grey; the bounds leave out pure black and the near-white of a
      // background. The loop looks at one pixel in sixteen, so 100 hits stand for about 1600 grey
      // pixels.
      if (c.red() == c.green() && c.green() == c.blue() && c.red() > 0 && c.red() < 230) ++grey;
    }
  }
  EXPECT_GT(grey, 100);
}

}  // namespace
