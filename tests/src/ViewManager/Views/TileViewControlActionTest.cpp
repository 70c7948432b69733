/*
 * Checks that the tile view's toolbar action and the control it puts into toolbars agree on
 * columns, rows, page and page count. A fixture turns the action's signals into readable text in
 * one shared list, so a test can compare which signals came, with which arguments and in which
 * order. Tests drive the state from either end, through the action's setters or the control's spin
 * boxes, and then look at the other end. The last tests save the state to meta information and
 * restore it, including from missing or malformed values.
 */
#include "src/ViewManager/Views/TileViewControlAction.h"

#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "src/ViewManager/Views/TileViewControl.h"
#include "tavri/ms/MetaInformation.h"

namespace {

using testing::ElementsAre;

// Formats a call as it would be written in code: "tableLayoutChanged" with {3, 2} gives
// "tableLayoutChanged(3, 2)". The separator goes before each value but the first.
std::string tileControlTestCall(const char* name, std::initializer_list<size_t> values) {
  std::string text = std::string(name) + "(";
  for (auto it = values.begin(); it != values.end(); ++it) text += (it == values.begin() ? "" : ", ") + std::to_string(*it);
  return text + ")";
}

// Every signal of the action, in the order it came.
class TileViewControlActionTest : public testing::Test {
protected:
  void SetUp() override {
    QObject::connect(&action_, &TileViewControlAction::pageChanged,
                     [this](size_t p) { calls_.push_back(tileControlTestCall("pageChanged", {p})); });
    // The layout signals carry columns before rows, while setTableLayout() takes rows before
    // columns.
    QObject::connect(&action_, &TileViewControlAction::tableLayoutChanged, [this](size_t c, size_t r) {
      calls_.push_back(tileControlTestCall("tableLayoutChanged", {c, r}));
    });
    QObject::connect(&action_, &TileViewControlAction::fitToScreen, [this] { calls_.push_back("fitToScreen"); });
    QObject::connect(&action_, &TileViewControlAction::maxPageChanged,
                     [this](size_t mp) { calls_.push_back(tileControlTestCall("maxPageChanged", {mp})); });
    QObject::connect(&action_, &TileViewControlAction::valuesChanged, [this](size_t c, size_t r, size_t p) {
      calls_.push_back(tileControlTestCall("valuesChanged", {c, r, p}));
    });
  }

  // The toolbar asks the action for its widget, as the tile view's does.
  TileViewControl* showIn(QToolBar& toolbar) {
    // Adding the action makes the toolbar request a widget from it, so each toolbar gets its own
    // control. The cast gives nullptr if that widget is of another type.
    toolbar.addAction(&action_);
    return qobject_cast<TileViewControl*>(toolbar.widgetForAction(&action_));
  }

  // Looks the box up by its Qt object name, so these names in the control are part of what the
  // tests rely on.
  static QSpinBox* box(TileViewControl* control, const char* name) { return control->findChild<QSpinBox*>(name); }

