/*
 * Drives a StorageObjectListWidget as its user and its callers would, and compares what the view,
 * the tag list and the tag combo box then show. Objects go into the fixture's storage first,
 * setObjects hands them to the widget, and the tests read the result back through child widgets
 * looked up by object name. Where tags matter, they are saved to the storage before setObjects is
 * called. Signal spies are created before the step they watch, so their counts can be tied to it.
 */
#include "Storage/StorageObjectListWidget.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/Storage/StoredObjectsFixture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::ms::StorageObjectPtr;
using testing::ElementsAre;

std::vector<std::string> listWidgetTexts(const QListWidget& list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list.count(); ++row) texts.push_back(list.item(row)->text().toStdString());
  return texts;
}

std::vector<std::string> listWidgetTexts(const QComboBox& box) {
  std::vector<std::string> texts;
  for (int row = 0; row < box.count(); ++row) texts.push_back(box.itemText(row).toStdString());
  return texts;
}

class StorageObjectListWidgetTest : public tavri::test::StoredObjectsFixture {
protected:
  // Each lookup needs the child's type and its object name in the widget to match: findChild gives
  // null otherwise, and the result is dereferenced at once.
  QTreeView& view() { return *widget_.findChild<QTreeView*>("objectListView"); }
  QListWidget& tagList() { return *widget_.findChild<QListWidget*>("tagListWidget"); }
  QComboBox& tagBox() { return *widget_.findChild<QComboBox*>("tagComboBox"); }
  /// The texts of the shown rows, in the view's order.
  std::vector<std::string> shownRows() {
    // Reads the model the view itself uses, so filter and sort order are already applied. Rows are
    // asked for without a parent, so in tree mode this gives the groups and not the objects below
    // them.
    std::vector<std::string> rows;
    const auto* model = view().model();
    for (int row = 0; row < model->rowCount(); ++row) rows.push_back(model->index(row, 0).data().toString().toStdString());
    return rows;
  }
  /// Tumour (1), Control (2), Spare (3) and the rule filter Both (4): Tumour and Control.
  void tagObjects(const StorageObjectPtr& control, const StorageObjectPtr& both) {
    // The order of the additions fixes the numbers that setTags and the tests rely on, so a new
    // tag belongs at the end. Unused and Spare are put on no object, which lets a test see that
    // they are not offered as filters.
    StorageDictionary dictionary(storage_);
    dictionary.addTag("Unused");
    const auto& tumour = dictionary.addTag("Tumour");
    const auto& controlTag = dictionary.addTag("Control");
    dictionary.addTag("Spare");
    auto& rule = dictionary.addRuleFilter("Both");
    // An object has to match both rules. The control object carries {2} and fails the first; the
    // other carries {1, 2} and passes.
    rule.addRule(tavri::utils::tagging::MATCHES, tumour);
    rule.addRule(tavri::utils::tagging::MATCHES, controlTag);
    dictionary.setTags(*control, {2});
    dictionary.setTags(*both, {1, 2});
    dictionary.save();
  }

  StorageObjectListWidget widget_;
};

TEST_F(StorageObjectListWidgetTest, OffersTheTagsInUseAndTheRuleFiltersAndFiltersByThem) {
  const StorageObjectPtr control = addMzRange("control only");
  const StorageObjectPtr both = addMzRange("tumour and control");
  const StorageObjectPtr untagged = addMzRange("untagged");
  tagObjects(control, both);
  QSignalSpy filters(&widget_, &StorageObjectListWidget::currentFilterChanged);
  widget_.setObjects({control, both, nullptr, untagged});
  QAbstractItemModelTester tester(view().model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

  // The combo box has the managing entry at index 1, which the list lacks, so the two count
  // differently: Tumour is list row 1 but box index 2, and Both is list row 3 but box index 4.
  EXPECT_THAT(listWidgetTexts(tagList()), ElementsAre("  < No Filter >", "Tumour", "Control", "Both"));
  EXPECT_THAT(listWidgetTexts(tagBox()),
              ElementsAre("  < No Filter >", " < Manage Filters... > ", "Tumour", "Control", "Both"));
  // -1 stands for no filter. The spy was there before setObjects, so it catches the one
  // announcement made while the list was filled.
  EXPECT_EQ(widget_.getFilter(), -1);
  ASSERT_EQ(filters.count(), 1);
  EXPECT_EQ(filters[0][0].toInt(), -1);
  EXPECT_THAT(shownRows(), ElementsAre(" < None >", "control only", "tumour and control", "untagged"));

  // The null entry carries no tag, yet it stays listed under a filter.
  tagList().setCurrentRow(1);
  EXPECT_EQ(widget_.getFilter(), 1);
  EXPECT_THAT(shownRows(), ElementsAre(" < None >", "tumour and control"));
  EXPECT_EQ(tagBox().currentText(), "Tumour");
  // Box index and filter number agree here by chance: the index counts entries, the number comes
  // from the dictionary.
  tagBox().setCurrentIndex(4);
  EXPECT_EQ(widget_.getFilter(), 4);
  EXPECT_THAT(shownRows(), ElementsAre(" < None >", "tumour and control"));
  EXPECT_EQ(tagList().currentItem()->text(), "Both");
  filters.clear();
  widget_.setFilter(4);
  EXPECT_EQ(filters.count(), 0) << "the current filter again does nothing";

  // Manage Filters: the editor opens over the widget; afterwards no filter applies.
  tavri::test::ScriptedPrompts prompts;
  // The answer is queued first because the editor opens and closes inside setCurrentIndex; asked()
  // is already filled when that call returns.
  prompts.answerDialog([](QDialog& editor) { editor.reject(); });
  tagBox().setCurrentIndex(1);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].dialogClass, "DictionaryEditor");
  EXPECT_EQ(widget_.getFilter(), -1);
  // The box must go back to its first entry. If it stayed on the managing entry, it would name
  // something that is not a filter.
  EXPECT_EQ(tagBox().currentIndex(), 0);
  EXPECT_EQ(shownRows().size(), 4u);
}

