/*
 * Checks, without any view, what a single item answers for the cells of its row and how the list
 * and tree models turn a vector of objects into rows. The models keep a pointer to the test's
 * vector: a test changes the vector and then calls update, with an empty id to rebuild the rows or
 * with an object's id to refresh that object. Items are asked through indexes of a plain Qt model,
 * from which they take the column. The model testers are set to Fatal, so a breach of Qt's model
 * rules during these changes ends the run.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListModel.h"
#include "Storage/StorageObjectModelItem.h"
#include "Storage/StorageObjectTreeModel.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/Region.h"
#include "tests/Storage/StoredObjectsFixture.h"

namespace {

using tavri::ms::StorageObjectPtr;
using testing::ElementsAre;
using testing::IsEmpty;

using Objects = std::vector<StorageObjectPtr>;

/// Names of the objects, "null" for a null entry.
std::vector<std::string> modelsTestNames(const Objects& objects) {
  // The word "null" keeps a null entry in its place, so that expected lists show where it stands.
  std::vector<std::string> names;
  for (const auto& object : objects) names.push_back(object ? object->getName().toString() : "null");
  return names;
}

// With the default parent this lists the top rows; with a group's index it lists the objects in
// that group.
std::vector<std::string> modelsTestRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex()) {
  std::vector<std::string> rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    rows.push_back(model.index(row, 0, parent).data().toString().toStdString());
  }
  return rows;
}

class StorageObjectModels : public tavri::test::StoredObjectsFixture {
protected:
  /// Indexes of a plain model with four columns and no check boxes, for the item's cells.
  QModelIndex cell(int column) { return cells_.index(0, column); }
  QStandardItemModel cells_{1, 4};
};

TEST_F(StorageObjectModels, NullEntryShowsOnlyItsName) {
  StorageObjectModelItem item;
  // The first refresh counts as a change, because nothing had been filled in before.
  EXPECT_TRUE(item.refresh());
  EXPECT_EQ(item.data(cell(0), Qt::DisplayRole).toString(), " < None >");
  EXPECT_EQ(item.data(cell(1), Qt::DisplayRole).toString(), "");
  EXPECT_TRUE(item.data(cell(0), Qt::DecorationRole).value<QPixmap>().isNull());
  EXPECT_EQ(item.data(cell(0), Qt::ToolTipRole).toString(), "");
  EXPECT_EQ(item.data(cell(0), ObjectIdRole), QVariant(QString()));
  // The plain model's flags do not include Qt::ItemIsUserCheckable, and without it the item gives
  // no check state at all, not even Unchecked.
  EXPECT_FALSE(item.data(cell(0), Qt::CheckStateRole).isValid()) << "the index offers no check box";
  item.setNullptrName("nothing");
  item.refresh();
  EXPECT_EQ(item.data(cell(0), Qt::DisplayRole).toString(), "nothing");
}

TEST_F(StorageObjectModels, SortKeysSeparateEqualNamesAndOrderNumbersByValueThenObject) {
  const auto stage = get<tavri::ms::AttributeRegion>("stage");
  // With the date shown, column 0 is the name, column 1 the date and column 2 the first attribute.
  StorageObjectModelItem tumour(get("r7x1y2z9w5"), nullptr);
  tumour.addAttribute(stage);
  // Numbers: "3", then "." and ten zeros, then the id's last four digits 1295.
  EXPECT_EQ(tumour.data(cell(2), SortKeyRole), QVariant(3.00000000001295));
  EXPECT_EQ(tumour.data(cell(2), Qt::DisplayRole).toString(), "3");
  EXPECT_EQ(tumour.getAttributeColumn(stage), 1);
  // No value sorts like 0: "." and ten zeros, then the only digit 2.
  StorageObjectModelItem control(get("c2"), nullptr);
  control.addAttribute(stage);
  EXPECT_EQ(control.data(cell(2), SortKeyRole), QVariant(.00000000002));
  // Without the date column the attribute is column 1.
  StorageObjectModelItem plain(get("c2"), nullptr);
  plain.setShowDate(false);
  plain.addAttribute(stage);
  EXPECT_EQ(plain.data(cell(1), SortKeyRole), QVariant(.00000000002));

  // Two objects with the same name have to keep a fixed order between them, so the key goes on
  // with the object's id after the name.
  const auto first = addMzRange("Same");
  const auto second = addMzRange("Same");
  // Character 1 is below the printing characters. Compared by character code, "Same" therefore
  // comes before "Same 2" whatever the ids are, since the separator meets the space before the ids
  // are reached.
  const QString separator(255, QChar(1));
  StorageObjectModelItem a(first, nullptr);
  StorageObjectModelItem b(second, nullptr);
  EXPECT_EQ(a.data(cell(0), SortKeyRole).toString(), "Same" + separator + QString::fromStdString(first->getId()));
  EXPECT_NE(a.data(cell(0), SortKeyRole), b.data(cell(0), SortKeyRole));
  // These items have a name and a date but no attribute, so column 3 lies beyond their cells and
  // gives an invalid value.
  EXPECT_FALSE(a.data(cell(3), SortKeyRole).isValid());
  // The path runs from the root region through the parent down to the region. An m/z range is no
  // region and has none.
  EXPECT_EQ(StorageObjectModelItem(get("inner"), nullptr).data(cell(0), RegionPathRole).toString(),
            "Regions/tumour/inner");
  EXPECT_FALSE(a.data(cell(0), RegionPathRole).isValid());
}

TEST_F(StorageObjectModels, AttributeColumnsShowOwnValuesEditableAndInheritedOnesGreyed) {
  const auto stage = get<tavri::ms::AttributeRegion>("stage");
  StorageObjectModelItem tumour(get("r7x1y2z9w5"), nullptr);
  tumour.setShowDate(false);
  tumour.addAttribute(stage);
  tumour.addAttribute(stage);
  EXPECT_EQ(tumour.data(cell(1), Qt::DisplayRole).toString(), "3");
  EXPECT_FALSE(tumour.data(cell(2), Qt::DisplayRole).isValid()) << "a region shows each attribute once";
  EXPECT_EQ(tumour.data(cell(1), ValueEditableRole), QVariant(true));
  EXPECT_FALSE(tumour.data(cell(1), Qt::FontRole).value<QFont>().italic());
  // The choices are the values the attribute already has; here that is the single value "3".
  EXPECT_EQ(tumour.data(cell(1), ValueChoicesRole).toStringList(), QStringList{"3"});

  // The region inner has no value of its own for the attribute. It displays its parent's value,
  // but that value belongs to the parent, so the cell is not editable and is set apart in grey
  // italics.
  StorageObjectModelItem inner(get("inner"), nullptr);
  inner.setShowDate(false);
  inner.addAttribute(stage);
  EXPECT_EQ(inner.data(cell(1), Qt::DisplayRole).toString(), "3") << "inherited from tumour";
  EXPECT_EQ(inner.data(cell(1), ValueEditableRole), QVariant(false));
  EXPECT_TRUE(inner.data(cell(1), Qt::FontRole).value<QFont>().italic());
  EXPECT_EQ(inner.data(cell(1), Qt::ForegroundRole).value<QColor>(), QColor(90, 90, 90));
  // In an attribute column this role gives the cell's value instead of the path that column 0
  // gives.
  EXPECT_EQ(inner.data(cell(1), RegionPathRole).toString(), "3");

  // The value is changed in the attribute itself, not through the item. The item takes it over in
  // refreshAttribute, which returns true for that first call and false when nothing has changed
  // since.
  stage->setValueOfRegion(get<tavri::ms::Region>("r7x1y2z9w5"),
                          tavri::ms::createAttributeValue(tavri::ms::AttributeRegionValueType::NUMBER, "4"));
  EXPECT_TRUE(tumour.refreshAttribute(*stage));
  EXPECT_EQ(tumour.data(cell(1), Qt::DisplayRole).toString(), "4");
  EXPECT_FALSE(tumour.refreshAttribute(*stage));
  tumour.removeAttribute(stage);
  EXPECT_FALSE(tumour.data(cell(1), Qt::DisplayRole).isValid());
  EXPECT_EQ(tumour.getAttributeColumn(stage), 1);
}

// One role and a value to be set twice; the name becomes part of the test's name.
struct RepeatedEditCase {
  const char* name;
  int role;
  QVariant value;
};

class StorageObjectModelItemEdits : public StorageObjectModels,
                                    public testing::WithParamInterface<RepeatedEditCase> {};

TEST_P(StorageObjectModelItemEdits, ReportNoChangeForTheSameValueTwice) {
  // The item stores a check state although the cell's index is not checkable; the flag matters
  // when the state is read.
  StorageObjectModelItem item(addMzRange("Peaks"), nullptr);
  EXPECT_TRUE(item.setData(cell(0), GetParam().value, GetParam().role));
  // The result tells whether the item changed, not whether the value was accepted, so repeating an
  // edit gives false.
  EXPECT_FALSE(item.setData(cell(0), GetParam().value, GetParam().role));
}

INSTANTIATE_TEST_SUITE_P(Item, StorageObjectModelItemEdits,
                         testing::Values(RepeatedEditCase{"toolTip", Qt::ToolTipRole, QString("<b>tip</b>")},
                                         RepeatedEditCase{"font", Qt::FontRole, QFont("Sans", 31)},
                                         RepeatedEditCase{"colour", Qt::ForegroundRole, QColor(Qt::red)},
                                         RepeatedEditCase{"check", Qt::CheckStateRole, int(Qt::Checked)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageObjectModels, ListModelFlagsHeadersAndRowUpdates) {
  Objects objects;
  // The model uses the vector through this pointer, so the vector is declared first and outlives
  // it.
  StorageObjectListModel model(&objects, true, nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  // In an empty model index(0, 0) is invalid, so this asks for the flags of the area outside the
  // rows. They equal the 8 expected for QModelIndex() below.
  EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsDropEnabled);

  const auto peaks = addMzRange("Peaks");
  objects = {peaks, nullptr, peaks};
  // The changed vector reaches the rows through update; an empty id means all of them.
  model.update(std::string());
  model.setCheckable(true);
  // The sums of Qt's item flags: 57 is enabled 32, checkable 16, drop target 8 and selectable 1.
  // Column 1 lacks the 16, which leaves 41, so the check box belongs to the name column.
  EXPECT_EQ(int(model.flags(model.index(0, 0))), 57);
  EXPECT_EQ(int(model.flags(model.index(0, 1))), 41);
  EXPECT_EQ(int(model.flags(QModelIndex())), 8);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
  EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Date");
  EXPECT_EQ(model.index(1, 0).data().toString(), " < None >");

  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  // An id that is not in the list changes nothing and sends no signal.
  model.update("no-such-id");
  EXPECT_EQ(changes.count(), 0);
  peaks->setName("Renamed");
  model.update(peaks->getId());
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].toModelIndex(), model.index(0, 0)) << "only the first row of an object listed twice";
  EXPECT_EQ(model.index(0, 0).data().toString(), "Renamed");
  // Rows hold their own copy of the text. Row 2 lists the same object but was not refreshed, so it
  // still shows the old name.
  EXPECT_EQ(model.index(2, 0).data().toString(), "Peaks");

  // A changed description is a change of the row once its tool tip has been read.
  changes.clear();
  // This reading matters for the next step: it makes the row hold a description that the later one
  // can differ from.
  EXPECT_THAT(model.index(0, 0).data(Qt::ToolTipRole).toString().toStdString(), testing::StartsWith("Date: "));
  peaks->setMetaValue("User/Note", "seen");
  model.update(peaks->getId());
  EXPECT_EQ(changes.count(), 1);
  // The tool tip belongs to the whole row, so column 1 gives it as well.
  EXPECT_THAT(model.index(0, 1).data(Qt::ToolTipRole).toString().toStdString(), testing::HasSubstr("Note: seen"));
}

TEST_F(StorageObjectModels, CheckMarksFollowTheirObjectsOverRebuilds) {
  const auto a = addMzRange("A");
  const auto b = addMzRange("B");
  const auto c = addMzRange("C");
  Objects objects{a, b, c};
  StorageObjectListModel model(&objects, true, nullptr);
  model.setCheckable(true);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Marks B, in row 1. From here on the mark has to stay with the object and not with the row
  // number.
  ASSERT_TRUE(model.setData(model.index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
  EXPECT_EQ(modelsTestNames(model.getCheckedObjects()), std::vector<std::string>{"B"});

  // A filter leaves B out: C takes B's row but not its mark; B comes back marked.
  objects = {a, c};
  model.update(std::string());
  EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  EXPECT_THAT(model.getCheckedObjects(), IsEmpty());
  objects = {c, b, a};
  model.update(std::string());
  EXPECT_EQ(modelsTestNames(model.getCheckedObjects()), std::vector<std::string>{"B"});
  EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

  // A second model over the same vector, which now holds C, B, A. The marks of the list model are
  // not shared with it.
  StorageObjectTreeModel tree(&objects, nullptr);
  tree.setCheckable(true);
  QAbstractItemModelTester treeTester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex group = tree.index(0, 0);
  // Inside the group the ranges keep the vector's order, so row 2 is A.
  ASSERT_TRUE(tree.setData(tree.index(2, 0, group), int(Qt::Checked), Qt::CheckStateRole));
  objects = {c, b};
  tree.update(std::string());
  EXPECT_THAT(tree.getCheckedObjects(), IsEmpty());
  // A returns as row 0 instead of row 2 and is still marked.
  objects = {a, b, c};
  tree.update(std::string());
  EXPECT_EQ(modelsTestNames(tree.getCheckedObjects()), std::vector<std::string>{"A"});
}

TEST_F(StorageObjectModels, TreeGroupsByKindInFixedOrder) {
  const auto svm = addSvmModel("S");
  const auto lda = addLdaModel("L");
  const auto structural = addStructuralSvmModel("T");
  const auto bookmark = addBookmark("Session");
  const auto binary = addBinarySvmModel("Part");
  const auto peaks = addMzRange("Peaks");
  // Five of the eight entries get a row. The null entry, the region c2 and the binary part model
  // are left out.
  Objects objects{bookmark, binary, svm, nullptr, lda, get("c2"), structural, peaks};
  StorageObjectTreeModel tree(&objects, nullptr);
  QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The groups have an order of their own: the bookmark stands first in the vector, but its group
  // comes last.
  EXPECT_THAT(modelsTestRows(tree), ElementsAre("m/z Intervals", "Classification Models", "Bookmarks"));
  const QModelIndex models = tree.index(1, 0);
  // Inside this group the kind of model decides: linear discriminant, then structural, then plain
  // support vector models. The vector has them as S, L, T.
  EXPECT_THAT(modelsTestRows(tree, models), ElementsAre("L", "T", "S"));
  // 0x21 is enabled 32 plus selectable 1. A group takes no drops and, as the repeated check below
  // shows, gets no check box when the tree is made checkable.
  EXPECT_EQ(int(tree.flags(models)), 0x21);
  EXPECT_FALSE(tree.data(models, Qt::DecorationRole).value<QPixmap>().isNull());
  EXPECT_EQ(tree.getObject(tree.index(2, 0, models)), svm);
  // A group row stands for no object, so callers have to expect null from getObject.
  EXPECT_EQ(tree.getObject(models), nullptr);
  EXPECT_EQ(tree.index(2, 0, models).parent(), models);
  EXPECT_EQ(tree.headerData(1, Qt::Horizontal).toString(), "Date");
  EXPECT_FALSE(tree.headerData(2, Qt::Horizontal).isValid());
  tree.setCheckable(true);
  EXPECT_EQ(int(tree.flags(tree.index(0, 0, models))), 57);
  EXPECT_EQ(int(tree.flags(tree.index(0, 1, models))), 41);
  EXPECT_EQ(int(tree.flags(models)), 0x21);

  // Only bookmarks and a binary part: one group.
  objects = {bookmark, binary};
  tree.update(std::string());
  EXPECT_THAT(modelsTestRows(tree), ElementsAre("Bookmarks"));
  objects.clear();
  tree.update(std::string());
  EXPECT_EQ(tree.rowCount(), 0);
}

}  // namespace