  TileViewControlAction action_;
  // Tests clear this after their preparation, so that ElementsAre sees just the signals of the
  // step under test and fails on an extra, missing or reordered one.
  std::vector<std::string> calls_;
};

struct TileControlPageCountCase {
  const char* name;
  size_t tiles;
  size_t rows;
  size_t columns;
  size_t pages;  // ceil(tiles / (rows × columns)), at least 1
};

class TileViewControlPageCount : public TileViewControlActionTest, public testing::WithParamInterface<TileControlPageCountCase> {};

TEST_P(TileViewControlPageCount, PageBoxReadsFirstPageOfAll) {
  const auto& c = GetParam();
  QToolBar toolbar;
  TileViewControl* control = showIn(toolbar);
  ASSERT_NE(control, nullptr);
  action_.setTableLayout(c.rows, c.columns);
  // Drops whatever the layout change reported; the expectation below is for setItemCount() alone.
  calls_.clear();
  action_.setItemCount(c.tiles);
  EXPECT_EQ(action_.getPageCount(), c.pages);
  EXPECT_THAT(calls_, ElementsAre(tileControlTestCall("maxPageChanged", {c.pages})));
  // text() includes the suffix with the page total, which value() would leave out: nine tiles in 2
  // × 2 read "1/3".
  EXPECT_EQ(box(control, "pageSpinBox")->text(), QStringLiteral("1/%1").arg(c.pages));
}

// The cases sit around the rounding: four tiles fill a 2 × 2 page exactly, a fifth needs a second
// page, and no tiles still give one page.
INSTANTIATE_TEST_SUITE_P(Tiles, TileViewControlPageCount,
                         testing::Values(TileControlPageCountCase{"nineInTwoByTwo", 9, 2, 2, 3},
                                         TileControlPageCountCase{"noneIsOnePage", 0, 2, 2, 1},
                                         TileControlPageCountCase{"fourFillOnePage", 4, 2, 2, 1},
                                         TileControlPageCountCase{"fiveSpillOver", 5, 2, 2, 2},
                                         TileControlPageCountCase{"threeByOneIsWide", 7, 1, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileViewControlActionTest, AColumnEditRecountsPagesThenReportsLayoutAndValues) {
  QToolBar toolbar;
  TileViewControl* control = showIn(toolbar);
  action_.setItemCount(9);
  calls_.clear();
  // The grid starts at 2 × 2, so one step up gives three columns.
  box(control, "columnSpinBox")->stepUp();
  // Nine tiles in 3 × 2 need two pages.
  EXPECT_THAT(calls_, ElementsAre("maxPageChanged(2)", "tableLayoutChanged(3, 2)", "valuesChanged(3, 2, 1)"));
  EXPECT_EQ(box(control, "pageSpinBox")->text(), "1/2");
}

TEST_F(TileViewControlActionTest, TheFitButtonOnlyAsksForAFit) {
  QToolBar toolbar;
  TileViewControl* control = showIn(toolbar);
  calls_.clear();
  QTest::mouseClick(control->findChild<QToolButton*>("fitToScreenButton"), Qt::LeftButton);
  EXPECT_THAT(calls_, ElementsAre("fitToScreen"));
}

// Uses a control without an action, so that a signal seen here can only come from setting its
// values.
TEST_F(TileViewControlActionTest, ShownValuesNeverComeBackAsEdits) {
  TileViewControl control;
  std::vector<int> edits;
  QObject::connect(&control, &TileViewControl::columnChanged, [&](int v) { edits.push_back(v); });
  QObject::connect(&control, &TileViewControl::rowChanged, [&](int v) { edits.push_back(v); });
  QObject::connect(&control, &TileViewControl::pageChanged, [&](int v) { edits.push_back(v); });
  // The maximum must be raised before the page is set, since a spin box clamps its value to its
  // range.
  control.setMaxPages(4);
  control.setValues(5, 3, 4);
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(box(&control, "columnSpinBox")->value(), 5);
  EXPECT_EQ(box(&control, "rowSpinBox")->value(), 3);
  EXPECT_EQ(box(&control, "pageSpinBox")->text(), "4/4");
}

TEST_F(TileViewControlActionTest, EveryContainerShowsTheSameState) {
  QToolBar first;
  QToolBar second;
  TileViewControl* one = showIn(first);
  TileViewControl* other = showIn(second);
  ASSERT_NE(one, other);
  action_.setItemCount(12);
  // Three rows of two columns hold six tiles, so twelve tiles make two pages and page 2 is the
  // last.
  box(one, "rowSpinBox")->setValue(3);
  box(one, "pageSpinBox")->setValue(2);
  EXPECT_EQ(box(other, "rowSpinBox")->value(), 3);
  EXPECT_EQ(box(other, "pageSpinBox")->text(), "2/2");
  EXPECT_EQ(action_.getPage(), 2U);
}

TEST_F(TileViewControlActionTest, AShrinkingPageCountTurnsToTheLastPage) {
  QToolBar toolbar;
  // The control is needed though its pointer is dropped: its page box is what clamps the page and
  // sends the edit back to the action.
  showIn(toolbar);
  action_.setItemCount(9);
  // Nine tiles in 2 × 2 have three pages, so page 3 is valid until five tiles leave two.
  action_.setPage(3);
  calls_.clear();
  action_.setItemCount(5);
  // The page box clamps to the new maximum and reports that as an edit.
  EXPECT_THAT(calls_, ElementsAre("maxPageChanged(2)", "pageChanged(2)", "valuesChanged(2, 2, 2)"));
  EXPECT_EQ(action_.getPage(), 2U);
}

TEST_F(TileViewControlActionTest, BookmarkStateRoundTripsInANestedGroup) {
  action_.setItemCount(30);
  action_.setTableLayout(3, 4);
  action_.setPage(2);
  tavri::ms::MetaInformation info;
  info.enterGroup("TileView");
  action_.saveState(info);
  EXPECT_EQ(info.getValue("TileView/#Columns"), "4");
  EXPECT_EQ(info.getValue("TileView/#Rows"), "3");
  EXPECT_EQ(info.getValue("TileView/Page"), "2");

  // This action gets no item count and no control, yet must still report the bookmarked page 2.
  TileViewControlAction restored;
  std::vector<std::string> restoredCalls;
  QObject::connect(&restored, &TileViewControlAction::tableLayoutChanged, [&](size_t c, size_t r) {
    restoredCalls.push_back(tileControlTestCall("tableLayoutChanged", {c, r}));
  });
  QObject::connect(&restored, &TileViewControlAction::pageChanged,
                   [&](size_t p) { restoredCalls.push_back(tileControlTestCall("pageChanged", {p})); });
  QObject::connect(&restored, &TileViewControlAction::valuesChanged, [&](size_t c, size_t r, size_t p) {
    restoredCalls.push_back(tileControlTestCall("valuesChanged", {c, r, p}));
  });
  restored.restoreState(info);
  EXPECT_THAT(restoredCalls, ElementsAre("tableLayoutChanged(4, 3)", "pageChanged(2)", "valuesChanged(4, 3, 2)"));
  // Saving and restoring must leave the caller's open group as it was.
  EXPECT_EQ(info.getPath(), "TileView/");
}

struct TileControlRestoreCase {
  const char* name;
  const char* columns;  // nullptr: the key is missing
  const char* rows;
  const char* page;
  size_t expectedColumns;
  size_t expectedRows;
  size_t expectedPage;
};

class TileViewControlRestore : public TileViewControlActionTest, public testing::WithParamInterface<TileControlRestoreCase> {};

// A grid of no columns or rows has no page count: such bookmarks give the smallest grid.
TEST_P(TileViewControlRestore, KeepsColumnsRowsAndPageAtLeastOne) {
  const auto& c = GetParam();
  tavri::ms::MetaInformation info;
  info.enterGroup("TileView");
  if (c.columns) info.setValue("#Columns", c.columns);
  if (c.rows) info.setValue("#Rows", c.rows);
  if (c.page) info.setValue("Page", c.page);
  // The group is closed first, so restoreState() has to find the "TileView" keys from the outer
  // level.
  info.leaveGroup();
  action_.setItemCount(9);
  calls_.clear();
  action_.restoreState(info);
  // Integer division rounded up: for 1 × 3 tiles a page, (9 + 3 - 1) / 3 = 3 pages.
  const size_t pages = (9 + c.expectedColumns * c.expectedRows - 1) / (c.expectedColumns * c.expectedRows);
  // The page count comes before the page, and the page is reported even when it stays at 1.
  EXPECT_THAT(calls_, ElementsAre(tileControlTestCall("maxPageChanged", {pages}),
                                  tileControlTestCall("tableLayoutChanged", {c.expectedColumns, c.expectedRows}),
                                  tileControlTestCall("pageChanged", {c.expectedPage}),
                                  tileControlTestCall("valuesChanged", {c.expectedColumns, c.expectedRows, c.expectedPage})));
}

// Text that isn't a whole number counts as 1 rather than by its leading digits: "2x" gives one
// column, not two. Each field falls back alone, so "-4" columns still keep three rows and page 2.
INSTANTIATE_TEST_SUITE_P(
    Bookmarks, TileViewControlRestore,
    testing::Values(TileControlRestoreCase{"zeroColumns", "0", "2", "1", 1, 2, 1},
                    TileControlRestoreCase{"zeroRowsAndPage", "3", "0", "0", 3, 1, 1},
                    TileControlRestoreCase{"missingKeys", nullptr, nullptr, nullptr, 1, 1, 1},
                    TileControlRestoreCase{"malformedNumbers", "2x", "", "1.5", 1, 1, 1},
                    TileControlRestoreCase{"negativeColumns", "-4", "3", "2", 1, 3, 2},
                    TileControlRestoreCase{"plainNumbers", "5", "1", "2", 5, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
