/*
 * Drives the tag list, and the line edit that shows it as a pop-up, with mouse and key events, and
 * reads the outcome from their child widgets. The helpers build a dictionary and find rows and
 * click points by tag name. Rows stand in name order while marks are set and read by id, so a test
 * gives a dictionary first, then marks ids, then looks at rows. Tests that click inside a list
 * show it first and wait for its window, since row geometry and focus depend on that.
 */
#include "Tagging/TagList.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Tagging/TagLineEdit.h"
#include "tavri/utils/tagging/Dictionary.h"

namespace {

using tavri::utils::tagging::Dictionary;
using Ids = std::set<std::int32_t>;

// Ids follow the order of the arguments from 0: Zeta, Alpha, Mid get 0, 1 and 2, whatever their
// order in the list.
std::shared_ptr<Dictionary> tagListDictionary(std::initializer_list<const char*> names) {
  auto dictionary = std::make_shared<Dictionary>();
  for (const char* name : names) dictionary->addTag(name);
  return dictionary;
}

QListWidget& tagListRows(QWidget& widget) { return *widget.findChild<QListWidget*>("tagList"); }

// Looks a row up by its text because sorting makes its position differ from the tag's id; null
// when no row has that name.
QListWidgetItem* tagListRow(QListWidget& rows, const QString& name) {
  const auto found = rows.findItems(name, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.front();
}

// Where the style draws the row's check box, and a point on its text well right of it.
QPoint tagListBoxPoint(QListWidget& rows, QListWidgetItem* item) {
  QStyleOptionViewItem option;
  option.initFrom(rows.viewport());
  option.rect = rows.visualItemRect(item);
  // The style reserves room for a box only when the option says there is one, so without
  // HasCheckIndicator the rectangle would be useless as a click target.
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text();
  return rows.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, rows.viewport()).center();
}

QPoint tagListTextPoint(QListWidget& rows, QListWidgetItem* item) {
  const QRect rect = rows.visualItemRect(item);
  // Item rectangles are in viewport coordinates, so a click at this point must be sent to the
  // viewport, not to the list widget.
  return QPoint(rect.left() + 60, rect.center().y());
}

struct TagListClickCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold no
  // spaces or punctuation.
  const char* name;
  Qt::CheckState before;
  bool onBox;
  Qt::CheckState after;
};

class TagListClick : public testing::TestWithParam<TagListClickCase> {};

