/*
 * Drives a ClassCreationTabWidget with mouse and keyboard as a user would, and checks its tab
 * titles, class names, colours and regions after each step. The fixture's helpers address a class
 * by its tab index and find the tree, name field and buttons inside that tab. Indices shift when a
 * class is added, closed or inserted, so each test has to follow where "+" and the added classes
 * currently stand. A region checked in one tab becomes unavailable in the others, which is why
 * many checks look at a different tab from the one just clicked.
 */
#include "src/Modules/ClassCreationTabWidget.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ClassDataWidget.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

class ClassCreationTabWidgetTest : public ModuleTestProject {
protected:
  void SetUp() override {
    ModuleTestProject::SetUp();
    // Enough rows below the root for its tree to scroll.
    for (int i = 0; i < 40; ++i) storage_->getRootRegion()->createSubRegion("Z" + std::to_string(i), ms::SpotList({0}));
    // The tree gets its root only after the extra rows exist. The second argument holds the shown
    // region, which the first test expects in bold.
    tabs_.setRootRegion(storage_->getRootRegion(), {a_});
    tabs_.show();
    // The helpers click at positions taken from the layout, so the window has to be on screen
    // before a test begins.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs_));
  }

  QStringList titles() const {
    QStringList texts;
    for (int i = 0; i < tabs_.count(); ++i) texts << tabs_.tabText(i);
    return texts;
  }
  // A missing, hidden or zero-width button counts as not closable. It looks at the right side of
  // the tab, the same place where closeTab clicks.
  bool closable(int index) const {
    const QWidget* button = tabs_.tabBar()->tabButton(index, QTabBar::RightSide);
    return button && button->isVisible() && button->width() > 0;
  }
  // A click on "+" adds a class, so this helper also serves to create one. A failed ASSERT leaves
  // only the helper and not the test, which is why check compares the current index again
  // afterwards.
  void clickTab(int index) {
    QTabBar* bar = tabs_.tabBar();
    ASSERT_TRUE(bar->isVisible() && bar->tabRect(index).isValid());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
  }
  void closeTab(int index) {
    QWidget* button = tabs_.tabBar()->tabButton(index, QTabBar::RightSide);
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  }
  // The index must be that of a class tab, because the result is dereferenced and tree, nameField
  // and the button lookups build on it.
  ClassDataWidget& tab(int index) {
    auto* widget = qobject_cast<ClassDataWidget*>(tabs_.widget(index));
    EXPECT_NE(widget, nullptr);
    return *widget;
  }
  RegionTreeWidget& tree(int index) { return *tab(index).findChild<RegionTreeWidget*>("regionTree"); }
  QLineEdit& nameField(int index) { return *tab(index).findChild<QLineEdit*>("classNameLineEdit"); }
  /// The region's row in the tab's tree can be checked.
  bool offered(int index, const QString& name) {
    QAbstractItemModel& rows = *tree(index).getTreeView()->model();
    const QModelIndex row = regionTreeRow(rows, name);
    return row.isValid() && (rows.flags(row) & Qt::ItemIsEnabled) && (rows.flags(row) & Qt::ItemIsUserCheckable);
  }
  /// Shows the tab, then clicks the region's check box there.
  void check(int index, const QString& name) {
    clickTab(index);
    ASSERT_EQ(tabs_.currentIndex(), index);
    checkRegion(tree(index), name);
  }
  /// Opens the region's row by its branch sign, as a user does.
  void expandRow(int index, const QString& name) {
    RegionTreeView& view = *tree(index).getTreeView();
    const QModelIndex row = regionTreeRow(*view.model(), name);
    ASSERT_TRUE(row.isValid());
    // The row is scrolled into view before its rectangle is read, because visualRect depends on
    // the scroll position. With a row starting at x 40 and an indentation of 20, the click lands
    // at x 30, in the middle of the branch column.
    view.scrollTo(row);
    const QRect rect = view.visualRect(row);
    ASSERT_FALSE(view.isExpanded(row)) << "already open";
    // The branch sign left of the row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() - view.indentation() / 2, rect.center().y()));
    ASSERT_TRUE(view.isExpanded(row));
  }
  bool rowExpanded(int index, const QString& name) {
    RegionTreeView& view = *tree(index).getTreeView();
    return view.isExpanded(regionTreeRow(*view.model(), name));
  }
  void clickHeader(int index) {
    QHeaderView& header = *tree(index).getTreeView()->header();
    // The mouse event goes to the viewport, where a header receives its clicks. The middle of the
    // section keeps clear of the edges, where a press would start a resize instead of sorting.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.sectionViewportPosition(0) + header.sectionSize(0) / 2, header.height() / 2));
  }
  Qt::SortOrder sortOrder(int index) { return tree(index).getTreeView()->header()->sortIndicatorOrder(); }
  QLineEdit& searchBox(int index) { return *tree(index).findChild<QLineEdit*>("searchBox"); }
  QScrollBar& scrollBar(int index) { return *tree(index).getTreeView()->verticalScrollBar(); }
  /// A click on the scroll bar's arrow at its top or bottom end.
  void clickScrollArrow(int index, bool up) {
    QScrollBar& bar = scrollBar(index);
    // Three pixels from the end lies within the arrow: on a bar 200 high, the lower arrow is
    // clicked at y 197.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar.width() / 2, up ? 3 : bar.height() - 3));
  }