TEST_F(StorageObjectListWidgetTest, SearchesNamesAndIdsInAnyCaseAndSortsByNameAfterARefresh) {
  const StorageObjectPtr alpha = addMzRange("alpha");
  const StorageObjectPtr beta = addMzRange("Beta");
  const StorageObjectPtr gamma = addMzRange("gamma");
  widget_.setObjects({gamma, alpha, beta});
  // A comparison by character code would put "Beta" first, since 'B' is 66 and 'a' is 97; this
  // order shows that case is ignored.
  EXPECT_THAT(shownRows(), ElementsAre("alpha", "Beta", "gamma"));
  widget_.setFilterString("ALP");
  EXPECT_THAT(shownRows(), ElementsAre("alpha"));
  // Nine characters from the middle of the id, in upper case: they match only if the search covers
  // ids, looks inside them and ignores case.
  widget_.setFilterString(QString::fromStdString(gamma->getId().substr(4, 9)).toUpper());
  EXPECT_THAT(shownRows(), ElementsAre("gamma"));
  widget_.setFilterString("");

  QSignalSpy orders(&widget_, &StorageObjectListWidget::sortOrderChanged);
  widget_.setSortOrder(0, Qt::DescendingOrder);
  EXPECT_EQ(orders.count(), 1);
  EXPECT_THAT(shownRows(), ElementsAre("gamma", "Beta", "alpha"));
  // Refreshing the tags does not keep the descending order chosen above but returns to ascending
  // names.
  widget_.updateTagList();
  EXPECT_THAT(shownRows(), ElementsAre("alpha", "Beta", "gamma"));
}

TEST_F(StorageObjectListWidgetTest, ListsNullEntriesWithoutADictionaryAndOffersNoManaging) {
  widget_.setNullptrName("nothing");
  widget_.setObjects({nullptr});
  EXPECT_THAT(shownRows(), ElementsAre("nothing"));
  EXPECT_THAT(listWidgetTexts(tagBox()), ElementsAre("  < No Filter >"));
  // The widget is not shown in this test, so isVisible would be false in any case; isVisibleTo
  // tells whether the list itself is hidden.
  EXPECT_FALSE(tagList().isVisibleTo(&widget_));
}