// The list's own box handling and the row-click toggle must together change a row once.
TEST_P(TagListClick, ChangesTheRowExactlyOnce) {
  const auto& param = GetParam();
  TagList list(nullptr);
  list.setDictionary(tagListDictionary({"Tumour", "Control"}));
  // Id 0 is Tumour, the first name given. An unchecked start needs no call, and the assertion
  // below confirms all three starts.
  if (param.before == Qt::Checked) list.setCheckedTags({0});
  if (param.before == Qt::PartiallyChecked) list.setPartiallyCheckedTags({0});
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  auto& rows = tagListRows(list);
  QListWidgetItem* item = tagListRow(rows, "Tumour");
  ASSERT_EQ(item->checkState(), param.before);
  // A change of the row before the click starts the block; once it ends, clicks count again.
  list.releaseBlock();

  // Created after the marks are set, so that only signals caused by the click are counted.
  QSignalSpy changes(&list, &TagList::selectionChanged);
  const QPoint at = param.onBox ? tagListBoxPoint(rows, item) : tagListTextPoint(rows, item);
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(item->checkState(), param.after);
  // Two reactions to one click would take an unchecked row to checked and back, and emit twice;
  // state and count together rule that out.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(list.getBlockTimer().isActive());
  EXPECT_EQ(list.getBlockTimer().interval(), 60);
  EXPECT_TRUE(list.getBlockTimer().isSingleShot());

  // Within the block a further click on the text does nothing; after it, it toggles.
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier, tagListTextPoint(rows, item));
  EXPECT_EQ(item->checkState(), param.after);
  // Ends the block directly, so the test need not wait out the 60 ms timer.
  list.releaseBlock();
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier, tagListTextPoint(rows, item));
  EXPECT_EQ(item->checkState(), param.after == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Each of the three starting states is clicked once on the text and once on the box; a partial row
// becomes checked either way.
INSTANTIATE_TEST_SUITE_P(
    Tagging, TagListClick,
    testing::Values(TagListClickCase{"TextChecksUnchecked", Qt::Unchecked, false, Qt::Checked},
                    TagListClickCase{"TextUnchecksChecked", Qt::Checked, false, Qt::Unchecked},
                    TagListClickCase{"TextChecksPartial", Qt::PartiallyChecked, false, Qt::Checked},
                    TagListClickCase{"BoxChecksUnchecked", Qt::Unchecked, true, Qt::Checked},
                    TagListClickCase{"BoxUnchecksChecked", Qt::Checked, true, Qt::Unchecked},
                    // Partially checked rows cycle through three states: partial, checked, unchecked.
                    TagListClickCase{"BoxChecksPartial", Qt::PartiallyChecked, true, Qt::Checked}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TagList, SortsByNameWhileTheLineNamesTagsByIdAndKeepsChecksAcrossDictionaries) {
  TagLineEdit line(nullptr);
  auto& list = line.getPopup();
  const auto dictionary = tagListDictionary({"Zeta", "Alpha", "Mid"});
  line.setDictionary(dictionary);
  line.setSelectedTags({0, 1});
  auto& rows = tagListRows(list);
  ASSERT_EQ(rows.count(), 3);
  EXPECT_EQ(rows.item(0)->text(), "Alpha");
  EXPECT_EQ(rows.item(2)->text(), "Zeta");
  // The line joins names in id order, 0 then 1, hence Zeta before Alpha although the rows show
  // Alpha first.
  EXPECT_EQ(line.findChild<QLineEdit*>("lineEdit")->text(), "Zeta, Alpha");
  EXPECT_EQ(line.getSelectedTags(), (Ids{0, 1}));
  EXPECT_EQ(list.getUncheckedTags(), (Ids{2}));

  // A dictionary that lost Zeta (id 0) keeps the mark of Alpha; partial rows are in neither set.
  auto next = tagListDictionary({"Zeta", "Alpha", "Mid", "Extra"});
  // Removing a tag does not renumber the others: Alpha stays 1, Mid 2 and Extra 3, which the ids
  // below rely on.
  next->removeFilter(next->getFilter(0));
  line.setDictionary(next);
  line.getPopup().setPartiallyCheckedTags({3});
  EXPECT_EQ(line.getSelectedTags(), (Ids{1}));
  EXPECT_EQ(list.getUncheckedTags(), (Ids{2}));
  EXPECT_EQ(line.findChild<QLineEdit*>("lineEdit")->text(), "Alpha");

  // A null dictionary is accepted and empties the same list widget, so the reference to its rows
  // stays usable.
  line.setDictionary(nullptr);
  EXPECT_EQ(rows.count(), 0);
  list.on_editButton_clicked();  // nowhere to keep a tag: nothing happens
  EXPECT_EQ(rows.count(), 0);
}

TEST(TagList, ThePlusButtonAddsACheckedTagOpenForItsName) {
  TagLineEdit line(nullptr);
  const auto dictionary = tagListDictionary({"Tumour"});
  line.setDictionary(dictionary);
  auto& list = line.getPopup();
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QTest::mouseClick(list.findChild<QToolButton*>("editButton"), Qt::LeftButton);
  ASSERT_EQ(dictionary->getTags().size(), 2u);
  EXPECT_EQ(dictionary->getTags().back().getName(), "New");
  EXPECT_EQ(line.getSelectedTags(), (Ids{1}));
  EXPECT_EQ(line.findChild<QLineEdit*>("lineEdit")->text(), "New");

  // The name editor is created on demand by the list's delegate, so it is reached through the
  // keyboard focus.
  auto* editor = QApplication::focusWidget();
  ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << "the new row's name is open for editing";
  // Selecting everything makes the typed text replace the name New instead of being added to it.
  qobject_cast<QLineEdit*>(editor)->selectAll();
  QTest::keyClicks(editor, "Necrosis");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits after the editor has seen the key
  EXPECT_EQ(dictionary->getTags().back().getName(), "Necrosis");
  EXPECT_EQ(line.findChild<QLineEdit*>("lineEdit")->text(), "Necrosis");
}

struct TagPopupCase {
  const char* name;
  int width;
  bool nearBottom;
  bool nearRight;
  // The expected width is the line's own but at least 200: a line of 150 gives 200, one of 320
  // gives 320.
  int popupWidth;
  bool above;
};

class TagPopup : public testing::TestWithParam<TagPopupCase> {};

TEST_P(TagPopup, OpensUnderTheLineOrAboveItAndClosesOnTheSecondClick) {
  const auto& param = GetParam();
  TagLineEdit line(nullptr);
  line.setDictionary(tagListDictionary({"Tumour"}));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  line.resize(param.width, 23);
  // Near the right edge a pop-up 320 wide would overshoot by about 120 pixels. Near the bottom,
  // the line's 23 pixels leave under 40 below it, too few for a pop-up 200 high.
  line.move(param.nearRight ? screen.right() - 200 : screen.left() + 10,
            param.nearBottom ? screen.bottom() - 60 : screen.top() + 10);
  line.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
  auto& popup = line.getPopup();

  // A press on the line opens the pop-up as the button does.
  QTest::mousePress(line.findChild<QLineEdit*>("lineEdit"), Qt::LeftButton);
  ASSERT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.size(), QSize(param.popupWidth, 200));
  const QPoint lineTop = line.mapToGlobal(QPoint(0, 0));
  // QRect::right() is the last column inside the screen, so one is added: with columns 0 to 1919
  // and a width of 320, the pop-up starts at 1600 and ends on 1919.
  EXPECT_EQ(popup.pos().x(), param.nearRight ? screen.right() + 1 - param.popupWidth : lineTop.x());
  EXPECT_EQ(popup.pos().y(), param.above ? lineTop.y() - 200 : lineTop.y() + line.height());

  // The press above already opened the pop-up, so the button's slot has to close it here, not open
  // it again.
  line.on_addButton_clicked();
  EXPECT_FALSE(popup.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Tagging, TagPopup,
                         testing::Values(TagPopupCase{"NarrowLineGetsTheLeastWidth", 150, false, false, 200, false},
                                         TagPopupCase{"WideLineGivesItsWidth", 320, false, false, 320, false},
                                         TagPopupCase{"NearTheBottomGoesAbove", 150, true, false, 200, true},
                                         TagPopupCase{"NearTheRightEndsThere", 320, false, true, 320, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
