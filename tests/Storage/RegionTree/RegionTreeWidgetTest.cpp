/*
 * Tests the tree widget as a whole: checking, selecting, filtering, searching, menus, double
 * clicks and expansion, through its own calls and through simulated mouse events. The fixture sets
 * up a project and a widget and writes the widget's signals to one log, so tests can compare their
 * exact order. Rows are looked up in the view's model, which sorts and hides rows, while region
 * indexes and paths refer to the source model beneath it. The last test builds its own widget,
 * because there the columns must arrive before the rows are opened.
 */
#include "Storage/RegionTree/RegionTreeWidget.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "tests/Storage/RegionTree/RegionTreeProject.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"

namespace {

using tavri::ms::AbstractRegionPtr;
using tavri::ms::AbstractRegionPtrList;
using tavri::test::regionNames;
using tavri::test::regionTreeRow;
using tavri::test::regionTreeText;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// The widget over the fixture's root region with the Grade, Size and Reviewed columns, shown
/// on the offscreen screen; every signal it sends lands in one log, in order.
class RegionTreeWidgetTest : public testing::Test {
protected:
  RegionTreeWidgetTest() {
    widget_.setRootRegion(project_.root);
    for (const auto& attribute : {project_.grade, project_.size, project_.reviewed}) {
      widget_.getModel()->addAttributeColumn(attribute);
    }
    widget_.getTreeView()->expandAll();
    widget_.resize(500, 400);
    widget_.show();
    // Connected after the set-up, so the log starts without anything sent while roots and columns
    // were added.
    QObject::connect(&widget_, &RegionTreeWidget::beginBulkChangeSignal, [this] { log_.push_back("begin"); });
    QObject::connect(&widget_, &RegionTreeWidget::endBulkChangeSignal, [this] { log_.push_back("end"); });
    QObject::connect(&widget_, &RegionTreeWidget::uncheckedAll, [this] { log_.push_back("uncheckedAll"); });
    QObject::connect(&widget_, &RegionTreeWidget::checkStateChanged,
                     [this](const tavri::ms::StorageObjectPtr& object, bool checked) {
                       // A region that becomes checked is logged as "Tumour+", one that becomes
                       // unchecked as "Tumour-".
                       log_.push_back(object->getName().toString() + (checked ? "+" : "-"));
                     });
  }
  QAbstractItemModel& viewModel() const { return *widget_.getTreeView()->model(); }
  // Looked up anew on each call, since searching and sorting move rows. A row hidden by the search
  // gives an invalid index.
  QModelIndex row(const char* name) const { return regionTreeRow(viewModel(), name); }
  std::string shown() const { return regionTreeText(viewModel()).toStdString(); }
  QLineEdit& searchBox() const { return *widget_.findChild<QLineEdit*>("searchBox"); }
  void clickCheckBox(const char* name) {
    RegionTreeView& view = *widget_.getTreeView();
    const QRect rect = view.visualRect(row(name));
    const int zone = view.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     view.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // Aims at the middle of the check zone: 10 pixels from the row's left edge if the zone is 20
    // wide.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + zone / 2, rect.center().y()));
  }
  void clickIcon(const char* name) {
    RegionTreeView& view = *widget_.getTreeView();
    const QRect rect = view.visualRect(row(name));
    const int zone = view.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     view.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // Four pixels past the check zone, so the press misses the check box and lands on the icon: at
    // 24 if the zone is 20 wide.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + zone + 4, rect.center().y()));
  }
  /// The entries of the row context menu at the row, or of the menu on empty space.
  QStringList menuAt(const QPoint& pos) {
    // Menus left from an earlier call are still children of the widget, and their entries would be
    // mixed into this result.
    for (QMenu* menu : widget_.findChildren<QMenu*>()) delete menu;
    widget_.showContextMenu(pos);
    QStringList texts;
    // The entries are read after the call has returned, so the menu must still exist then and must
    // not block. If no menu was opened, the list stays empty.
    for (QMenu* menu : widget_.findChildren<QMenu*>()) {
      for (QAction* action : menu->actions()) texts << action->text();
      menu->close();
    }
    return texts;
  }
  QPoint pointOf(const char* name) const { return widget_.getTreeView()->visualRect(row(name)).center(); }