  ClassCreationTabWidget tabs_{&model_, nullptr};
};

TEST_F(ClassCreationTabWidgetTest, StartsWithTwoFixedClassesAndAPlusTab) {
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "+"}));
  EXPECT_FALSE(closable(0));
  EXPECT_FALSE(closable(1));
  EXPECT_FALSE(closable(2));
  EXPECT_EQ(tabs_.currentIndex(), 0);
  // The "+" tab is not counted: three tabs make two classes.
  EXPECT_EQ(tabs_.getNumberOfClasses(), 2);
  // The first class's tree is there to be used, the shown region bold.
  RegionTreeWidget& first = tree(0);
  EXPECT_TRUE(first.isVisible());
  EXPECT_GT(first.getTreeView()->viewport()->height(), 50);
  const QModelIndex a = regionTreeRow(*first.getTreeView()->model(), "A");
  EXPECT_EQ(a.data(Qt::FontRole).value<QFont>().weight(), 75);
  EXPECT_NE(regionTreeRow(*first.getTreeView()->model(), "B").data(Qt::FontRole).value<QFont>().weight(), 75);
  // The "+" tab names no class.
  EXPECT_EQ(tabs_.getClassName(2), QString());
  EXPECT_TRUE(tabs_.getClassRegions(2).empty());
  // An index beyond the last tab yields an empty string, just as the "+" tab does.
  EXPECT_EQ(tabs_.getClassColor(7), QString());
  tabs_.setAddClassTabEnabled(false);
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2"}));
  EXPECT_EQ(tabs_.getNumberOfClasses(), 2);
}

