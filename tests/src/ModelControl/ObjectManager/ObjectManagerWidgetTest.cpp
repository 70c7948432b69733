/*
 * Tests the object manager panel, which lists stored objects by kind and regions in a tree,
 * against a storage filled by the fixture. The tests check rows, click the delete button or a
 * row's icons, or trigger entries of the export menu, and then compare the storage, the written
 * files and the message boxes. ScriptedPrompts answers dialogs and message boxes, and its answers
 * have to be queued before the step that opens them. The export menu acts on a remembered object,
 * so it is shown for that object before an entry is triggered. Two further tests cover the
 * report's image source and the choice of a free output path without the panel.
 */
#include "src/ModelControl/ObjectManager/ObjectManagerWidget.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ObjectManager/SnapshotImageSource.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/Storage/StoredObjectsFixture.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

// Encodes a 6 by 4 image of one colour in memory. The buffer writes straight into the byte array,
// so that array holds the whole PNG when the function returns.
QByteArray objectManagerTestPng(QRgb colour) {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The type is passed on as given; the callers use it both with a leading dot and without.
tavri::ms::ImageRecord objectManagerTestRecord(const QByteArray& bytes, const std::string& type) {
  return {std::vector<char>(bytes.begin(), bytes.end()), type};
}

// Adds two classification models, an m/z range, two optical images and a bookmark to the base
// fixture's storage. The base class also supplies the regions that the tests look up by id.
class ObjectManagerWidgetTest : public tavri::test::StoredObjectsFixture {
protected:
  // The storage is filled before the model gets it, and the model has it before the widget is
  // bound, so the first listing already contains all objects. Showing and grabbing the widget then
  // lays out and paints the rows, which positions and clicks depend on.
  ObjectManagerWidgetTest() {
    lda_ = addLdaModel("LDA");
    svm_ = addSvmModel("SVM");
    range_ = addMzRange("Peaks");
    png_ = objectManagerTestPng(qRgb(200, 30, 40));
    image_ = storage_->addOpticalImage(tavri::ms::ObjectName("Photo"), objectManagerTestRecord(png_, ".png"),
                                       tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {0, 1});
    overview_ = storage_->addOpticalImage(tavri::ms::ObjectName("Overview"),
                                          objectManagerTestRecord(objectManagerTestPng(qRgb(0, 0, 255)), ".png"),
                                          tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {0, 1});
    // Tells this image apart from the photo, which is an ordinary optical image; the deletion
    // tests expect this one to be refused.
    overview_->setMetaValue("Overview Image", "true");
    bookmark_ = storage_->addBookmark(tavri::ms::ObjectName("Mark"), {}, objectManagerTestRecord(png_, "png"));
    model_.setStorage(storage_);
    widget_.resize(400, 600);
    widget_.setModel(&model_);
    widget_.show();
    widget_.grab();
  }
  // Showing an export menu leaves it open, so it is closed here in case a test ended with it still
  // on screen.
  ~ObjectManagerWidgetTest() override { widget_.getExportMenu()->close(); }

  // Searched by type only, which works as long as the list widget contains a single tree view.
  QTreeView* listView() const { return widget_.getObjectListWidget()->findChild<QTreeView*>(); }
  QTreeView* treeView() const { return widget_.getRegionTreeWidget()->findChild<QTreeView*>(); }

  /// The list view's row of the object.
  QModelIndex rowOf(const std::string& id) const {
    // The model has two levels, kinds at the top and objects below, so both are walked. The result
    // is an invalid index if no row has the id, which tests also use to prove that an object is
    // gone.
    QAbstractItemModel* model = listView()->model();
    for (int kind = 0; kind < model->rowCount(); ++kind) {
      const QModelIndex parent = model->index(kind, 0);
      for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(ObjectIdRole).toString().toStdString() == id) return index;
      }
    }
    return {};
  }

  // Ticks the box through the model, without a mouse click. A failed ASSERT leaves only this
  // helper, so the calling test runs on.
  void check(const std::string& id) {
    const QModelIndex index = rowOf(id);
    ASSERT_TRUE(index.isValid()) << id;
    listView()->model()->setData(index, Qt::Checked, Qt::CheckStateRole);
  }

  // The menu holds the entries of all kinds at once and hides those that do not apply, so only
  // visible ones are collected, in menu order.
  QStringList shownEntries() const {
    QStringList texts;
    for (QAction* action : widget_.getExportMenu()->actions()) {
      if (action->isVisible()) texts << action->text();
    }
    return texts;
  }

  // The row is scrolled into view first, because its rectangle may otherwise lie outside the
  // viewport, and grabbing paints it before the click. In the tests dx 15 hits the export icon, 25
  // the edit icon and 45 the delete icon.
  void clickIcon(QTreeView* view, const QModelIndex& index, int dx) {
    view->scrollTo(index);
    view->viewport()->grab();
    const QPoint at(view->viewport()->width() - 60 + dx, view->visualRect(index).center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  std::shared_ptr<tavri::ms::LdaModel> lda_;
  std::shared_ptr<tavri::ms::SvmModel> svm_;
  std::shared_ptr<tavri::ms::MzRange> range_;
  std::shared_ptr<tavri::ms::OpticalImage> image_;
  std::shared_ptr<tavri::ms::OpticalImage> overview_;
  std::shared_ptr<tavri::ms::Bookmark> bookmark_;
  QByteArray png_;
  TavriLabModel model_{"Model", nullptr};
  // Comes after model_ and so is destroyed before the model it is bound to.
  ObjectManagerWidget widget_{nullptr};
};

TEST_F(ObjectManagerWidgetTest, ListsTheStoredObjectsByKindAndTheRegionTree) {
  for (const auto& object : std::vector<tavri::ms::StorageObjectPtr>{lda_, svm_, range_, image_, overview_, bookmark_}) {
    EXPECT_TRUE(rowOf(object->getId()).isValid()) << object->getName().toString();
  }
  // The region tree has a single top-level row, under which the other regions hang.
  EXPECT_EQ(widget_.getRegionTreeWidget()->getModel()->rowCount(), 1);
  EXPECT_FALSE(widget_.getDeleteButton()->isEnabled());
  EXPECT_FALSE(widget_.getBulkTagButton()->isEnabled());

  // A new object arrives through the model's storage signals; closing the project empties both.
  const auto added = addMzRange("Later");
  // Pending events are handled first, so the new row may also arrive through the event loop.
  QCoreApplication::processEvents();
  EXPECT_TRUE(rowOf(added->getId()).isValid());
  model_.setStorage(nullptr);
  // Not even the rows of the kinds remain.
  EXPECT_EQ(listView()->model()->rowCount(), 0);
}

TEST_F(ObjectManagerWidgetTest, WhatTheViewsShowIsBold) {
  auto* regionModel = widget_.getRegionTreeWidget()->getModel();
  // Asks the tree's model for the region's font. The index is checked too, because an invalid one
  // yields a default font and would pass as "not bold".
  auto bold = [&](const std::string& id) {
    const QModelIndex index = regionModel->indexOfRegion(storage_->getObject(id));
    EXPECT_TRUE(index.isValid()) << id;
    return index.data(Qt::FontRole).value<QFont>().bold();
  };
  auto boldRow = [&](const std::string& id) { return rowOf(id).data(Qt::FontRole).value<QFont>().bold(); };
  auto& regions = model_.getRegions();
  // Between begin and end the marks must not move; they are brought up to date together at the
  // end.
  regions.beginBulkChange();
  regions.add()->setRegion(get<tavri::ms::AbstractRegion>("r7x1y2z9w5"));
  regions.add()->setRegion(get<tavri::ms::AbstractRegion>("inner"));
  EXPECT_FALSE(bold("r7x1y2z9w5")) << "marked once, when the bulk change ends";
  regions.endBulkChange();
  EXPECT_TRUE(bold("r7x1y2z9w5"));
  EXPECT_TRUE(bold("inner"));
  EXPECT_FALSE(bold("c2"));

  // A region model that shows another region moves its mark; unloaded regions lose theirs.
  regions.at(1)->setRegion(get<tavri::ms::AbstractRegion>("c2"));
  // The second region model was switched from "inner" to "c2", so the old mark has to go as well
  // as the new one appear.
  EXPECT_FALSE(bold("inner"));
  EXPECT_TRUE(bold("c2"));
  regions.clear();
  EXPECT_FALSE(bold("r7x1y2z9w5"));
  EXPECT_FALSE(bold("c2"));

  // The list marks the range that the m/z range model shows, and clearing the model removes the
  // mark.
  model_.getMzRangeModel().setMzRange(range_);
  EXPECT_TRUE(boldRow(range_->getId()));
  EXPECT_FALSE(boldRow(lda_->getId()));
  model_.getMzRangeModel().setMzRange(nullptr);
  EXPECT_FALSE(boldRow(range_->getId()));
}

TEST_F(ObjectManagerWidgetTest, ExportMenusOfferTheEntriesOfEachKind) {
  // The entries are compared as a whole list, so a missing, extra or reordered entry fails. An
  // empty list means that the kind, or null, offers no export.
  struct Case {
    tavri::ms::StorageObjectPtr object;
    QStringList entries;
  };
  const std::vector<Case> cases = {
      {svm_, {}},
      {image_, {"Export to Image File"}},
      {bookmark_, {"Export to HTML report"}},
      {lda_, {"Export to CSV"}},
      {range_, {"Export to Rastovue"}},
      {nullptr, {}},
  };
  for (const auto& c : cases) {
    widget_.showObjectExportMenu(c.object);
    EXPECT_EQ(shownEntries(), c.entries) << (c.object ? c.object->getName().toString() : "null");
    EXPECT_EQ(widget_.getExportObject(), c.object);
    // Closed after each case, so the next one opens the menu afresh.
    widget_.getExportMenu()->close();
  }
  const QStringList regionEntries = {"Export overview spectra to CSV", "Export region spots to CSV",
                                     "Export spectra to CSV", "Export to imzML", "Export to Tavri exchange Format"};
  widget_.showRegionExportMenu(get("c2"));
  EXPECT_EQ(shownEntries(), regionEntries);
  widget_.getExportMenu()->close();

  // This is a copy: the changes count only once it is handed back through
  // setGlobalMetaInformation.
  auto global = storage_->getGlobalMetaInformation();
  global.setPath("");
  global.setValue("AxisType", "Square");
  storage_->setGlobalMetaInformation(global);
  widget_.showRegionExportMenu(get("c2"));
  QStringList square = regionEntries;
  // The additional entry goes in as the fifth of six, just before the exchange format.
  square.insert(4, "Export to MetaSpace");
  EXPECT_EQ(shownEntries(), square);
}

TEST_F(ObjectManagerWidgetTest, DeletingCheckedObjectsAsksOnceForAllAndNoKeepsThem) {
  check(lda_->getId());
  check(svm_->getId());
  check(range_->getId());
  widget_.getRegionTreeWidget()->checkRegion(get<tavri::ms::AbstractRegion>("c2"));
  EXPECT_TRUE(widget_.getDeleteButton()->isEnabled());
  // A checked region rules out tagging.
  EXPECT_FALSE(widget_.getBulkTagButton()->isEnabled());
  // Brings the total to five: three objects from the list and two regions. The question below has
  // to count both sources together.
  widget_.getRegionTreeWidget()->checkRegion(get<tavri::ms::AbstractRegion>("inner"));

  {
    // Each prompts object lives in its own block, so its list of boxes starts empty and the count
    // of one refers to this click alone.
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::No);
    widget_.getDeleteButton()->click();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text,
              "Do you want to delete 5 objects?\r\nDeleting objects breaks bookmarks that are using these objects.");
  }
  // Answering No has to leave both the list objects and the regions untouched.
  EXPECT_TRUE(lda_->exists());
  EXPECT_TRUE(get("inner"));

  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Yes);
    widget_.getDeleteButton()->click();
    EXPECT_EQ(prompts.boxes().size(), 1u);
  }
  // The storage returns an empty pointer for an id that no longer exists.
  EXPECT_FALSE(storage_->getObject(lda_->getId()));
  EXPECT_FALSE(storage_->getObject(svm_->getId()));
  EXPECT_FALSE(storage_->getObject(range_->getId()));
  EXPECT_FALSE(get("c2"));
  EXPECT_FALSE(get("inner"));
  // This region was not checked and has to survive the deletion of the others.
  EXPECT_TRUE(get("r7x1y2z9w5"));
  // Lets the list catch up with the storage before its rows are looked up.
  QCoreApplication::processEvents();
  EXPECT_FALSE(rowOf(lda_->getId()).isValid());
  EXPECT_TRUE(rowOf(bookmark_->getId()).isValid());
}

