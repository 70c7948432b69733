/*
 * Checks how one synchroniser keeps column order, column visibility and region groups the same
 * across several tree views. Attributes enter with setStorage or later changes in the project; a
 * header drag goes into the records and from there to the other views, and saveVisualOrder writes
 * the order to the project's meta information. Three countings meet here: attribute indexes and
 * visual positions start at 0 without the name column, while header columns and the records'
 * visual indexes start at 1, after it.
 */
#include <boost/signals2/connection.hpp>
#include "Storage/Attributes/ViewAttributeSync.h"

#include <QFont>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/Storage/Attributes/AttributeTestProject.h"
#include "tests/Storage/Attributes/SyncedTreeView.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;
using testing::Pair;
using tavri::test::AttributeTestProject;

using tavri::test::SyncedTreeView;

// Offers helpers that turn indexes into attribute names, so that tests can state orders as lists
// of names. The views belong to the tests and the synchroniser gets bare pointers to them, so a
// view may go before the synchroniser does.
class ViewAttributeSyncTest : public AttributeTestProject {
protected:
  // With false the project is built without a stored column order.
  explicit ViewAttributeSyncTest(bool orderedColumns = true) : AttributeTestProject(orderedColumns) {
    // Counts from here on, including changes a test makes to the storage itself.
    storage_->globalChange.connect([this] { ++globalChanges_; });
  }

  // The first mode rules the attribute columns, the second the groups of regions. The caller owns
  // the tree and must keep it as long as the view is needed.
  std::unique_ptr<SyncedTreeView> addView(int columnMode = ByFlag, int groupMode = ByFlag) {
    auto tree = std::make_unique<SyncedTreeView>(root_);
    sync_.addView(&tree->view, columnMode, groupMode);
    return tree;
  }
  // The name of the attribute with that attribute index.
  std::string nameOf(int index) {
    // The order lists attribute indexes by visual position, so the place where the index is found
    // is the position to ask for. With order 1, 0, 2, 3, index 0 is at position 1. An index that
    // is not listed gives a position past the end, for which attributeAtVisual throws.
    const auto order = sync_.getVisualOrder();
    const auto position = std::find(order.begin(), order.end(), static_cast<std::size_t>(index)) - order.begin();
    return sync_.attributeAtVisual(static_cast<int>(position)).getAttribute()->getName().toString();
  }
  // The attributes' names in the order the view's header shows their columns.
  std::vector<std::string> shown(const SyncedTreeView& tree) {
    std::vector<std::string> names;
    // Starts at 1 because the name column is taken to stand first; a test that moves that column
    // has to check the records instead.
    for (int position = 1; position < tree.view.header()->count(); ++position) {
      const int logical = tree.view.header()->logicalIndex(position);
      // Logical column 1 is attribute index 0. Columns beyond the known attributes are left out.
      if (logical - 1 < static_cast<int>(sync_.attributeCount())) names.push_back(nameOf(logical - 1));
    }
    return names;
  }
  // The records' visual indexes by attribute name.
  std::map<std::string, int> visualIndexes() {
    // The map sorts by name, so expected lists run Date, Grade, Reviewed, Size whatever the column
    // order is.
    std::map<std::string, int> indexes;
    for (std::size_t position = 0; position < sync_.attributeCount(); ++position) {
      const auto& record = sync_.attributeAtVisual(static_cast<int>(position));
      indexes[record.getAttribute()->getName().toString()] = record.getVisualIndex();
    }
    return indexes;
  }
  int columnOf(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
    // Column 0 is the region name, so attribute index 0 has column 1.
    return sync_.indexOfAttribute(*attribute) + 1;
  }
  std::string storedIndex(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
    // The key is built from the attribute's id, not its name. An entry that was not written reads
    // as an empty string.
    return storage_->getGlobalMetaInformation().getValue("PropertyOrderSupervisor/" + attribute->getId() +
                                                          "/VisualIndex");
  }

  ViewAttributeSync sync_;
  int globalChanges_ = 0;
};

