/*
 * Checks how the region tree model presents a project: the rows, cells, icons and headers, the
 * check states, the search filter, updates, paths and copies. Regions form one tree, and
 * attributes shown as regions are gathered in a group beside it, so one region can have several
 * rows. Changes in the project reach the rows when updateTree or updateItem is called. Most
 * results are compared as text, with the children of a row in brackets and, for check states, a
 * sign after the name.
 */
#include "Storage/RegionTree/RegionTreeModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <boost/signals2/connection.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeModelPath.h"
#include "Storage/StorageObjectItemRole.h"
#include "tests/Storage/RegionTree/RegionTreeProject.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"

namespace {

using tavri::ms::AbstractRegionPtr;
using tavri::test::regionTreeCheckText;
using tavri::test::regionNames;
using tavri::test::regionTreeRow;
using tavri::test::regionTreeRowNames;
using tavri::test::regionTreeText;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

/// A checkable model with the Grade, Size and Reviewed columns over the fixture's root region
/// and the attributes shown as regions, under the model tester from the first operation on.
class RegionTreeModelTest : public testing::Test {
protected:
  // Roots are left out here so that a test can connect its spies or change the settings before the
  // first row appears. Columns 1, 2 and 3 are Grade, Size and Reviewed.
  RegionTreeModelTest() {
    model_.setRegionsCheckable(true);
    model_.setItemsRecursiveCheckable(true);
    for (const auto& attribute : {project_.grade, project_.size, project_.reviewed}) model_.addAttributeColumn(attribute);
  }
  // The root region goes first, so it is row 0 and the attribute group is row 1; several tests
  // rely on these positions.
  void showAll() {
    model_.setRootRegion(project_.root);
    model_.setRootRegion(project_.grade);
    model_.setRootRegion(project_.size);
  }
  std::string tree() const { return regionTreeText(model_).toStdString(); }
  std::string checks() const { return regionTreeCheckText(model_).toStdString(); }
  QModelIndex row(const char* name) const { return regionTreeRow(model_, name); }
  QString cell(const char* name, int column) const { return row(name).siblingAtColumn(column).data().toString(); }
  // The lookup lands in the tree of the root region when a region also has rows in the attribute
  // group, so this checks the row there and leaves the others alone.
  bool check(const char* name, Qt::CheckState state) { return model_.setData(row(name), state, Qt::CheckStateRole); }