TEST_F(ObjectManagerWidgetTest, TheRootRegionOrAnOverviewImageBlocksTheWholeDeletion) {
  // An object that may be deleted is checked together with the root region. It has to survive too,
  // since one forbidden entry stops the whole batch.
  check(lda_->getId());
  widget_.getRegionTreeWidget()->checkRegion(storage_->getRootRegion());
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    widget_.getDeleteButton()->click();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Error");
    EXPECT_EQ(prompts.boxes()[0].text, "Deleting the root region \"" +
                                         QString::fromStdString(storage_->getRootRegion()->getName().toString()) +
                                         "\" is not allowed");
  }
  // Without this the root region would still be checked and could be the reason for the next
  // refusal. The LDA model stays checked and is again part of the batch.
  widget_.getRegionTreeWidget()->uncheckAll();
  check(overview_->getId());
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    widget_.getDeleteButton()->click();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, "Deleting the overview image \"Overview\" is not allowed");
  }
  EXPECT_TRUE(lda_->exists());
  EXPECT_TRUE(overview_->exists());
}

TEST_F(ObjectManagerWidgetTest, RowIconsExportEditAndRemove) {
  const QModelIndex row = rowOf(lda_->getId());
  ASSERT_TRUE(row.isValid());
  clickIcon(listView(), row, 15);
  EXPECT_EQ(widget_.getExportObject(), lda_);
  EXPECT_TRUE(widget_.getExportMenu()->isVisible());
  widget_.getExportMenu()->close();

  {
    tavri::test::ScriptedPrompts prompts;
    // Escape leaves the edit dialog without saving, so the later steps still find the name "LDA".
    prompts.answerDialog([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // The row is looked up again for each click, because a QModelIndex is not meant to be kept
    // across changes of the model.
    clickIcon(listView(), rowOf(lda_->getId()), 25);
    EXPECT_EQ(prompts.asked().size(), 1u);
  }

  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::No);
    clickIcon(listView(), rowOf(lda_->getId()), 45);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    // For a single row the question names the object in rich text, unlike the delete button's
    // question, which gives a number and plain line breaks.
    EXPECT_EQ(prompts.boxes()[0].text,
              "Do you want to delete <b>LDA</b>?<br>Deleting objects breaks bookmarks that are using these objects. ");
  }
  EXPECT_TRUE(lda_->exists());
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    // The refusal also holds for the row's own icon, and no question precedes it: the error is the
    // only box.
    clickIcon(listView(), rowOf(overview_->getId()), 45);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, "Deleting the overview image \"Overview\" is not allowed");
  }
  EXPECT_TRUE(overview_->exists());
}