  tavri::test::RegionTreeProject project_;
  RegionTreeWidget widget_;
  // Both testers watch models that are reached through the widget, so they are declared after it
  // and go before it.
  QAbstractItemModelTester tester_{widget_.getModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
  QAbstractItemModelTester proxyTester_{widget_.getTreeView()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};
  std::vector<std::string> log_;
};

TEST_F(RegionTreeWidgetTest, ACheckBoxClickInAMultiRowSelectionChecksTheWholeSelectionInOneBulkChange) {
  widget_.setMultiSelection(true);
  widget_.setSelected({project_.tumour, project_.core, project_.stroma});
  // Tumour turns from unchecked to checked, and the other selected rows take over its new state.
  // One begin and one end enclose all three changes.
  clickCheckBox("Tumour");
  EXPECT_THAT(log_, ElementsAre("begin", "Tumour+", "Core+", "Stroma+", "end"));
  EXPECT_THAT(regionNames(widget_.getSelectedRegions()), UnorderedElementsAre("Tumour", "Core", "Stroma"))
      << "the click kept the selection";
  EXPECT_THAT(regionNames(widget_.getCheckedRegions()), UnorderedElementsAre("Tumour", "Core", "Stroma"));

  // Outside the selection only the clicked row changes, without a bracket.
  log_.clear();
  clickCheckBox("Tissue");
  EXPECT_THAT(log_, ElementsAre("Tissue+"));
  widget_.setSelected({project_.core});
  log_.clear();
  // A selection of one row needs no bracket either. Core was checked by the first click, so this
  // one unchecks it.
  clickCheckBox("Core");
  EXPECT_THAT(log_, ElementsAre("Core-"));
}

TEST_F(RegionTreeWidgetTest, SetCheckedChangesNothingForTheCheckedRegionsInTheSameOrder) {
  widget_.setChecked({project_.core, project_.stroma});
  // The old checks are cleared as a whole before the new ones are set, even though nothing was
  // checked here.
  EXPECT_THAT(log_, ElementsAre("begin", "uncheckedAll", "Core+", "Stroma+", "end"));
  const auto checked = widget_.getCheckedRegions();
  log_.clear();
  // The list is the widget's own answer, so it surely has the order the widget compares with.
  widget_.setChecked(checked);
  EXPECT_TRUE(log_.empty());
  widget_.setChecked(AbstractRegionPtrList(checked.rbegin(), checked.rend()));
  // The five entries are begin, uncheckedAll, two regions and end, as in the first call.
  EXPECT_EQ(log_.size(), 5u) << "another order is a change";
  log_.clear();
  widget_.checkRegion(nullptr);
  // The null entry is skipped, but the list still replaces the former one, so both checks are
  // cleared. The checkRegion call before it adds nothing to the log.
  widget_.setChecked({nullptr});
  EXPECT_THAT(log_, ElementsAre("begin", "uncheckedAll", "end"));
}

TEST_F(RegionTreeWidgetTest, ChecksEveryRowOfARegionAndEnabledSubRegionsOnRequest) {
  widget_.setRootRegion(project_.root);
  widget_.getModel()->setRootRegion(project_.grade);
  EXPECT_TRUE(widget_.getTreeView()->isExpanded(row("Attributes"))) << "a new attribute group opens at once";
  widget_.getTreeView()->expandAll();
  widget_.checkRegion(project_.core);
  // Core has one row in the region tree and one below the attribute group. Checking belongs to the
  // region, so both rows must show it.
  EXPECT_EQ(widget_.getModel()->indexesOfRegion(project_.core).size(), 2);
  for (const QModelIndex& index : widget_.getModel()->indexesOfRegion(project_.core)) {
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  }
  // Clears Core, so that the recursive call further down has it to check again.
  widget_.uncheckAll();

  // Tumour is left out by the caller's filter: it stays, greyed and disabled, and unchecked.
  widget_.setFilterMode(false);
  // The function returns true for the regions to leave out, not for those to keep.
  widget_.setFilter([](const AbstractRegionPtr& region) { return region->getName().toString() == "Tumour"; });
  log_.clear();
  widget_.checkFilteredSubRegions(project_.tissue, false);
  // Without recursion only Tissue's children count, Tumour and Stroma, and Tumour is disabled.
  EXPECT_THAT(log_, ElementsAre("begin", "Stroma+", "end"));
  log_.clear();
  widget_.checkFilteredSubRegions(project_.tissue, true);
  // The recursive call passes through the disabled Tumour to reach Core. A region that is checked
  // already sends no signal, but the bracket is sent all the same.
  EXPECT_THAT(log_, ElementsAre("begin", "Core+", "end")) << "Stroma was checked already";
  EXPECT_THAT(regionNames(widget_.getCheckedRegions()), UnorderedElementsAre("Stroma", "Core"));
}

TEST_F(RegionTreeWidgetTest, ContextMenuOffersItsEntriesByRowAndFlags) {
  // Core has no sub-regions, so both sub-region entries are missing; Tumour offers them because of
  // Core.
  EXPECT_EQ(menuAt(pointOf("Core")), QStringList({"Uncheck all regions"}));
  EXPECT_EQ(menuAt(pointOf("Tumour")),
            QStringList({"Check enabled sub regions", "Check enabled sub regions recursively", "Uncheck all regions"}));
  // This point lies three pixels above the lower edge, below the last row.
  EXPECT_TRUE(menuAt(QPoint(5, widget_.getTreeView()->viewport()->height() - 3)).isEmpty());
  widget_.setContextMenuEntry(RegionTreeWidget::UncheckAllRegions, "", false);
  widget_.setContextMenuEntry(RegionTreeWidget::SelectCheckedRegions, "", true);
  widget_.setContextMenuEntry(RegionTreeWidget::DeselectAllRegions, "Select nothing", true);
  EXPECT_EQ(menuAt(pointOf("Core")), QStringList({"Select all checked regions", "Select nothing"}));
  widget_.setContextMenuEntry(RegionTreeWidget::UncheckAllRegions, "", true);
  // An entry that is switched on again returns to its fixed place between the other two and is not
  // added at the end.
  EXPECT_EQ(menuAt(pointOf("Core")),
            QStringList({"Select all checked regions", "Uncheck all regions", "Select nothing"}));
}

TEST_F(RegionTreeWidgetTest, SearchMatchesCellsAndTheHeaderOfTrueValues) {
  searchBox().setText("Reviewed");
  // "Reviewed" stands only in a column header, so it matches the rows whose value there is true.
  // Stroma's value is false, so it goes; Root and Tissue stay because of the match below them.
  EXPECT_EQ(shown(), "Root[Tissue[Tumour[Core]]]") << "Core inherits Tumour's true";
  searchBox().setText("ii");
  // Case is ignored: "ii" finds Stroma's grade "II", while Tumour's "I" is too short to match.
  EXPECT_EQ(shown(), "Root[Tissue[Stroma]]");
  searchBox().setText("");
  EXPECT_EQ(shown(), "Root[Tissue[Stroma Tumour[Core]]]") << "sorted by name";

  // Checked regions and those with a match below stay, grey.
  widget_.setFilterMode(false);
  widget_.setSearchString("core");
  // The shape equals that of the unfiltered tree, so only the flags tell that Stroma does not
  // match.
  EXPECT_EQ(shown(), "Root[Tissue[Stroma Tumour[Core]]]");
  EXPECT_FALSE(viewModel().flags(row("Stroma")) & Qt::ItemIsEnabled);
  widget_.getTreeView()->expandAll();
  const QImage picture = widget_.grab().toImage();
  // Saving an image does not create missing folders, so the folder is made first.
  QDir().mkpath(TAVRI_STORAGE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(picture.save(QString(TAVRI_STORAGE_TEST_OUTPUT_DIR) + "/RegionTreeWidget-search.png"));
}

TEST_F(RegionTreeWidgetTest, ADoubleClickOnARowNamesItsRegionOnce) {
  std::vector<std::string> doubleClicked;
  QObject::connect(&widget_, &RegionTreeWidget::regionDoubleClicked, [&](const AbstractRegionPtr& region) {
    doubleClicked.push_back(region->getName().toString());
  });
  // A double click is a click followed by the double-click event.
  QTest::mouseClick(widget_.getTreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf("Stroma"));
  QTest::mouseDClick(widget_.getTreeView()->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf("Stroma"));
  // The single click before the double click must not add an entry of its own.
  EXPECT_THAT(doubleClicked, ElementsAre("Stroma"));
}

TEST_F(RegionTreeWidgetTest, CollapsingDeselectsOnlyTheDescendants) {
  widget_.setMultiSelection(true);
  widget_.setSelected({project_.tissue, project_.tumour, project_.core, project_.stroma});
  widget_.getTreeView()->collapse(row("Tumour"));
  // Collapsing Tumour hides only Core, so only Core leaves the selection; the collapsed row itself
  // keeps its place in it.
  EXPECT_THAT(regionNames(widget_.getSelectedRegions()), UnorderedElementsAre("Tissue", "Tumour", "Stroma"));
  // Tissue is selected together with rows below it. Core and Stroma, selected next, lie in
  // separate branches, so neither contains the other.
  EXPECT_TRUE(widget_.hasNestedSelection());
  widget_.setSelected({project_.core, project_.stroma});
  EXPECT_FALSE(widget_.hasNestedSelection());
}

TEST_F(RegionTreeWidgetTest, AClickOnTheColourIconKeepsTheSelection) {
  widget_.setMultiSelection(true);
  widget_.setSelected({project_.tumour, project_.stroma});
  // Core is outside the selection, and a plain click on a row would normally select that row
  // alone.
  clickIcon("Core");
  EXPECT_THAT(regionNames(widget_.getSelectedRegions()), UnorderedElementsAre("Tumour", "Stroma"));
}

TEST_F(RegionTreeWidgetTest, SelectsTheCheckedRegionsAndReportsExpansionByPath) {
  // All rows start closed, so finding Tumour open later shows that the way down to Core was
  // opened.
  widget_.getTreeView()->collapseAll();
  widget_.setChecked({project_.core, project_.stroma});
  widget_.selectAllVisibleRegions();
  EXPECT_THAT(regionNames(widget_.getSelectedRegions()), UnorderedElementsAre("Core", "Stroma"));
  EXPECT_TRUE(widget_.getTreeView()->isExpanded(row("Tumour")));

  std::vector<RegionTreeModelPath> paths;
  QObject::connect(&widget_, &RegionTreeWidget::collapsed, [&paths](const RegionTreeModelPath& path) { paths.push_back(path); });
  // Paths count rows in the source model. The view sorts Stroma before Tumour, yet the signal
  // returns the very path given here.
  widget_.collapse({0, 0, 0, 0});
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], RegionTreeModelPath({0, 0, 0, 0})) << "Tumour, first row of Tissue in the model";
  EXPECT_FALSE(widget_.isExpanded({0, 0, 0, 0}));
  widget_.expand({0, 0, 0, 0});
  EXPECT_TRUE(widget_.isExpanded({0, 0, 0, 0}));
  // The path asks for a row 9 that the tree does not have, and the answer is false.
  EXPECT_FALSE(widget_.isExpanded({0, 0, 9, 0}));
}

// A tree shows its root's rows when it gets its regions; the columns the project's attributes
// bring next reach the rows below, which nobody has opened yet. Opened by their arrows, those
// rows show the values in the new column.
TEST(RegionTreeWidgetColumns, RowsOpenedAfterAColumnCameShowItsValues) {
  tavri::test::RegionTreeProject project;
  RegionTreeWidget widget;
  widget.resize(500, 400);
  widget.show();
  // The clicks need real row positions, so the window must be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.setRootRegion(project.root);
  // The column arrives while Tissue is still closed, which is the order this test is about.
  widget.getModel()->addAttributeColumn(project.grade);
  RegionTreeView& view = *widget.getTreeView();
  const QAbstractItemModel& shown = *view.model();
  const auto openByArrow = [&view](const QModelIndex& row) {
    const QRect rect = view.visualRect(row);
    // The arrow stands in the indentation left of the cell. With an indentation of 20 and a cell
    // starting at 40, the click lands at 30.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() - view.indentation() / 2, rect.center().y()));
  };
  ASSERT_FALSE(view.isExpanded(regionTreeRow(shown, "Tissue")));
  openByArrow(regionTreeRow(shown, "Tissue"));
  ASSERT_TRUE(view.isExpanded(regionTreeRow(shown, "Tissue")));
  // Tumour has no rectangle to click beside until Tissue is open, so the rows are opened from the
  // top down.
  openByArrow(regionTreeRow(shown, "Tumour"));
  ASSERT_TRUE(view.isExpanded(regionTreeRow(shown, "Tumour")));
  EXPECT_EQ(regionTreeText(shown).toStdString(), "Root[Tissue[Stroma Tumour[Core]]]");

  // "I" on Tumour, inherited by Core; "II" on Stroma.
  for (const auto& [name, grade] : std::vector<std::pair<const char*, const char*>>{
           {"Tumour", "I"}, {"Core", "I"}, {"Stroma", "II"}, {"Tissue", ""}}) {
    const QModelIndex cell = regionTreeRow(shown, name).siblingAtColumn(1);
    EXPECT_EQ(cell.data().toString().toStdString(), grade) << name;
    // The model could hold the right text while the view gives the cell no room, so its size is
    // checked as well.
    EXPECT_GT(view.visualRect(cell).width(), 0) << name;
    EXPECT_GT(view.visualRect(cell).height(), 0) << name;
  }
  // Column 0 is the tree itself, so the first added attribute takes column 1.
  EXPECT_EQ(shown.headerData(1, Qt::Horizontal).toString().toStdString(), "Grade");
}

}  // namespace