TEST_F(ViewAttributeSyncTest, DraggingAColumnInOneViewReordersEveryView) {
  auto first = addView();
  auto second = addView();
  auto third = addView();
  sync_.setStorage(storage_);
  ASSERT_THAT(shown(*first), ElementsAre("Date", "Grade", "Size", "Reviewed"));
  // Column 3 dragged to position 1 in the second view, as the header does it.
  second->view.header()->moveSection(3, 1);
  for (const auto* tree : {first.get(), second.get(), third.get()}) {
    EXPECT_THAT(shown(*tree), ElementsAre("Size", "Date", "Grade", "Reviewed"));
  }
  // The moved one at 1, the former 1 and 2 one further.
  EXPECT_THAT(visualIndexes(), ElementsAre(Pair("Date", 2), Pair("Grade", 3), Pair("Reviewed", 4), Pair("Size", 1)));
  // Visual position 0 is the header's position 1, where Size now stands.
  EXPECT_EQ(sync_.logicalIndexAtVisual(0), sync_.indexOfAttribute(*size_));
}

TEST_F(ViewAttributeSyncTest, DraggingTheNameColumnChangesNoRecord) {
  auto tree = addView();
  sync_.setStorage(storage_);
  // The header now shows Date, Grade, name, Size, Reviewed. The records count attributes without
  // the name column, so they still say 1 to 4 in the old order.
  tree->view.header()->moveSection(0, 2);
  EXPECT_THAT(visualIndexes(), ElementsAre(Pair("Date", 1), Pair("Grade", 2), Pair("Reviewed", 4), Pair("Size", 3)));
}

class ViewAttributeSyncUnorderedTest : public ViewAttributeSyncTest {
protected:
  ViewAttributeSyncUnorderedTest() : ViewAttributeSyncTest(false) {}
};

TEST_F(ViewAttributeSyncUnorderedTest, WithoutAStoredOrderShowsTheStorageOrderAndClosingWritesItOnce) {
  auto tree = addView();
  sync_.setStorage(storage_);
  EXPECT_EQ(shown(*tree), attributeNames());
  // Loading shows an order but does not write it.
  EXPECT_EQ(storedIndex(size_), "");
  sync_.saveVisualOrder();
  // The entries of the four attributes reach the storage in one change, not one each.
  EXPECT_EQ(globalChanges_, 1);
  // The columns stand in their natural order, so the stored index equals the column number.
  EXPECT_EQ(storedIndex(size_), std::to_string(columnOf(size_)));
  EXPECT_EQ(storedIndex(date_), std::to_string(columnOf(date_)));
  // Nothing changed since: nothing is written.
  sync_.saveVisualOrder();
  EXPECT_EQ(globalChanges_, 1);
  // Column 4 is the last attribute in the storage; at the front it is saved as 1.
  tree->view.header()->moveSection(4, 1);
  sync_.saveVisualOrder();
  EXPECT_EQ(globalChanges_, 2);
  EXPECT_EQ(storedIndex(storage_->getAttributeRegions().back()), "1");
}

TEST_F(ViewAttributeSyncTest, TheStoredOrderIsShownAndAnUnreadableEntryGoesLast) {
  // This is a copy, so the edits count only once it is set back below.
  auto meta = storage_->getGlobalMetaInformation();
  // Makes the keys that follow relative to the group, which gives the same full keys that
  // storedIndex reads.
  meta.enterGroup("PropertyOrderSupervisor");
  meta.setValue(reviewed_->getId() + "/VisualIndex", "1");
  meta.setValue(size_->getId() + "/VisualIndex", "2");
  // A leading digit is not enough: the entry is not read as 3, so Grade lands behind Date, which
  // has a proper 3.
  meta.setValue(grade_->getId() + "/VisualIndex", "3x");
  meta.setValue(date_->getId() + "/VisualIndex", "3");
  // Must come before setStorage, which reads the order.
  storage_->setGlobalMetaInformation(meta);
  auto tree = addView();
  sync_.setStorage(storage_);
  EXPECT_THAT(shown(*tree), ElementsAre("Reviewed", "Size", "Date", "Grade"));
  // Read back from the header: the unreadable one holds its actual place.
  EXPECT_THAT(visualIndexes(), ElementsAre(Pair("Date", 3), Pair("Grade", 4), Pair("Reviewed", 1), Pair("Size", 2)));
  // Drops what the setup counted, so the 1 below belongs to the save alone.
  globalChanges_ = 0;
  sync_.saveVisualOrder();
  // Saving replaces the unreadable 3x with the place the header gave the column.
  EXPECT_EQ(storedIndex(grade_), "4");
  EXPECT_EQ(globalChanges_, 1);
}