struct RowIconCase {
  // Becomes the last part of the test's name, so it has to be unique among the cases and consist
  // of characters that are valid there.
  const char* name;
  int icon;          // 0 export, 1 edit, 2 delete: 20 pixels apart from the icon area's left edge
  const char* tip;   // the tool tip over it
};

// Each case runs as a separate test with its own storage and panel.
class ObjectManagerWidgetRowIcons : public ObjectManagerWidgetTest, public testing::WithParamInterface<RowIconCase> {};

// The mouse over a row brings its three pictograms in place of the dots, and resting on one
// names its command.
TEST_P(ObjectManagerWidgetRowIcons, TheMouseOverARowShowsItsIconsAndNamesTheirCommands) {
  QTreeView* view = listView();
  const QModelIndex hovered = rowOf(lda_->getId());
  const QModelIndex other = rowOf(svm_->getId());
  view->scrollTo(hovered);
  const int offset = view->viewport()->width() - 60;
  const QRect rect = view->visualRect(hovered);
  // The middle of a 16 pixel icon: for the edit icon 20 * 1 + 8 = 28 pixels into the icon area.
  const QPoint at(offset + 20 * GetParam().icon + 8, rect.center().y());
  QWidget* window = view->window();
  // The move goes to the native window and not to the viewport, so Qt itself works out which
  // widget the mouse has entered. The point is therefore mapped to window coordinates.
  QTest::mouseMove(window->windowHandle(), view->viewport()->mapTo(window, at));

  // Pixels unlike the row's background in one icon's 16 pixels: a pictogram, not a dot.
  const auto marks = [&](const QModelIndex& row, int icon) {
    const QImage rows = view->viewport()->grab().toImage();
    const QRect r = view->visualRect(row);
    // Sampled in the same row, one pixel left of the icon area, so a highlight of the hovered row
    // counts as background.
    const QColor background(rows.pixel(offset - 1, r.center().y()));
    int count = 0;
    for (int x = offset + 20 * icon; x < offset + 20 * icon + 16; ++x) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const QColor c(rows.pixel(x, y));
        // The comparison applies to the whole sum and adds 1 or 0. Channel differences of 30, 20
        // and 5 give 55 and do not count; a sum of 61 does, so faint smoothing at the edges is
        // ignored.
        count += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                     std::abs(c.blue() - background.blue()) > 60;
      }
    }
    return count;
  };
  for (int icon = 0; icon < 3; ++icon) {
    // The two limits lie far apart on purpose: a pictogram colours many pixels, while a dot may
    // reach 4 at most.
    EXPECT_GT(marks(hovered, icon), 20) << "icon " << icon << " of the row under the mouse";
    EXPECT_LE(marks(other, icon), 4) << "a dot only in icon " << icon << " of another row";
  }

  // The tool tip as the mouse resting there asks for it.
  QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  // Sent directly, so the text is set when the call returns and the test need not wait for the
  // tool tip delay.
  QApplication::sendEvent(view->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), GetParam().tip);
  // The tool tip is shared by the whole application, so it is hidden before the next case reads
  // it.
  QToolTip::hideText();
}

