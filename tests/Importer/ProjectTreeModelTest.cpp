/*
 * Checks a Qt item model that shows data sources as top-level rows and their regions as a tree
 * below them. The tests start from the same two sources, added by the fixture, and read the model
 * back through index() and data(), often after a check, a move or a removal. Check states are
 * written through to the region objects, which the fixture also holds, so a test can compare both
 * sides. An item model tester is attached before the first source is added and aborts the run when
 * the model breaks the rules for rows, indexes or signals.
 */
#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Importer/ProjectTreeModel.h"
#include "tests/Importer/ImporterGuiFixture.h"

namespace {

using namespace tavri::test::importergui;
using tavri::ms::importer::test::MemorySource;

class ProjectTreeModelTest : public testing::Test {
protected:
  // The members are complete before this body runs, so the tester sees both insertions. The second
  // argument of addSource is the fallback reason: empty for a, a text for b. Spot 4 belongs to c1
  // alone, so the source counts in the tests tell whether c1 was included.
  ProjectTreeModelTest() {
    // Source "a": region r1 {1,2,3} with child c1 {3,4}, region r2 {5}. Source "b": no regions.
    c1 = region("c1", {}, {3, 4});
    r1 = region("r1", {}, {1, 2, 3}, {c1});
    r2 = region("r2", {}, {5});
    a = memorySource("a", {r1, r2});
    a->withMetaValue("Source/Description", "ImzMl profile spectrum data");
    a->addOpticalImage(pngImage("scan", 2, 2, Qt::red));
    b = memorySource("b", {});
    model.addSource(a.get(), QString());
    model.addSource(b.get(), "DAT reader: broken");
  }

  QModelIndex sourceRow(int row, int column = 0) const { return model.index(row, column); }
  // The parent is whatever source stands in row 0 at the time of the call, so after a move this no
  // longer means source "a".
  QModelIndex regionRow(int row, int column = 0) const { return model.index(row, column, sourceRow(0)); }
  QVariant spectraOfA() const { return model.data(sourceRow(0, 2)); }

  // The order of these members matters. The model works on raw source pointers, so the sources are
  // declared before it and outlive it; the tester points at the model and therefore comes last.
  RegionPtr c1, r1, r2;
  std::unique_ptr<MemorySource> a, b;
  ProjectTreeModel model;
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ProjectTreeModelTest, ShowsSourcesAndRegionsInColumns) {
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.data(sourceRow(0)).toString(), "a");
  EXPECT_EQ(model.data(sourceRow(0, 1)).toString(), "ImzMl profile spectrum data");
  // c1 is checked as well, but below a checked region it adds nothing: with its spot 4 the count
  // would be 5.
  EXPECT_EQ(spectraOfA().toInt(), 4);  // {1, 2, 3} ∪ {5}
  EXPECT_EQ(model.data(sourceRow(0, 3)).toInt(), 1);
  EXPECT_EQ(model.data(sourceRow(1, 1)).toString(), "Unknown");
  EXPECT_EQ(model.data(sourceRow(1, 2)).toInt(), 0);
  EXPECT_EQ(model.rowCount(sourceRow(1)), 0);

  ASSERT_EQ(model.rowCount(sourceRow(0)), 2);
  EXPECT_EQ(model.data(regionRow(0)).toString(), "r1");
  EXPECT_EQ(model.data(regionRow(0, 2)).toInt(), 3);
  EXPECT_FALSE(model.data(regionRow(0, 1)).isValid());
  EXPECT_FALSE(model.data(regionRow(0, 3)).isValid());
  const QModelIndex child = model.index(0, 0, regionRow(0));
  EXPECT_EQ(model.data(child).toString(), "c1");
  EXPECT_EQ(ProjectTreeModel::nodeOf(child)->region, c1);
  // A nested region still leads back to the source that owns it, here as an untyped pointer.
  EXPECT_EQ(model.data(child, Qt::UserRole).value<void*>(), static_cast<void*>(a.get()));

  const std::vector<const char*> headers{"Name", "Type", "#Spectra", "Images"};
  for (int section = 0; section < 4; ++section) {
    EXPECT_EQ(model.headerData(section, Qt::Horizontal).toString(), headers[static_cast<std::size_t>(section)]);
  }
  EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
  EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
}

TEST_F(ProjectTreeModelTest, TellsPreferredAndFallbackReaders) {
  EXPECT_EQ(model.data(sourceRow(0), Qt::ToolTipRole).toString(), "Preferred");
  EXPECT_EQ(model.data(regionRow(1), Qt::ToolTipRole).toString(), "Preferred");
  // The reason given to addSource appears behind the prefix; an empty reason is what makes a row
  // "Preferred".
  EXPECT_EQ(model.data(sourceRow(1), Qt::ToolTipRole).toString(), "Fallback reason: DAT reader: broken");
  EXPECT_FALSE(model.data(sourceRow(0, 1), Qt::ToolTipRole).isValid());
  EXPECT_TRUE(model.data(sourceRow(0), Qt::DecorationRole).isValid());
  EXPECT_FALSE(model.data(regionRow(0), Qt::DecorationRole).isValid());
}