TEST_F(ViewAttributeSyncTest, SwitchingAColumnOffHidesItInByFlagViewsOnly) {
  auto byFlag = addView(ByFlag);
  auto allShown = addView(AllShown, NoneShown);
  auto noneShown = addView(NoneShown);
  sync_.setStorage(storage_);
  // Takes the attribute index, not the column number, which is one higher.
  sync_.setShowColumn(sync_.indexOfAttribute(*grade_), false);
  EXPECT_TRUE(byFlag->view.header()->isSectionHidden(columnOf(grade_)));
  EXPECT_FALSE(byFlag->view.header()->isSectionHidden(columnOf(size_)));
  EXPECT_FALSE(allShown->view.header()->isSectionHidden(columnOf(grade_)));
  // The view that shows every column marks the switched-off one in its header.
  const auto italic = [&](SyncedTreeView& tree, int column) {
    return tree.model.headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().italic();
  };
  EXPECT_TRUE(italic(*allShown, columnOf(grade_)));
  EXPECT_FALSE(italic(*allShown, columnOf(size_)));
  EXPECT_FALSE(italic(*byFlag, columnOf(grade_)));
  for (int column = 1; column <= 4; ++column) EXPECT_TRUE(noneShown->view.header()->isSectionHidden(column));
  // The choice is kept as a flag on the attribute itself, so it belongs to the project and not to
  // a view.
  EXPECT_FALSE(grade_->hasFlag(tavri::ms::COLUMN_VISIBLE));
  sync_.toggleShowColumn(sync_.indexOfAttribute(*grade_));
  EXPECT_FALSE(byFlag->view.header()->isSectionHidden(columnOf(grade_)));
  EXPECT_TRUE(grade_->hasFlag(tavri::ms::COLUMN_VISIBLE));
  // Position 2 is Size, counting Date as 0 and Grade as 1; the call further down addresses it by
  // attribute index.
  sync_.setUseAsRegionAtVisual(2, true);
  EXPECT_TRUE(size_->hasFlag(tavri::ms::REGION_VISIBLE));
  EXPECT_TRUE(sync_.attributeAtVisual(2).isUsedAsRegion());
  // Size as a group of regions: in the view that follows the choice, never in the one without groups.
  EXPECT_TRUE(byFlag->model.indexOfRegion(size_).isValid());
  EXPECT_FALSE(allShown->model.indexOfRegion(size_).isValid());
  sync_.setUseAsRegion(sync_.indexOfAttribute(*size_), false);
  EXPECT_FALSE(byFlag->model.indexOfRegion(size_).isValid());
  EXPECT_FALSE(size_->hasFlag(tavri::ms::REGION_VISIBLE));
}

TEST_F(ViewAttributeSyncTest, AViewRegisteredTwiceMovesOnceAndOneWithoutProxyIsLeftAlone) {
  auto tree = addView();
  // Were the view listed twice, one drag could be applied to it twice. The move below takes Grade
  // from 2 to 4 once, and Size and Reviewed close up to 2 and 3.
  sync_.addView(&tree->view, ByFlag, ByFlag);
  // Five columns, as many as the region tree has, so a move wrongly applied here would show in the
  // header.
  QStandardItemModel plainModel(0, 5);
  QTreeView plain;
  plain.setModel(&plainModel);
  sync_.addView(&plain, ByFlag, ByFlag);
  // This view does have a proxy, but the model behind it is not a region tree model.
  QSortFilterProxyModel foreignProxy;
  foreignProxy.setSourceModel(&plainModel);
  QTreeView foreign;
  foreign.setModel(&foreignProxy);
  sync_.addView(&foreign, ByFlag, ByFlag);
  sync_.setStorage(storage_);
  tree->view.header()->moveSection(2, 4);
  EXPECT_THAT(visualIndexes(), ElementsAre(Pair("Date", 1), Pair("Grade", 4), Pair("Reviewed", 3), Pair("Size", 2)));
  EXPECT_EQ(plain.header()->logicalIndex(4), 4);
  EXPECT_EQ(foreign.header()->logicalIndex(4), 4);
  // The plain view's own drag is no move of the synchroniser's.
  plain.header()->moveSection(1, 3);
  EXPECT_THAT(visualIndexes(), ElementsAre(Pair("Date", 1), Pair("Grade", 4), Pair("Reviewed", 3), Pair("Size", 2)));
}

TEST_F(ViewAttributeSyncTest, ADestroyedViewLeavesTheList) {
  auto gone = addView();
  auto kept = addView();
  sync_.setStorage(storage_);
  // The view is destroyed while registered, so the drag below must no longer reach it.
  gone.reset();
  kept->view.header()->moveSection(1, 2);
  EXPECT_THAT(shown(*kept), ElementsAre("Grade", "Date", "Size", "Reviewed"));
}