// The last argument turns the name field into the test name, which then ends in /Export, /Edit or
// /Delete.
INSTANTIATE_TEST_SUITE_P(Icons, ObjectManagerWidgetRowIcons,
                         testing::Values(RowIconCase{"Export", 0, "Export"},
                                         RowIconCase{"Edit", 1, "Edit name, tags and comments"},
                                         RowIconCase{"Delete", 2, "Delete"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectManagerWidgetTest, AnImageExportIsByteIdenticalAndAFailedOneIsReported) {
  tavri::test::TempDir out;
  widget_.showObjectExportMenu(image_);
  // Closing the menu does not forget the export object, so the entry triggered below still applies
  // to the photo.
  widget_.getExportMenu()->close();
  QString suggested;
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(QString::fromStdString(out.file("photo.png")), QString(), &suggested);
  // The position counts hidden entries too, so an entry added to the menu before this one shifts
  // the number here.
  widget_.getExportMenu()->actions()[9]->trigger();
  EXPECT_EQ(suggested, "Photo");
  QFile written(QString::fromStdString(out.file("photo.png")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Compares the file with the stored bytes; decoding and encoding the picture again could change
  // them even if it looked the same.
  EXPECT_EQ(written.readAll(), png_);

  // A folder that does not exist: the user hears of it.
  prompts.answerFile(QString::fromStdString(out.file("missing/photo.png")));
  prompts.answer(QMessageBox::Ok);
  widget_.getExportMenu()->actions()[9]->trigger();
  bool told = false;
  // The prompts object serves both exports, so the message is searched for among all recorded
  // boxes.
  for (const auto& box : prompts.boxes()) told = told || box.text == "Cannot save image.";
  EXPECT_TRUE(told);
  // An object that is not an optical image makes the function return false.
  EXPECT_FALSE(writeOpticalImageFile(QString::fromStdString(out.file("x.png")), lda_));
  EXPECT_FALSE(writeOpticalImageFile(QString(), image_));
}

TEST_F(ObjectManagerWidgetTest, AWritersErrorIsShownAndThePanelGoesOn) {
  tavri::test::TempDir out;
  // The exporter cannot create a file in a folder that does not exist.
  const QString missing = QString::fromStdString(out.file("missing/lda.csv"));
  widget_.showObjectExportMenu(lda_);
  widget_.getExportMenu()->close();
  tavri::test::ScriptedPrompts prompts;
  {
    prompts.answerFile(missing);
    prompts.answer(QMessageBox::Ok);
    // The first entry of the menu is the CSV export, which is the one offered for an LDA model.
    widget_.getExportMenu()->actions()[0]->trigger();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Error");
    // The text is the panel's own prefix followed by the writer's message, so the cause reaches
    // the user.
    EXPECT_EQ(prompts.boxes()[0].text, "Export failed: ExporterCSV: Unable to open file for export");
  }
  // The failed export leaves no file behind.
  EXPECT_FALSE(QFile::exists(missing));

  // The same export into a folder that exists works afterwards.
  prompts.answerFile(QString::fromStdString(out.file("lda.csv")));
  // Triggered without showing the menu again: the error has not cleared the export object.
  widget_.getExportMenu()->actions()[0]->trigger();
  QFile written(QString::fromStdString(out.file("lda.csv")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readLine().startsWith("# Exported with "));
}

TEST_F(ObjectManagerWidgetTest, TheHtmlReportGoesBesideAnExistingOneThenRefuses) {
  tavri::test::TempDir out;
  // Freezes the local time, so the time stamp in the folder name is known in advance: 2026-03-05
  // 07:08:09 becomes "26.03.05 07-08-09".
  const tavri::test::FixedLocalTime clock(2026, 3, 5, 7, 8, 9);
  const QString folder = QString::fromStdString(out.path().string());
  // Takes the plain name, which forces the report into a folder with a time stamp.
  QDir().mkpath(folder + "/Report");
  widget_.showObjectExportMenu(bookmark_);
  widget_.getExportMenu()->close();
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(folder);
  widget_.getExportMenu()->actions()[10]->trigger();
  const QDir report(folder + "/Report_26.03.05 07-08-09");
  ASSERT_TRUE(report.exists());
  // The folder that was there before must not receive any of the report's files.
  EXPECT_TRUE(QDir(folder + "/Report").isEmpty());

  // The clock stands still, so now both the plain and the stamped name are taken and the export
  // has to give up with an error.
  prompts.answerFile(folder);
  prompts.answer(QMessageBox::Ok);
  widget_.getExportMenu()->actions()[10]->trigger();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Cannot save generated report to this folder.");
}

TEST(ObjectManagerReportBlockTest, TheBookmarksPicturesAreWrittenUnchangedAndFailuresCollected) {
  const QByteArray png = objectManagerTestPng(qRgb(1, 2, 3));
  // Shared with the source, so the test can read the paths that the source adds later.
  auto failures = std::make_shared<std::vector<std::string>>();
  SnapshotImageSource source(objectManagerTestRecord(png, ".png"), failures);
  // The record's type is ".png", and the extension comes back without the dot.
  EXPECT_EQ(source.getFileExtension(), "png");
  tavri::test::TempDir out;
  source.write(out.file("a.png"));
  QFile written(QString::fromStdString(out.file("a.png")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), png);
  EXPECT_TRUE(failures->empty());
  // A failed write does not throw; the path is added to the list and the caller can report it
  // afterwards.
  source.write(out.file("missing/a.png"));
  EXPECT_EQ(*failures, std::vector<std::string>{out.file("missing/a.png")});
}

TEST_F(ObjectManagerWidgetTest, KeyEOpensTheMenuOfTheCurrentObjectOrRegion) {
  // The key acts on the current row, which is a different thing from a checked one; no box is
  // ticked here.
  widget_.getObjectListWidget()->setCurrentObject(image_->getId());
  QTest::keyClick(widget_.getObjectListWidget(), Qt::Key_E);
  EXPECT_EQ(widget_.getExportObject(), image_);
  EXPECT_EQ(shownEntries(), QStringList{"Export to Image File"});
  widget_.getExportMenu()->close();

  // Without a current region the key passes on and the export object stays.
  QTest::keyClick(widget_.getRegionTreeWidget(), Qt::Key_E);
  EXPECT_EQ(widget_.getExportObject(), image_);
}

// Follows the three outcomes in turn: a free path is returned as it is, a taken one gets the time
// stamp, and a null string means that the stamped path is taken as well.
TEST(ObjectManagerUniqueOutputPathTest, AnExistingReportGetsTheTimeStampThenNothing) {
  tavri::test::TempDir out;
  const tavri::test::FixedLocalTime clock(2026, 3, 5, 7, 8, 9);
  const QString report = QString::fromStdString(out.file("Report"));
  EXPECT_EQ(uniqueOutputPath(report), report);
  QDir().mkpath(report);
  // The function only chooses a name. The test creates each folder itself to bring about the next
  // outcome.
  const QString stamped = uniqueOutputPath(report);
  EXPECT_EQ(stamped, QFileInfo(report + "_26.03.05 07-08-09").absoluteFilePath());
  QDir().mkpath(stamped);
  EXPECT_EQ(uniqueOutputPath(report), QString());
}

TEST_F(ObjectManagerWidgetTest, TheManagerIsDrawnWithItsRowsAndIcons) {
  const QImage picture = widget_.grab().toImage();
  // The picture is also kept on disk for viewing; the checks below work on the images in memory.
  QDir().mkpath(TAVRI_OBJECTMANAGER_TEST_OUTPUT_DIR);
  picture.save(QString(TAVRI_OBJECTMANAGER_TEST_OUTPUT_DIR) + "/ObjectManagerWidget.png");
  // A grabbed picture is measured in device pixels, so on a screen with ratio 2 it is twice as
  // wide and high as the widget.
  ASSERT_EQ(picture.size(), widget_.size() * picture.devicePixelRatio());
  // The place-holder dot of the LDA row's export icon is drawn over the row's background.
  QTreeView* view = listView();
  const QModelIndex row = rowOf(lda_->getId());
  view->scrollTo(row);
  const QImage rows = view->viewport()->grab().toImage();
  const QRect rect = view->visualRect(row);
  const int offset = view->viewport()->width() - 60;
  // Taken midway between the dots at 10 and 30, where the row is blank.
  const QColor background(rows.pixel(offset + 20, rect.top() + rect.height() / 2));
  // Looks at 5 by 4 pixels around the given offset; a single pixel unlike the background is
  // enough.
  auto marked = [&](int dx) {
    for (int x = offset + dx - 2; x <= offset + dx + 2; ++x) {
      for (int y = rect.top() + rect.height() / 2 - 2; y <= rect.top() + rect.height() / 2 + 1; ++y) {
        if (QColor(rows.pixel(x, y)) != background) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(marked(10));
  EXPECT_TRUE(marked(30));
  EXPECT_TRUE(marked(50));
  // The gap between the last two dots stays blank, so the three hits above come from separate dots
  // and not from a continuous line.
  EXPECT_FALSE(marked(40));
}

}  // namespace
