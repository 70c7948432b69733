// The first page of the 3-D registration: ticking, stacking, editing and checking the sections.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Registration/RegionRegistration.h"
#include "Registration/RegistrationItemModel.h"
#include "Registration/RegistrationSettingsPage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tests/Registration/SerialSections.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

// The test owns the records and the page works on that same vector, so a test can change a record
// directly or through the model and look at the result on either side.
class RegistrationSettingsPageTest : public testing::Test {
protected:
  // The records in the order of the names; "A1" is a sub-region of A on two of its spots.
  void makeRecords(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      // The sub-region is added to the project on the first request only; spots 0 and 1 belong to
      // A as well, which is what the overlap checks need.
      if (name == "A1" && !a1_)
        a1_ = project_.storage->addRegion(*project_.region("A"), tavri::ms::ObjectName("A1"), {0, 1});
      records_.emplace_back(name == "A1" ? a1_ : project_.region(name));
    }
    // The page keeps working on records_ itself: a passed check reorders this vector. It is
    // therefore filled before the page is built, and it must outlive the page.
    page_ = std::make_unique<RegistrationSettingsPage>(records_, nullptr);
    model_ = page_->findChild<RegistrationItemModel*>();
    view_ = page_->findChild<QTreeView*>("itemsListView");
  }

  // Looks the record up by name on each call, because a passed check moves the records to other
  // positions. A reference kept across such a check may then denote another section.
  RegionRegistration& record(const std::string& name) {
    for (auto& record : records_) {
      if (record.getRegion()->getName().toString() == name) return record;
    }
    throw std::out_of_range(name);
  }
  // The model's rows stand in the order of records_, so a position in the vector serves as a
  // source row. The view sorts through a proxy, so this is no row of the view.
  int row(const std::string& name) const {
    for (std::size_t k = 0; k < records_.size(); ++k) {
      if (records_[k].getRegion()->getName().toString() == name) return static_cast<int>(k);
    }
    return -1;
  }
  // Ticks as the user would, through the model, which may also stack the section on others or turn
  // the tick down. Calling setSelected on the record skips both. The result is what setData
  // returned, not whether the section is now selected.
  bool tick(const std::string& name, bool checked = true) {
    return model_->setData(model_->index(row(name), 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  // Writes straight to the record, past the model, so no change is announced to the view.
  void place(const std::string& name, double z, double thickness) {
    record(name).setZ(z);
    record(name).setThickness(thickness);
  }
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (const auto& record : records_) names.push_back(record.getRegion()->getName().toString());
    return names;
  }
  // Checks the page; the one box's text, or "" when it passed.
  std::string check(bool expected) {
    // A refusal says why in one box; a pass asks nothing.
    tavri::test::ScriptedPrompts prompts;
    // An answer is queued only where a refusal is expected.
    if (!expected) prompts.answer(QMessageBox::Ok);
    EXPECT_EQ(page_->validatePage(), expected);
    // Ends here when no box came up, so a pass compares equal to an empty message.
    if (prompts.boxes().empty()) return std::string();
    EXPECT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Error");
    return prompts.boxes()[0].text.toStdString();
  }

  // The page goes first because it still refers to the records. They are unselected afterwards, as
  // a selected record writes itself to its region when destroyed.
  void TearDown() override {
    page_.reset();
    // Nothing of these tests needs to reach the project.
    for (auto& record : records_) record.setSelected(false);
  }

  tavri::test::TempDir folder_;
  tavri::test::SerialSections project_{folder_.file("p.tvl")};
  std::shared_ptr<tavri::ms::Region> a1_;
  // Declared ahead of page_, so that the records outlive the page in destruction too.
  std::vector<RegionRegistration> records_;
  std::unique_ptr<RegistrationSettingsPage> page_;
  // Found inside the page and owned by it, like view_; both pointers are dead once page_ is reset.
  RegistrationItemModel* model_ = nullptr;
  QTreeView* view_ = nullptr;
};

TEST_F(RegistrationSettingsPageTest, TheModelShowsTheSectionsAsAFlatTable) {
  makeRecords({"A", "B", "A1"});
  // Stays attached for the whole test and also checks the model's signals during the edits below;
  // an inconsistency aborts at once.
  QAbstractItemModelTester tester(model_, QAbstractItemModelTester::FailureReportingMode::Fatal);
  project_.region("B")->setMetaValue("Date", "2017-03-04 10:11:12");
  // Placed before the tick, so the values count as edited and the tick leaves them alone.
  place("B", 12.5, 3);
  ASSERT_TRUE(tick("B"));
  EXPECT_EQ(model_->rowCount(), 3);
  EXPECT_EQ(model_->columnCount(), 5);
  // A flat table: a cell has no rows below it and no parent above it.
  EXPECT_EQ(model_->rowCount(model_->index(0, 0)), 0);
  EXPECT_FALSE(model_->parent(model_->index(1, 2)).isValid());

  // The micro sign is built from its code point, so the expected header does not depend on the
  // encoding of this source.
  const QString micro = QString(QChar(0x00B5));
  const QVariant headers[] = {QVariant(), "Region", "Z [" + micro + "m]", "Thickness [" + micro + "m]", "Date"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(model_->headerData(column, Qt::Horizontal), headers[column]);
    // The model pays no heed to the orientation: a vertical header gets the same text for the same
    // number.
    EXPECT_EQ(model_->headerData(column, Qt::Vertical), headers[column]);
  }

  const int b = row("B");
  EXPECT_EQ(model_->data(model_->index(b, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model_->data(model_->index(row("A"), 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(model_->data(model_->index(b, 0), Qt::DisplayRole).isValid());
  // The name column shows the path from the top, so the sub-region carries its parent's name too.
  EXPECT_EQ(model_->data(model_->index(row("A1"), 1)).toString(), "Regions/A/A1");
  EXPECT_EQ(model_->data(model_->index(b, 2)).toDouble(), 12.5);
  EXPECT_EQ(model_->data(model_->index(b, 3)).toDouble(), 3.0);
  EXPECT_EQ(model_->data(model_->index(b, 4)).toString(), "2017-03-04 10:11:12");
  EXPECT_EQ(model_->data(model_->index(b, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_FALSE(model_->data(model_->index(b, 1), Qt::TextAlignmentRole).isValid());
  // The role hands out the address of the record inside the vector, not of a copy; through it,
  // callers reach the live record behind a row.
  EXPECT_EQ(model_->data(model_->index(b, 1), Qt::UserRole).value<RegionRegistration*>(), &record("B"));
  // Unticked rows read grey in every column; editable are only a ticked row's numbers.
  for (int column = 0; column < 5; ++column) {
    EXPECT_FALSE(model_->data(model_->index(b, column), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model_->data(model_->index(row("A"), column), Qt::ForegroundRole).value<QColor>(),
              QColor(128, 128, 128, 255));
    // Columns 2 and 3 are Z and thickness.
    const bool numeric = column == 2 || column == 3;
    EXPECT_EQ(model_->flags(model_->index(b, column)).testFlag(Qt::ItemIsEditable), numeric);
    EXPECT_FALSE(model_->flags(model_->index(row("A"), column)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(model_->flags(model_->index(b, column)).testFlag(Qt::ItemIsUserCheckable), column == 0);
  }
  EXPECT_FALSE(model_->data(QModelIndex()).isValid());
  // Both a number and a text that holds one are accepted by the numeric columns; the name column
  // refuses, even on a ticked row.
  ASSERT_TRUE(model_->setData(model_->index(b, 2), 4.25));
  ASSERT_TRUE(model_->setData(model_->index(b, 3), "0.5"));
  EXPECT_EQ(record("B").getZ(), 4.25);
  EXPECT_EQ(record("B").getThickness(), 0.5);
  EXPECT_FALSE(model_->setData(model_->index(b, 1), "other"));
}

TEST_F(RegistrationSettingsPageTest, AFreshTickStacksOnTheHighestSelectedSection) {
  makeRecords({"A", "B", "C", "A1"});
  // The first of an empty selection keeps the defaults.
  ASSERT_TRUE(tick("A"));
  EXPECT_EQ(record("A").getZ(), 0.0);
  EXPECT_EQ(record("A").getThickness(), 1.0);
  // Gives the next tick something to build on: B must land at 10 + 5 = 15 and take over the
  // thickness 5.
  place("A", 10, 5);
  ASSERT_TRUE(tick("B"));
  EXPECT_EQ(record("B").getZ(), 15.0);
  EXPECT_EQ(record("B").getThickness(), 5.0);
  // An edited Z stays.
  place("C", 3, 1);
  // A stack would have put C on top of B at 15 + 5 = 20. Its Z of 3 is not the default, so it
  // stays.
  ASSERT_TRUE(tick("C"));
  EXPECT_EQ(record("C").getZ(), 3.0);
  // Unticking keeps the values; ticking again finds them edited.
  ASSERT_TRUE(tick("B", false));
  EXPECT_FALSE(record("B").isSelected());
  EXPECT_EQ(record("B").getZ(), 15.0);
}

TEST_F(RegistrationSettingsPageTest, OfEqualHighestSectionsTheFirstInTheListWins) {
  makeRecords({"A", "B", "C"});
  // Selected directly on the record: a tick through the model could restack the section.
  record("A").setSelected(true);
  place("A", 20, 2);
  record("B").setSelected(true);
  place("B", 20, 7);
  ASSERT_TRUE(tick("C"));
  // A and B both stand at 20. A comes first in the list, so C gets 20 + 2 = 22 and thickness 2,
  // not B's 27 and 7.
  EXPECT_EQ(record("C").getZ(), 22.0);
  EXPECT_EQ(record("C").getThickness(), 2.0);
}

TEST_F(RegistrationSettingsPageTest, OneSectionCannotBeTickedNorPass) {
  makeRecords({"A"});
  // The model reports the change as handled although the section stays unselected, so the record
  // itself has to be asked.
  EXPECT_TRUE(tick("A"));
  EXPECT_FALSE(record("A").isSelected());
  EXPECT_EQ(check(false), "At least 2 Regions have to be selected");
}

// One selection with one altered thickness and the outcome of the check; message is empty where
// the page passes.
struct RegistrationSettingsCheck {
  const char* name;
  std::vector<std::string> ticked;
  const char* thin;
  double thickness;
  bool passes;
  const char* message;
};

class RegistrationSettingsChecks : public RegistrationSettingsPageTest,
                                   public testing::WithParamInterface<RegistrationSettingsCheck> {};

// A1 shares two spots with A. The records stand as A, A1, C, B.
TEST_P(RegistrationSettingsChecks, RefuseWhatCannotBeStacked) {
  // The check walks this order, not that of the ticked list. With A, A1 and C ticked and A1 at
  // thickness 0, A passes and A1 is refused for its thickness before its shared spots count. With
  // B at 0 instead, the overlap of A1 is met first.
  makeRecords({"A", "A1", "C", "B"});
  // Past the model, so ticking stacks nothing and the thickness set next is the one difference
  // from the defaults.
  for (const auto& name : GetParam().ticked) record(name).setSelected(true);
  record(GetParam().thin).setThickness(GetParam().thickness);
  EXPECT_EQ(check(GetParam().passes), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RegistrationSettingsChecks,
    testing::Values(
        // The thickness is checked before that section's spots and before a later overlap.
        RegistrationSettingsCheck{"ZeroThicknessBeforeItsOverlap",
                                  {"C", "A", "A1"},
                                  "A1",
                                  0,
                                  false,
                                  "The thickness has to be specified for all selected Regions"},
        RegistrationSettingsCheck{"AnEarlierOverlapBeforeALaterZeroThickness",
                                  {"A", "A1", "B"},
                                  "B",
                                  0,
                                  false,
                                  "You are trying to register overlapping Regions. This is not supported"},
        RegistrationSettingsCheck{"Overlap",
                                  {"A", "A1", "C"},
                                  "C",
                                  1,
                                  false,
                                  "You are trying to register overlapping Regions. This is not supported"},
        RegistrationSettingsCheck{"OverlapGoneWhenUnticked", {"A", "C"}, "C", 1, true, ""},
        RegistrationSettingsCheck{"NegativeThicknessPasses", {"A", "B", "C"}, "C", -2, true, ""},
        RegistrationSettingsCheck{"OneOnly", {"B"}, "B", 1, false, "At least 2 Regions have to be selected"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrationSettingsPageTest, APassedCheckPutsTheSelectionFirstByZWhateverTheViewShows) {
  makeRecords({"A", "B", "C", "A1"});
  // Sorts the view by thickness, a different order from the one expected of the records, to show
  // that the check ignores the view.
  view_->sortByColumn(3, Qt::DescendingOrder);
  for (const char* name : {"A", "B", "C"}) record(name).setSelected(true);
  place("A", 30, 1);
  place("B", -4, 1);
  place("C", 10, 1);
  // On passing, the page sorts the vector: B at -4, C at 10, A at 30, then the unselected A1.
  EXPECT_EQ(check(true), "");
  const auto names = order();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), std::vector<std::string>({"B", "C", "A"}));
  EXPECT_EQ(names[3], "A1");
  // The view follows the new list in its own order.
  auto* proxy = qobject_cast<QSortFilterProxyModel*>(view_->model());
  ASSERT_NE(proxy, nullptr);
  // The reordering must not cost the user the chosen sort column.
  EXPECT_EQ(proxy->sortColumn(), 3);
  EXPECT_EQ(proxy->rowCount(), 4);
  // The thicknesses are all 1 here, so what counts is that the last proxy row still maps to a
  // valid source row.
  EXPECT_EQ(proxy->index(3, 3).data().toDouble(), 1.0);
}

TEST_F(RegistrationSettingsPageTest, ResetGivesEverySectionZeroAndOne) {
  makeRecords({"A", "B", "C"});
  // Sorted by the very column that the reset changes, so rows may move in the view while it is
  // being reset.
  view_->sortByColumn(2, Qt::AscendingOrder);
  record("A").setSelected(true);
  place("A", 30, 4);
  // B is not selected: the reset has to reach unticked sections too.
  place("B", 20, 2);
  page_->findChild<QPushButton*>("resetButton")->click();
  for (const char* name : {"A", "B", "C"}) {
    EXPECT_EQ(record(name).getZ(), 0.0);
    EXPECT_EQ(record(name).getThickness(), 1.0);
  }
  // Only the placement is reset, the selection stays.
  EXPECT_TRUE(record("A").isSelected());
  for (int row = 0; row < 3; ++row) EXPECT_EQ(view_->model()->index(row, 2).data().toDouble(), 0.0);
}

// The darkest pixel of a row's name: black text for a ticked section, grey for the others.
int registrationSettingsDarkest(const QImage& picture, const QRect& cell) {
  // Starts at white, so an empty cell yields 255. The rectangle must lie within the picture;
  // QRect's bottom and right are inclusive, hence the <= in both loops.
  int darkest = 255;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
  }
  return darkest;
}

TEST_F(RegistrationSettingsPageTest, UntickedRowsAreDrawnGrey) {
  makeRecords({"A", "B"});
  ASSERT_TRUE(tick("A"));
  page_->resize(863, 593);
  page_->show();
  // Lets the pending layout and paint events run, so that the cell rectangles below match what is
  // grabbed.
  QApplication::processEvents();
  // A shaded background could otherwise take part in the search for the darkest pixel.
  view_->setAlternatingRowColors(false);
  // The viewport is grabbed, not the whole view, because visualRect gives its rectangles in
  // viewport coordinates.
  const QImage picture = view_->viewport()->grab().toImage();
  QDir().mkpath(TAVRI_REGISTRATION_SCREENSHOT_DIR);
  picture.save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/RegistrationSettings.png");
  auto* proxy = view_->model();
  for (int proxyRow = 0; proxyRow < 2; ++proxyRow) {
    const QModelIndex name = proxy->index(proxyRow, 1);
    const bool ticked = name.data().toString() == "Regions/A";
    const int darkest = registrationSettingsDarkest(picture, view_->visualRect(name));
    SCOPED_TRACE(name.data().toString().toStdString());
    if (ticked) {
      // Smoothed glyph edges blend with the background, so the limits are loose: near 0 for black
      // text, around 128 for the grey of the unticked rows.
      EXPECT_LT(darkest, 60);
    } else {
      EXPECT_GE(darkest, 100);
      EXPECT_LE(darkest, 160);
    }
  }
}

// A section's Z typed into its cell as the user does: a double-click, the keys, Return.
struct TypedZCase {
  const char* name;
  const char* typed;
  bool taken;
  double z;  // the section's Z after Return, and after Escape where the cell refused the text
};

class RegistrationSettingsTypedZ : public RegistrationSettingsPageTest, public testing::WithParamInterface<TypedZCase> {};

TEST_P(RegistrationSettingsTypedZ, ACellTakesTheNumberTypedOrRefusesIt) {
  const auto& c = GetParam();
  makeRecords({"A", "B"});
  ASSERT_TRUE(tick("A"));
  // A Z that none of the texts produces: 7 afterwards means that the typed text was refused.
  place("A", 7, 1);
  page_->resize(863, 593);
  page_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
  auto* proxy = view_->model();
  QModelIndex z;
  // The proxy decides where A is shown, so its row is found by the name column and not by its
  // position in records_.
  for (int proxyRow = 0; proxyRow < proxy->rowCount(); ++proxyRow) {
    if (proxy->index(proxyRow, 1).data().toString() == "Regions/A") z = proxy->index(proxyRow, 2);
  }
  ASSERT_TRUE(z.isValid());
  const QRect cell = view_->visualRect(z);
  ASSERT_GT(cell.height(), 0);
  // The single click makes the row current; the double-click then opens the cell's editor.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  // The view creates the editor as a child of its viewport while a cell is being edited.
  auto* editor = view_->viewport()->findChild<QAbstractSpinBox*>();
  ASSERT_NE(editor, nullptr);
  // Keys sent before the editor has the focus may not be treated as editing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
  // Selects the 7 already in the cell, so the typed text replaces it instead of being added to it.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, c.typed);
  QTest::keyClick(editor, Qt::Key_Return);
  // The cell's commit is queued behind the key.
  QApplication::processEvents();
  // A refused text stays in the open cell (a closed one is hidden at once, deleted later);
  // Escape leaves it as it was.
  EXPECT_EQ(editor->isVisible(), !c.taken);
  // Leaves the editor without a commit, so a refused text must not reach the record.
  if (!c.taken) QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(record("A").getZ(), c.z);
}

INSTANTIATE_TEST_SUITE_P(Texts, RegistrationSettingsTypedZ,
                         testing::Values(TypedZCase{"decimalPoint", "2.5", true, 2.5},
                                         // Read without the group separator, these were 25 and 1000.
                                         TypedZCase{"decimalComma", "2,5", false, 7},
                                         TypedZCase{"thousands", "1,000", false, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