TEST_F(ViewAttributeSyncTest, RemovingAnAttributeInTheProjectClosesItsGap) {
  auto tree = addView();
  sync_.setStorage(storage_);
  tree->view.header()->moveSection(4, 1);  // Reviewed, Date, Grade, Size
  // Read before the removal, because afterwards the attribute has no index and the signal could
  // not be compared with it.
  const int gradeIndex = sync_.indexOfAttribute(*grade_);
  QSignalSpy removed(&sync_, &ViewAttributeSync::attributeRemoved);
  storage_->removeObject(*grade_);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(0).value<size_t>(), static_cast<size_t>(gradeIndex));
  ASSERT_EQ(sync_.attributeCount(), 3u);
  // Before the removal Grade held 3 and Size 4; Size moves up to 3, while Reviewed and Date in
  // front stay.
  EXPECT_THAT(visualIndexes(), ElementsAre(Pair("Date", 2), Pair("Reviewed", 1), Pair("Size", 3)));
  EXPECT_EQ(sync_.indexOfAttribute(grade_->getId()), -1);
  // The name column and the three attributes left.
  EXPECT_EQ(tree->model.columnCount(), 4);
  EXPECT_THAT(shown(*tree), ElementsAre("Reviewed", "Date", "Size"));
}

TEST_F(ViewAttributeSyncTest, NewAttributesAreNumberedAndAnnounced) {
  tavri::test::TempDir dir;
  // A separate project without attributes, so the numbering starts from nothing.
  const auto empty = tavri::test::buildProject(dir.file("empty.tvl"), {100}, {{1}});
  QSignalSpy added(&sync_, &ViewAttributeSync::attributeAdded);
  sync_.setStorage(empty);
  EXPECT_EQ(sync_.createAttribute().getAttribute()->getName().toString(), "New Attribute");
  EXPECT_EQ(sync_.createAttribute().getAttribute()->getName().toString(), "New Attribute 2");
  // Names are compared without regard to case, so this one clashes with both earlier ones and gets
  // 3, but keeps its own spelling.
  EXPECT_EQ(sync_.createAttribute(tavri::ms::ObjectName("new attribute")).getAttribute()->getName().toString(),
            "new attribute 3");
  ASSERT_EQ(added.count(), 3);
  EXPECT_EQ(added.at(1).at(0).value<size_t>(), 1u);
  // No view is registered, so no header has given the column a place and the index stays at the
  // largest int, behind any real one.
  EXPECT_EQ(sync_.attributeAtVisual(2).getVisualIndex(), INT_MAX);
  EXPECT_THROW(sync_.attributeAtVisual(3), std::out_of_range);
}

TEST_F(ViewAttributeSyncTest, ClosingForgetsTheAttributesAndTheProjectsLaterChanges) {
  sync_.setStorage(storage_);
  sync_.clear();
  EXPECT_EQ(sync_.attributeCount(), 0u);
  // Adds to the project, not through the synchroniser, to show that it no longer listens.
  addAttribute("Later");
  EXPECT_EQ(sync_.attributeCount(), 0u);
  EXPECT_THAT([&] { sync_.createAttribute(); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Object storage is null.")));
}

TEST_F(ViewAttributeSyncTest, AttributesAddedInTheProjectAreAppendedAsTheLastColumn) {
  auto tree = addView();
  sync_.setStorage(storage_);
  QSignalSpy added(&sync_, &ViewAttributeSync::attributeAdded);
  // Date goes from the first place to the last, so the new column has to land behind a dragged
  // one.
  tree->view.header()->moveSection(1, 4);
  addAttribute("Stain");
  ASSERT_EQ(added.count(), 1);
  // The signal carries the attribute index, which starts at 0: the fifth attribute is 4, while its
  // visual index below is 5.
  EXPECT_EQ(added.at(0).at(0).value<size_t>(), 4u);
  EXPECT_EQ(sync_.attributeAtVisual(4).getAttribute()->getName().toString(), "Stain");
  // Placed where the header put it: the last column.
  EXPECT_EQ(sync_.attributeAtVisual(4).getVisualIndex(), 5);
  EXPECT_THAT(shown(*tree), ElementsAre("Grade", "Size", "Reviewed", "Date", "Stain"));
}

}  // namespace