TEST_F(ClassCreationTabWidgetTest, PlusAddsAClassThatFollowsTheFirstTreeAndEveryTreeMirrorsTheOthers) {
  QSignalSpy changes(&tabs_, &ClassCreationTabWidget::classDataChanged);
  expandRow(0, "A");
  clickHeader(0);
  // The order is read after the header click, so the other trees are compared with what the user
  // chose and not with a default they might share anyway.
  const Qt::SortOrder sorted = sortOrder(0);
  QTest::keyClicks(&searchBox(0), "a");
  EXPECT_TRUE(rowExpanded(1, "A"));
  EXPECT_EQ(sortOrder(1), sorted);
  EXPECT_EQ(searchBox(1).text(), "a");

  clickTab(2);
  // The new class takes index 2, where "+" stood, and "+" moves on to 3.
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "Class 3", "+"}));
  EXPECT_EQ(tabs_.currentIndex(), 2);
  EXPECT_TRUE(closable(2));
  EXPECT_EQ(tabs_.getNumberOfClasses(), 3);
  EXPECT_TRUE(tree(2).isVisible());
  // The class was created after the first tree had been opened, sorted and searched, so these
  // three checks show that a new tree starts from that state.
  EXPECT_TRUE(rowExpanded(2, "A"));
  EXPECT_EQ(sortOrder(2), sorted);
  EXPECT_EQ(searchBox(2).text(), "a");
  EXPECT_EQ(changes.count(), 0) << "adding a class changes no class";

  // What the user does in the new tab reaches every tab, and back.
  searchBox(2).clear();
  EXPECT_EQ(searchBox(0).text(), "");
  EXPECT_EQ(searchBox(1).text(), "");
  clickHeader(2);
  EXPECT_NE(sortOrder(2), sorted);
  EXPECT_EQ(sortOrder(0), sortOrder(2));
  EXPECT_EQ(sortOrder(1), sortOrder(2));
  // Clearing the search brought the 40 extra rows back. Without them the tree could fit its view,
  // and the scroll checks below would compare zeros.
  ASSERT_GT(scrollBar(2).maximum(), 0);
  ASSERT_TRUE(scrollBar(2).isVisible());
  clickScrollArrow(2, false);
  ASSERT_GT(scrollBar(2).value(), 0);
  EXPECT_EQ(scrollBar(0).value(), scrollBar(2).value());
  EXPECT_EQ(scrollBar(1).value(), scrollBar(2).value());
  clickTab(1);
  clickScrollArrow(1, true);
  // One click down and one click up cancel out, so each of the three bars must be back at its
  // start.
  EXPECT_EQ(scrollBar(1).value(), 0);
  EXPECT_EQ(scrollBar(0).value(), 0);
  EXPECT_EQ(scrollBar(2).value(), 0);
}

TEST_F(ClassCreationTabWidgetTest, ARegionBelongsToOneClassOnly) {
  QSignalSpy changes(&tabs_, &ClassCreationTabWidget::classDataChanged);
  check(0, "A");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(offered(1, "A"));
  EXPECT_TRUE(offered(1, "B"));
  // The class that owns the region must still offer it, or the user could not uncheck it again.
  EXPECT_TRUE(offered(0, "A"));
  check(0, "A");
  // Unchecking is reported as well, so the count rises by one for each click.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_TRUE(offered(1, "A"));
  check(1, "B");
  EXPECT_FALSE(offered(0, "B"));
  EXPECT_EQ(regionNames(tabs_.getClassRegions(1)), std::vector<std::string>{"B"});
  EXPECT_TRUE(tabs_.getClassRegions(0).empty());
}