TEST_F(ProjectTreeModelTest, UncheckingARegionGreysItAndLowersTheCount) {
  QSignalSpy checks(&model, &ProjectTreeModel::regionCheckStateChanged);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  EXPECT_EQ(model.data(regionRow(1), Qt::CheckStateRole), Qt::Checked);

  EXPECT_TRUE(model.setData(regionRow(1), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(r2->getIgnore(), 1);
  EXPECT_EQ(checks.count(), 1);
  EXPECT_EQ(model.data(regionRow(1), Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_TRUE(model.data(regionRow(1, 2), Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_EQ(model.data(regionRow(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(160, 160, 160));
  EXPECT_FALSE(model.data(regionRow(0), Qt::FontRole).isValid());
  // Without r2 the union {1, 2, 3, 5} loses spot 5.
  EXPECT_EQ(spectraOfA().toInt(), 3);
  // The source row is announced, since its count followed.
  bool sourceAnnounced = false;
  for (const auto& change : changes) {
    const auto first = change.at(0).toModelIndex();
    const auto last = change.at(1).toModelIndex();
    // One signal has to span the source row from column 0 to column 3. Signals for other rows may
    // occur as well and do not disturb the result.
    sourceAnnounced |= first == sourceRow(0) && last == sourceRow(0, 3);
  }
  EXPECT_TRUE(sourceAnnounced);

  EXPECT_TRUE(model.setData(regionRow(1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(r2->getIgnore(), 0);
  EXPECT_EQ(spectraOfA().toInt(), 4);
}

TEST_F(ProjectTreeModelTest, IgnoredRegionWithCheckedChildIsPartial) {
  model.setData(regionRow(0), Qt::Unchecked, Qt::CheckStateRole);
  // r1 itself is ignored, but c1 below it is still checked, hence the state between the two.
  EXPECT_EQ(model.data(regionRow(0), Qt::CheckStateRole), Qt::PartiallyChecked);
  EXPECT_EQ(spectraOfA().toInt(), 3);  // c1 {3, 4} ∪ r2 {5}
  EXPECT_EQ(model.data(regionRow(0, 2)).toInt(), 3);  // the region's own spots, ignored or not

  model.setData(model.index(0, 0, regionRow(0)), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(model.data(regionRow(0), Qt::CheckStateRole), Qt::Unchecked);
  // With r1 and c1 both off, only spot 5 of r2 is left.
  EXPECT_EQ(spectraOfA().toInt(), 1);
}

TEST_F(ProjectTreeModelTest, SourceRowsHaveNoCheckBox) {
  EXPECT_FALSE(model.flags(sourceRow(0)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(model.flags(regionRow(0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.flags(regionRow(0, 1)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.data(sourceRow(0), Qt::CheckStateRole).isValid());
  EXPECT_FALSE(model.setData(sourceRow(0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(model.setData(QModelIndex(), Qt::Unchecked, Qt::CheckStateRole));
  // The call reports success for the edit role, yet the region keeps its name, so the return value
  // does not indicate a rename.
  EXPECT_TRUE(model.setData(regionRow(0), "x", Qt::EditRole));
  EXPECT_EQ(r1->getName(), "r1");
}

TEST_F(ProjectTreeModelTest, MovesSourcesWithinBounds) {
  // Four calls that must change nothing: up from the first row, down from the last, a region
  // instead of a source, and an invalid index.
  model.moveSourceUp(sourceRow(0));
  model.moveSourceDown(sourceRow(1));
  model.moveSourceDown(regionRow(0));
  model.moveSourceUp(QModelIndex());
  EXPECT_EQ(model.data(sourceRow(0)).toString(), "a");

  model.moveSourceDown(sourceRow(0));
  EXPECT_EQ(model.data(sourceRow(0)).toString(), "b");
  EXPECT_EQ(model.data(sourceRow(1)).toString(), "a");
  EXPECT_EQ(model.rowCount(sourceRow(1)), 2);  // the subtree moved along
  model.moveSourceUp(sourceRow(1));
  EXPECT_EQ(model.data(sourceRow(0)).toString(), "a");
}

TEST_F(ProjectTreeModelTest, RemovingTheOnlyRegionRemovesTheSource) {
  auto single = memorySource("single", {region("only", {}, {1})});
  model.addSource(single.get(), QString());
  const QModelIndex singleRow = model.index(2, 0);
  // Taking away the last region leaves the source without rows, and the source goes with it: three
  // top-level rows become two. singleRow is stale from here on.
  EXPECT_TRUE(model.removeRow(0, singleRow));
  EXPECT_EQ(model.rowCount(), 2);

  // Ranges that do not fit are refused as a whole: a negative start, rows 1 to 2 of two sources,
  // and three rows below a source with two regions. An empty range succeeds and removes nothing.
  EXPECT_FALSE(model.removeRows(-1, 1));
  EXPECT_FALSE(model.removeRows(1, 2));
  EXPECT_FALSE(model.removeRows(0, 3, sourceRow(0)));
  EXPECT_TRUE(model.removeRows(0, 0));
  EXPECT_EQ(model.rowCount(), 2);

  EXPECT_TRUE(model.removeRow(0, regionRow(0)));  // c1 under r1: r1 stays
  EXPECT_EQ(model.rowCount(sourceRow(0)), 2);
  EXPECT_TRUE(model.removeRows(0, 2));
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ProjectTreeModelTest, ClearEmptiesTheModel) {
  model.clear();
  EXPECT_EQ(model.rowCount(), 0);
  model.addSource(b.get(), QString());
  // b was first added with a fallback reason; after clear() the reason of the new call counts.
  EXPECT_EQ(model.data(sourceRow(0), Qt::ToolTipRole).toString(), "Preferred");
}

}  // namespace