TEST_F(StorageObjectListWidgetTest, AddsRemovesAndSelectsObjects) {
  // The concrete type is kept beside the StorageObjectPtr because the range is copied below.
  const auto alphaRange = addMzRange("alpha");
  const StorageObjectPtr alpha = alphaRange;
  const StorageObjectPtr beta = addMzRange("beta");
  widget_.setObjects({alpha, nullptr, beta});
  widget_.addObject(alpha);
  EXPECT_EQ(shownRows().size(), 3u) << "the very pointer is listed once";
  // The copy is a different object with the same id. Adding compares pointers, so it gets a row of
  // its own; removing goes by id, so one call takes both rows away.
  widget_.addObject(std::make_shared<tavri::ms::MzRange>(*alphaRange));
  EXPECT_THAT(shownRows(), ElementsAre(" < None >", "alpha", "alpha", "beta"));
  widget_.removeObject(alpha->getId());
  EXPECT_THAT(shownRows(), ElementsAre(" < None >", "beta"));

  QSignalSpy current(&widget_, &StorageObjectListWidget::currentObjectChanged);
  widget_.setCurrentObject(beta);
  ASSERT_EQ(current.count(), 1);
  EXPECT_EQ(current[0][0].value<StorageObjectPtr>(), beta);
  EXPECT_EQ(widget_.getCurrentObject(), beta);
  EXPECT_THAT(widget_.getCurrentToolTip().toStdString(), testing::HasSubstr("Date: "));
  widget_.setCurrentObject(std::string("no-such-id"));
  EXPECT_EQ(widget_.getCurrentObject(), nullptr) << "falls back to the first row, the null entry";

  widget_.resize(400, 200);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  QSignalSpy clicks(&widget_, &StorageObjectListWidget::objectClicked);
  QSignalSpy doubleClicks(&widget_, &StorageObjectListWidget::objectDoubleClicked);
  // Rows now are the null entry at 0 and beta at 1. A single click on the null row is reported, a
  // double click on it is not.
  const QRect nullRow = view().visualRect(view().model()->index(0, 0));
  QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, nullRow.center());
  EXPECT_EQ(clicks.count(), 1);
  QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, nullRow.center());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(doubleClicks.count(), 0);
  const QRect betaRow = view().visualRect(view().model()->index(1, 0));
  // A double click is a click followed by the double-click event.
  QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, betaRow.center());
  QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, betaRow.center());
  ASSERT_EQ(doubleClicks.count(), 1);
  EXPECT_EQ(doubleClicks[0][0].value<StorageObjectPtr>(), beta);

  // The object is taken out of the storage behind the widget's back. The null entry has no object
  // that could be missing, so it remains.
  storage_->removeObject(*beta);
  widget_.removeMissingObjects();
  EXPECT_THAT(shownRows(), ElementsAre(" < None >"));
}

TEST_F(StorageObjectListWidgetTest, SelectsObjectsBelowTheirGroupsInTreeMode) {
  widget_.setUseTreeModel(true);
  const StorageObjectPtr lda = addLdaModel("L");
  const StorageObjectPtr session = addBookmark("Session");
  widget_.setObjects({session, nullptr, lda});
  // The tester watches the one model it is given, so it is created after the switch to tree mode.
  QAbstractItemModelTester tester(view().model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The view shows the groups by name, whereas the tree model by itself puts the classification
  // models ahead of the bookmarks. The null entry belongs to no group.
  EXPECT_THAT(shownRows(), ElementsAre("Bookmarks", "Classification Models"));
  widget_.setCurrentObject(lda);
  EXPECT_EQ(widget_.getCurrentObject(), lda);
  EXPECT_EQ(widget_.getActiveModel()->rowCount(), 2);
  widget_.setFilterString("sess");
  EXPECT_THAT(shownRows(), ElementsAre("Bookmarks")) << "a group stays for a matching object";
}

TEST_F(StorageObjectListWidgetTest, RendersItsTagListAndRows) {
  const StorageObjectPtr control = addMzRange("control only");
  const StorageObjectPtr both = addMzRange("tumour and control");
  tagObjects(control, both);
  widget_.setCheckable(true);
  widget_.setHeaderVisible(true);
  widget_.setObjects({control, both});
  widget_.resize(500, 160);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  QSignalSpy checks(&widget_, &StorageObjectListWidget::checkStateChanged);
  // Sets the mark through the view's model, as a click on the check box would. Row 1 is "tumour
  // and control", which sorts after "control only".
  view().model()->setData(view().model()->index(1, 0), int(Qt::Checked), Qt::CheckStateRole);
  ASSERT_EQ(checks.count(), 1);
  EXPECT_EQ(checks[0][0].value<StorageObjectPtr>(), both);
  EXPECT_TRUE(checks[0][1].toBool());
  EXPECT_EQ(widget_.getCheckedObjects(), (tavri::ms::StorageObjectPtrList{both}));

  const QImage image = widget_.grab().toImage();
  // Saving fails if the directory does not exist, so it is created first.
  QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(image.save(QString(TAVRI_STORAGE_TEST_OUTPUT_DIR) + "/StorageObjectListWidget.png"));
  // The tag list takes a third of the width on the left, the rows the rest: both hold dark text.
  const auto darkPixels = [&image](int fromX, int toX) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = fromX; x < toX; ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    return dark;
  };
  // The five pixels on either side keep the border between the two parts out of the count. In an
  // image 500 pixels wide, the left part is columns 0 to 160 and the right part 171 to 499.
  EXPECT_GT(darkPixels(0, image.width() / 3 - 5), 20);
  EXPECT_GT(darkPixels(image.width() / 3 + 5, image.width()), 20);
}

}  // namespace