  // Declared before the model, so the project is still there while the model is being destroyed.
  tavri::test::RegionTreeProject project_;
  RegionTreeModel model_;
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(RegionTreeModelTest, ShowsTheRegionGraphWithOneAttributesGroupAndTheAttributeCells) {
  // Connected before the rows are made. The signal comes once for each attribute shown, though
  // both share a single group, and so both signals carry the same index.
  QSignalSpy groups(&model_, &RegionTreeModel::addedAttributeGroup);
  showAll();

  EXPECT_EQ(tree(), "Root[Tissue[Stroma Tumour[Core]]] Attributes[Grade[I[Tumour[Core]] II[Stroma]] Size[12.5[Core]]]");
  ASSERT_EQ(groups.count(), 2);
  EXPECT_EQ(groups[0][0].value<QModelIndex>(), model_.index(1, 0));
  EXPECT_EQ(groups[1][0].value<QModelIndex>(), model_.index(1, 0));
  EXPECT_EQ(model_.columnCount(), 4);
  EXPECT_EQ(model_.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
  EXPECT_EQ(model_.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Reviewed");
  // The header also carries the id of its attribute, which lets a caller get from a column to the
  // stored object.
  EXPECT_EQ(model_.headerData(2, Qt::Horizontal, ObjectIdRole).toString().toStdString(), project_.size->getId());

  // Tumour carries "I" itself; Core inherits it and may not carry a value of its own.
  EXPECT_EQ(cell("Tumour", 1), "I");
  EXPECT_TRUE(model_.flags(row("Tumour").siblingAtColumn(1)) & Qt::ItemIsEditable);
  EXPECT_EQ(cell("Core", 1), "I");
  EXPECT_FALSE(model_.flags(row("Core").siblingAtColumn(1)) & Qt::ItemIsEditable);
  // Italic grey text tells the user that a value is inherited and cannot be edited in this row.
  EXPECT_TRUE(row("Core").siblingAtColumn(1).data(Qt::FontRole).value<QFont>().italic());
  EXPECT_EQ(row("Core").siblingAtColumn(1).data(Qt::ForegroundRole).value<QColor>(), QColor(90, 90, 90));
  EXPECT_EQ(cell("Core", 2), "12.5");
  EXPECT_EQ(cell("Stroma", 3), "false");
  // A yes/no attribute offers its two choices in a fixed order. A text attribute offers the values
  // it has so far, in no promised order.
  EXPECT_EQ(row("Stroma").siblingAtColumn(3).data(ValueChoicesRole).toStringList(), QStringList({"true", "false"}));
  EXPECT_THAT(row("Tumour").siblingAtColumn(1).data(ValueChoicesRole).toStringList(),
              UnorderedElementsAre("I", "II"));
  EXPECT_EQ(row("Core").data(RegionPathRole).toString(), "Root/Tissue/Tumour/Core");
  EXPECT_EQ(model_.getRegion(row("Core"))->getId(), project_.core->getId());

  // The group row shows its name and nothing else; it has no region.
  const QModelIndex group = model_.index(1, 0);
  EXPECT_EQ(group.data(SortKeyRole).toString(), "Attributes");
  EXPECT_FALSE(group.data(Qt::CheckStateRole).isValid());
  EXPECT_FALSE(group.data(Qt::DecorationRole).isValid());
  EXPECT_EQ(model_.getRegion(group), nullptr);
  // Core has a row below Tumour in the region tree, one below Tumour in grade I, and one in size
  // 12.5.
  EXPECT_EQ(model_.indexesOfRegion(project_.core).size(), 3);

  // The group stays while an attribute is left in it and disappears with the last one.
  model_.removeRootRegion(project_.grade);
  EXPECT_EQ(tree(), "Root[Tissue[Stroma Tumour[Core]]] Attributes[Size[12.5[Core]]]");
  model_.removeRootRegion(project_.size);
  EXPECT_EQ(tree(), "Root[Tissue[Stroma Tumour[Core]]]");
  model_.removeRootRegion(project_.root);
  EXPECT_EQ(model_.rowCount(), 0);
}

TEST_F(RegionTreeModelTest, ShowsEachRegionInItsColourAndFollowsItsChanges) {
  project_.tumour->setColor("#ff0000");
  model_.setRootRegion(project_.root);
  const QPixmap icon = row("Tumour").data(Qt::DecorationRole).value<QPixmap>();
  ASSERT_EQ(icon.size(), QSize(12, 12));
  // The pixel at (6, 6) is near the middle of the 12 × 12 icon, clear of a border.
  EXPECT_EQ(icon.toImage().pixelColor(6, 6), QColor(Qt::red));

  QSignalSpy changes(&model_, &QAbstractItemModel::dataChanged);
  project_.stroma->setColor("#0000ff");
  project_.stroma->setName("Stroma 2");
  // Colour and name changed, but the model signals once, for the one call that tells it to update
  // the item.
  model_.updateItem(project_.stroma, false);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>(), row("Stroma 2"));
  EXPECT_EQ(row("Stroma 2").data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(6, 6), QColor(Qt::blue));
}

TEST_F(RegionTreeModelTest, HeaderAnswersOnlyTheHorizontalSectionsItHas) {
  model_.setAttributeColumnItalic(1, true);
  EXPECT_TRUE(model_.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
  EXPECT_FALSE(model_.headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
  // Sections run from 0 to 3, so 4 is the first beyond the end. Title and id are invalid there,
  // while the alignment is the same for any section asked here.
  EXPECT_FALSE(model_.headerData(4, Qt::Horizontal, Qt::DisplayRole).isValid());
  EXPECT_FALSE(model_.headerData(4, Qt::Horizontal, ObjectIdRole).isValid());
  EXPECT_EQ(model_.headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), Qt::AlignLeft);
  EXPECT_FALSE(model_.headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
  // Column 0 shows names and belongs to no attribute, so it has no id to give.
  EXPECT_EQ(model_.headerData(0, Qt::Horizontal, ObjectIdRole).toString(), "");
}

TEST_F(RegionTreeModelTest, CheckingARegionMakesItsRegionAncestorsPartlyChecked) {
  showAll();
  QSignalSpy changes(&model_, &RegionTreeModel::checkStateChanged);
  ASSERT_TRUE(check("Core", Qt::Checked));
  // "+" is checked, "-" unchecked and "~" partly checked; the group row has no check state and so
  // no sign. The rows of Core in the group stay unchecked, because the state belongs to a row and
  // not to its region.
  EXPECT_EQ(checks(),
            "Root~[Tissue~[Stroma- Tumour~[Core+]]] Attributes[Grade-[I-[Tumour-[Core-]] II-[Stroma-]] "
            "Size-[12.5-[Core-]]]");
  // The signal names the region the user checked, not the ancestors whose state follows from it.
  // Partly checked ancestors are not among the checked regions either.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<tavri::ms::StorageObjectPtr>()->getId(), project_.core->getId());
  EXPECT_TRUE(changes[0][1].toBool());
  EXPECT_THAT(regionNames(model_.getCheckedRegions()), ElementsAre("Core"));
  EXPECT_TRUE(check("Core", Qt::Checked)) << "the same state again";
  EXPECT_EQ(changes.count(), 1);

  // A region checked in the group counts for the group's regions only, never for the group.
  ASSERT_TRUE(model_.setData(regionTreeRow(model_, "Core", model_.index(1, 0)), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(regionTreeCheckText(model_, model_.index(1, 0)).toStdString(),
            "Grade~[I~[Tumour~[Core+]] II-[Stroma-]] Size-[12.5-[Core-]]");
  EXPECT_THAT(regionNames(model_.getCheckedRegions()), ElementsAre("Core")) << "one region, two rows";

  // This unchecks the row in the region tree alone. With no checked row left below them, its
  // ancestors return to unchecked.
  ASSERT_TRUE(check("Core", Qt::Unchecked));
  EXPECT_EQ(regionTreeCheckText(model_, model_.index(0, 0)).toStdString(), "Tissue-[Stroma- Tumour-[Core-]]");
  EXPECT_EQ(row("Root").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

  changes.clear();
  // Checking everything does not report each region. uncheckAll is just as quiet about single
  // regions but emits uncheckedAll once.
  model_.setAllChecked(true);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(model_.getUncheckedRegions().empty());
  QSignalSpy unchecked(&model_, &RegionTreeModel::uncheckedAll);
  model_.uncheckAll();
  EXPECT_EQ(unchecked.count(), 1);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(model_.getCheckedRegions().empty());
}

TEST_F(RegionTreeModelTest, WithoutRecursiveChecksACheckedRegionFoldsItsRows) {
  // In this mode a checked region stands for everything below it, so its rows are folded away and
  // rowCount gives 0.
  model_.setItemsRecursiveCheckable(false);
  model_.setRootRegion(project_.root);
  // Core is checked first, so that its state can be seen to survive the folding below Tumour.
  ASSERT_TRUE(check("Core", Qt::Checked));
  ASSERT_TRUE(check("Tumour", Qt::Checked));
  EXPECT_EQ(checks(), "Root~[Tissue~[Stroma- Tumour+]]");
  EXPECT_EQ(model_.rowCount(row("Tumour")), 0);
  EXPECT_THAT(regionNames(model_.getCheckedRegions()), ElementsAre("Tumour")) << "Core lies below it";

  // Rows folded under a checked region are not reached and keep their state.
  model_.setAllChecked(true);
  EXPECT_EQ(checks(), "Root+");
  ASSERT_TRUE(check("Root", Qt::Unchecked));
  EXPECT_EQ(checks(), "Root~[Tissue~[Stroma- Tumour+]]");
  ASSERT_TRUE(check("Tumour", Qt::Unchecked));
  EXPECT_EQ(checks(), "Root~[Tissue~[Stroma- Tumour~[Core+]]]") << "Core kept its own state";
  // Nothing is folded now, so this reaches down to Core.
  model_.setAllChecked(false);
  EXPECT_EQ(checks(), "Root-[Tissue-[Stroma- Tumour-[Core-]]]");
}

TEST_F(RegionTreeModelTest, SearchHidesUncheckedRowsWithoutMatchesAndGreysTheRest) {
  showAll();
  // A checked row stays visible through a search. This holds for the row in the region tree; the
  // unchecked rows of II and its Stroma in the group are hidden.
  ASSERT_TRUE(check("Stroma", Qt::Checked));
  // The search ignores case: "CORE" finds Core. The second argument asks for rows without a match
  // to be hidden and not merely greyed.
  model_.setFilterText("CORE", true);
  EXPECT_EQ(tree(), "Root[Tissue[Stroma Tumour[Core]]] Attributes[Grade[I[Tumour[Core]]] Size[12.5[Core]]]");
  const QColor grey(128, 128, 128, 128);
  for (const char* name : {"Root", "Tissue", "Tumour", "Stroma"}) {
    // Root, Tissue and Tumour stay because a match lies below them, and Stroma because it is
    // checked. None of them matches itself, so they are grey and cannot be selected.
    EXPECT_EQ(row(name).data(Qt::ForegroundRole).value<QColor>(), grey) << name;
    EXPECT_TRUE(model_.isFiltered(row(name))) << name;
    EXPECT_FALSE(model_.flags(row(name)) & (Qt::ItemIsSelectable | Qt::ItemIsEnabled)) << name;
  }
  EXPECT_EQ(row("Core").data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0, 255));
  EXPECT_TRUE(model_.flags(row("Core")) & Qt::ItemIsEnabled);

  // Hidden rows are neither found nor reported.
  ASSERT_TRUE(check("Stroma", Qt::Unchecked));
  // Unchecking alone does not hide Stroma; the filter has to be set again for the row to be judged
  // anew.
  model_.setFilterText("core", true);
  EXPECT_EQ(tree(), "Root[Tissue[Tumour[Core]]] Attributes[Grade[I[Tumour[Core]]] Size[12.5[Core]]]");
  EXPECT_FALSE(model_.indexOfRegion(project_.stroma).isValid());
  const auto unchecked = regionNames(model_.getUncheckedRegions());
  EXPECT_EQ(std::count(unchecked.begin(), unchecked.end(), "Stroma"), 0);
  EXPECT_EQ(std::count(unchecked.begin(), unchecked.end(), "II"), 0);

  // Attribute cells match too; the hidden rows come back after the others.
  model_.setFilterText("ii", true);
  // "ii" matches the value II and the Grade cell of Stroma, but not the "I" of Tumour. Size
  // remains without rows because it is a direct member of the group.
  EXPECT_EQ(tree(), "Root[Tissue[Stroma]] Attributes[Grade[II[Stroma]] Size]") << "a group keeps its members";
  model_.setFilterText("", true);
  EXPECT_EQ(tree(), "Root[Tissue[Stroma Tumour[Core]]] Attributes[Grade[I[Tumour[Core]] II[Stroma]] Size[12.5[Core]]]");
  EXPECT_EQ(row("Root").data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0, 255));
  // Row names come in the model's real order. The tree text lists siblings by name instead, which
  // is why it does not show that a row came back in another place.
  EXPECT_EQ(regionTreeRowNames(model_, row("Tissue")), QStringList({"Stroma", "Tumour"})) << "Tumour came back last";
  model_.setFilterText("tumour", true);
  model_.setFilterText("", true);
  EXPECT_EQ(regionTreeRowNames(model_, row("Tissue")), QStringList({"Tumour", "Stroma"})) << "Stroma came back last";

  // Without hiding, every row stays and the misses are grey.
  model_.setFilterText("12.5", false);
  // Core matches through its Size cell, not its name.
  EXPECT_EQ(tree(), "Root[Tissue[Stroma Tumour[Core]]] Attributes[Grade[I[Tumour[Core]] II[Stroma]] Size[12.5[Core]]]");
  EXPECT_EQ(row("Stroma").data(Qt::ForegroundRole).value<QColor>(), grey);
  EXPECT_FALSE(model_.isFiltered(row("Core")));
  // Greyed rows can be selected again once filtered rows are no longer disabled; the filter itself
  // stays set.
  model_.setDisableFiltered(false);
  EXPECT_TRUE(model_.flags(row("Stroma")) & Qt::ItemIsSelectable);
}

TEST_F(RegionTreeModelTest, FollowsTheRegionGraphOnUpdate) {
  showAll();
  // A search is active before the project changes, so the update has to cope with hidden rows as
  // well as visible ones.
  model_.setFilterText("core", true);
  const auto spare = project_.root->createSubRegion("Spare", {5});
  project_.setValue(project_.grade, spare, "III");
  project_.storage->removeObject(*project_.stroma);
  EXPECT_EQ(tree(), "Root[Tissue[Tumour[Core]]] Attributes[Grade[I[Tumour[Core]]] Size[12.5[Core]]]")
      << "no update yet";
  // Spare appears below Root and as a new grade III, although neither matches "core".
  model_.updateTree();
  EXPECT_EQ(tree(), "Root[Spare Tissue[Tumour[Core]]] Attributes[Grade[I[Tumour[Core]] III[Spare]] Size[12.5[Core]]]")
      << "new regions are rows at once, also while a search hides others";
  // Value II comes back without regions. Stroma was removed from the project directly, and unlike
  // an edit in a cell this leaves the emptied value in place.
  model_.setFilterText("", true);
  EXPECT_EQ(tree(),
            "Root[Spare Tissue[Tumour[Core]]] Attributes[Grade[I[Tumour[Core]] II III[Spare]] Size[12.5[Core]]]")
      << "the hidden Stroma went with its region";

  // A vanished attribute loses its column.
  project_.storage->removeObject(*project_.reviewed);
  // Reviewed was column 3, so three columns remain: the name, Grade and Size.
  model_.updateTree();
  EXPECT_EQ(model_.columnCount(), 3);
  EXPECT_EQ(model_.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Size");
}

TEST_F(RegionTreeModelTest, RemovalsReportedWhileTheStorageRemovesFollowAtOnce) {
  model_.setRootRegion(project_.root);
  ASSERT_TRUE(check("Core", Qt::Checked));
  // Each sub-region's removal is reported while its parent, marked removed, is still listed.
  const boost::signals2::scoped_connection following =
      project_.storage->objectRemoved.connect([this](const std::string&, const std::string&) { model_.updateTree(); });
  // Core goes together with Tumour, and each report updates the tree while the removal is still
  // under way. With the checked row gone, Root and Tissue fall back to unchecked.
  project_.storage->removeObject(*project_.tumour);
  EXPECT_EQ(checks(), "Root-[Tissue-[Stroma-]]");
  EXPECT_TRUE(model_.getCheckedRegions().empty());
}

TEST_F(RegionTreeModelTest, PathsNameRowsFromTheTopDownThenTheColumn) {
  const auto spare = project_.root->createSubRegion("Spare", {5});
  project_.setValue(project_.grade, spare, "III");
  showAll();
  // The third value of Grade, the first member of "Attributes".
  const QModelIndex third = model_.index(2, 0, model_.index(0, 0, model_.index(1, 0)));
  ASSERT_TRUE(third.isValid());
  // The last number is the column and those before it are rows, so {1, 0, 2, 0} and {1, 0, 2, 3}
  // differ only in the cell of the same row.
  EXPECT_EQ(regionTreeModelPathFromIndex(third), RegionTreeModelPath({1, 0, 2, 0}));
  EXPECT_EQ(regionTreeModelIndexFromPath({1, 0, 2, 0}, &model_), third);
  EXPECT_EQ(regionTreeModelIndexFromPath({1, 0, 2, 3}, &model_), third.siblingAtColumn(3));
  EXPECT_EQ(regionTreeModelPathFromIndex(third.siblingAtColumn(3)), RegionTreeModelPath({1, 0, 2, 3}));
  // The shortest usable path has one row and one column: here row 0, column 2.
  EXPECT_EQ(regionTreeModelIndexFromPath({0, 2}, &model_), model_.index(0, 2));
  // A path that no longer fits gives an invalid index: a row beyond the end, whether last (5 of 3)
  // or on the way (7 of 2), a negative row, a column without a row, or no model.
  EXPECT_FALSE(regionTreeModelIndexFromPath({1, 0, 5, 0}, &model_).isValid());
  EXPECT_FALSE(regionTreeModelIndexFromPath({1, 7, 0, 0}, &model_).isValid());
  EXPECT_FALSE(regionTreeModelIndexFromPath({-1, 0}, &model_).isValid());
  EXPECT_FALSE(regionTreeModelIndexFromPath({1}, &model_).isValid());
  EXPECT_FALSE(regionTreeModelIndexFromPath({1, 0, 2, 0}, nullptr).isValid());
  EXPECT_TRUE(regionTreeModelPathFromIndex(QModelIndex()).empty());
}

TEST_F(RegionTreeModelTest, CopyHoldsItsOwnNodesWithTheSameStateAndClearEmptiesIt) {
  showAll();
  ASSERT_TRUE(check("Core", Qt::Checked));
  // Check states, a hidden row and an italic column are set before copying, so that each kind of
  // state has something to carry over.
  model_.setFilterText("core", true);
  model_.setAttributeColumnItalic(2, true);
  RegionTreeModel copy(model_);
  QAbstractItemModelTester copyTester(&copy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(regionTreeCheckText(copy).toStdString(), checks());
  EXPECT_EQ(copy.columnCount(), 4);
  EXPECT_TRUE(copy.headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
  EXPECT_TRUE(copy.isFiltered(regionTreeRow(copy, "Tumour")));

  // Changing the copy shows that the nodes are not shared: the row in the original must stay
  // checked.
  ASSERT_TRUE(copy.setData(regionTreeRow(copy, "Core"), Qt::Unchecked, Qt::CheckStateRole));
  // The hidden rows were copied too, so clearing the search in the copy brings Stroma and II back.
  copy.setFilterText("", true);
  EXPECT_EQ(row("Core").data(Qt::CheckStateRole).toInt(), Qt::Checked) << "the original keeps its state";
  EXPECT_EQ(regionTreeText(copy).toStdString(),
            "Root[Tissue[Stroma Tumour[Core]]] Attributes[Grade[I[Tumour[Core]] II[Stroma]] Size[12.5[Core]]]");

  QSignalSpy unchecked(&model_, &RegionTreeModel::uncheckedAll);
  // Clearing drops the rows and the attribute columns, leaving just the name column, and reports
  // the lost check states through uncheckedAll.
  model_.clear();
  EXPECT_EQ(unchecked.count(), 1);
  EXPECT_EQ(model_.rowCount(), 0);
  EXPECT_EQ(model_.columnCount(), 1);
  // With no rows left there is nothing to uncheck, so listeners are not told a second time.
  model_.clear();
  EXPECT_EQ(unchecked.count(), 1) << "an empty model stays untouched";
}

}  // namespace