TEST_F(ClassCreationTabWidgetTest, TheFirstCheckedRegionNamesAndColoursTheClass) {
  QSignalSpy changes(&tabs_, &ClassCreationTabWidget::classDataChanged);
  expandRow(0, "A");
  check(0, "C");
  EXPECT_EQ(tabs_.getClassName(0), "C");
  EXPECT_EQ(tabs_.getClassColor(0), "#0000ff");
  EXPECT_EQ(nameField(0).text(), "C");
  auto* swatch = tab(0).findChild<QLabel*>("selectedColor");
  ASSERT_TRUE(swatch->isVisible() && !swatch->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(swatch->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5), QColor("#0000ff"));
  checkRegion(tree(0), "B");
  EXPECT_EQ(tabs_.getClassName(0), "C") << "a second region keeps the name";
  EXPECT_EQ(tabs_.getClassColor(0), "#0000ff");
  checkRegion(tree(0), "C");
  // The name changes only when a single region is left. C, checked first, had named the class;
  // with C gone B takes over, and its green comes along.
  EXPECT_EQ(tabs_.getClassName(0), "B") << "one region left names the class";
  checkRegion(tree(0), "B");
  EXPECT_EQ(tabs_.getClassName(0), "");
  EXPECT_EQ(tabs_.getClassColor(0), "#00ff00") << "the colour stays";

  // Name and colour edits are no change of the classes' regions.
  const int checks = changes.count();
  QTest::keyClicks(&nameField(0), "Tumour");
  EXPECT_EQ(tabs_.getClassName(0), "Tumour");
  {
    ScriptedPrompts prompts;
    // The answer is queued before the click, because the click returns only when the colour dialog
    // it opens has been closed.
    prompts.answerColor(QColor("#123456"));
    auto* button = tab(0).findChild<QToolButton*>("colorButton");
    ASSERT_TRUE(button->isVisible() && button->width() > 0);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(tabs_.getClassColor(0), "#123456");
  EXPECT_EQ(changes.count(), checks);

  tabs_.setNamesEditable(false);
  EXPECT_FALSE(nameField(1).isEnabled());
  // B is free for this class, since the first class let go of it above. With names not editable,
  // checking it sets neither name nor colour.
  check(1, "B");
  EXPECT_EQ(tabs_.getClassName(1), "");
  EXPECT_EQ(tabs_.getClassColor(1), "");

  tabs_.setClassPropertiesVisible(false);
  EXPECT_FALSE(nameField(1).isVisible());
  EXPECT_FALSE(tab(1).findChild<QToolButton*>("colorButton")->isVisible());
}

TEST_F(ClassCreationTabWidgetTest, TheFixedClassesAreSetByCount) {
  tabs_.setNumberOfFixedClasses(1);
  EXPECT_EQ(titles(), QStringList({"Class 1", "+"}));
  clickTab(1);
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "+"}));
  EXPECT_TRUE(closable(1));
  check(1, "B");
  // New fixed classes go in front of the added ones. The class holding B moves from index 1 to 3
  // and its title from "Class 2" to "Class 4", while index 1 now belongs to a fixed class without
  // a close button.
  tabs_.setNumberOfFixedClasses(3);
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "Class 3", "Class 4", "+"}));
  EXPECT_FALSE(closable(1));
  EXPECT_FALSE(closable(2));
  EXPECT_TRUE(closable(3));
  EXPECT_EQ(regionNames(tabs_.getClassRegions(3)), std::vector<std::string>{"B"}) << "the added class stays behind";
  EXPECT_FALSE(offered(1, "B"));
  // Three fixed classes and one added one fill indices 0 to 3, so index 4 is the "+" tab.
  EXPECT_EQ(tabs_.getClassName(4), QString());
  EXPECT_TRUE(tabs_.getClassRegions(4).empty());
  // Without "+", the added classes go and their regions are free again.
  tabs_.setAddClassTabEnabled(false);
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "Class 3"}));
  EXPECT_TRUE(offered(1, "B"));
}

TEST_F(ClassCreationTabWidgetTest, ClosingAClassFreesItsRegionsAtOnce) {
  // Each new class pushes "+" one place to the right, so the second click has to aim at index 3.
  clickTab(2);
  clickTab(3);
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "Class 3", "Class 4", "+"}));
  check(2, "A");
  ASSERT_FALSE(offered(0, "A"));
  // The guarded pointer turns null when the widget is destroyed. The spy starts after A was
  // checked, so the single change it counts comes from the closing.
  QPointer<ClassDataWidget> closed = &tab(2);
  QSignalSpy changes(&tabs_, &ClassCreationTabWidget::classDataChanged);
  closeTab(2);
  // The titles are numbered anew: the former "Class 4" now stands at index 2 as "Class 3", and it
  // is offered A like the other two.
  EXPECT_EQ(titles(), QStringList({"Class 1", "Class 2", "Class 3", "+"}));
  EXPECT_EQ(tabs_.currentIndex(), 1) << "the tab to its left shows";
  EXPECT_TRUE(offered(0, "A"));
  EXPECT_TRUE(offered(1, "A"));
  EXPECT_TRUE(offered(2, "A"));
  EXPECT_EQ(changes.count(), 1);
  // The widget must be gone by the time the click returns, not at some later point.
  EXPECT_TRUE(closed.isNull());
  EXPECT_EQ(tabs_.getNumberOfClasses(), 3);
}

}  // namespace
}  // namespace tavri::test
