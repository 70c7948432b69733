/*
 * Runs the attribute list model against a real project file and checks what an edit does to the
 * attributes, to the global definitions and to the shared order. Rows are attributes; column 0
 * holds the name and colour, column 1 the column check box, column 2 the region check box and
 * column 3 the value type. The fixture connects a tree view and the storage through one sync
 * object, and the model is built on top of that at the first call of model(). Tests then edit
 * through setData(), removeAttribute() or a drop, and read the result back from the model, the
 * sync object, the attributes or the settings.
 */
#include "Storage/Attributes/AttributeListModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Storage/Attributes/GlobalAttribute.h"
#include "Storage/Attributes/GlobalAttributeSettings.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tests/Storage/Attributes/AttributeTestProject.h"
#include "tests/Storage/Attributes/SyncedTreeView.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kColorRole = Qt::UserRole + 1;
constexpr int kDefinitionsRole = Qt::UserRole + 2;

// Unless a test moves them, the rows are Date 0, Grade 1, Size 2 and Reviewed 3, from the column
// order the base class stores. The row numbers in the tests depend on it.
class AttributeListModelTest : public tavri::test::AttributeTestProject {
protected:
  AttributeListModelTest() {
    registerGlobalAttributeType();
    // A model writes its definitions when it is destroyed, so an earlier test may have left some
    // in the settings. Each test starts from an empty list.
    GlobalAttributeSettings().write({});
    sync_.addView(&tree_.view, ByFlag, ByFlag);
    sync_.setStorage(storage_);
  }

  // The model under its tester, built after the test stored its definitions.
  AttributeListModel& model() {
    // Built once; later calls return the same object. Definitions a test needs must therefore be
    // in the settings before its first call of model(), cell() or a helper that uses them.
    if (!model_) {
      model_ = std::make_unique<AttributeListModel>(&sync_, nullptr);
      // The tester checks the model's consistency whenever it signals a change. In Fatal mode a
      // broken rule ends the test program at once instead of failing one expectation.
      tester_ = std::make_unique<QAbstractItemModelTester>(model_.get(),
                                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    return *model_;
  }
  QModelIndex cell(int row, int column) { return model().index(row, column); }
  // Reads the rows afresh at each call, so a test can compare the order before and after a move or
  // a removal.
  std::vector<std::string> rowNames() {
    std::vector<std::string> names;
    for (int row = 0; row < model().rowCount(); ++row) names.push_back(cell(row, 0).data().toString().toStdString());
    return names;
  }
  static QStringList names(const QList<GlobalAttribute>& definitions) {
    QStringList result;
    for (const auto& definition : definitions) result << definition.name;
    return result;
  }
  // Unpacks the definitions offered by the region cell of the first row, which arrive as a
  // QVariantList with one GlobalAttribute per element.
  QStringList freeNames() {
    QStringList result;
    for (const QVariant& element : cell(0, 2).data(kDefinitionsRole).toList()) {
      result << element.value<GlobalAttribute>().name;
    }
    return result;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // tester goes before the model, the model before the sync object it was given, and that before
  // the view.
  tavri::test::SyncedTreeView tree_;
  ViewAttributeSync sync_;
  std::unique_ptr<AttributeListModel> model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(AttributeListModelTest, ShowsTheAttributesInTheSharedOrderWithTheirSettings) {
  // Takes Reviewed from the end to the front, so Date becomes row 1 and Grade row 2 for the checks
  // below.
  sync_.moveVisual(3, 0);
  EXPECT_THAT(rowNames(), ElementsAre("Reviewed", "Date", "Grade", "Size"));
  EXPECT_EQ(cell(0, 3).data(Qt::EditRole).toString(), "true / false");
  EXPECT_EQ(cell(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(cell(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(cell(1, 0).data(kColorRole).value<QColor>(), QColor(0, 0, 255));
  EXPECT_EQ(cell(1, 0).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(12, 12));
  EXPECT_TRUE(cell(2, 0).flags().testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(cell(1, 1).flags().testFlag(Qt::ItemIsUserCheckable));
  EXPECT_TRUE(cell(1, 1).flags().testFlag(Qt::ItemIsEditable));
  // Date is predefined and has neither NAME_EDITABLE nor TYPE_EDITABLE. Its column check box is
  // the one cell of the row that can still be edited.
  for (int column : {0, 2, 3}) EXPECT_FALSE(cell(1, column).flags().testFlag(Qt::ItemIsEditable)) << column;
  EXPECT_EQ(cell(1, 0).data(Qt::ToolTipRole).toString(),
            "The setting \"Name\" of the attribute \"Date\" cannot be edited.");
  EXPECT_EQ(cell(1, 2).data(Qt::ToolTipRole).toString(),
            "The setting \"Use as Region\" of the attribute \"Date\" cannot be edited.");
  // The tooltip explains a locked cell. Grade's name can be edited, so there is no tooltip at all
  // rather than an empty text.
  EXPECT_FALSE(cell(2, 0).data(Qt::ToolTipRole).isValid());
  // The invalid index stands for the area outside the rows; it has to accept drops for a row to be
  // dropped on the empty space below the list.
  EXPECT_EQ(model().flags(QModelIndex()), Qt::ItemIsDropEnabled);
}

TEST_F(AttributeListModelTest, TheCheckBoxesSwitchTheColumnAndTheGroup) {
  // Column 1 switches COLUMN_VISIBLE and column 2 REGION_VISIBLE on the attribute itself, here on
  // Grade (row 1) and Size (row 2).
  EXPECT_TRUE(model().setData(cell(1, 1), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(grade_->hasFlag(tavri::ms::COLUMN_VISIBLE));
  EXPECT_TRUE(model().setData(cell(2, 2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(size_->hasFlag(tavri::ms::REGION_VISIBLE));
  EXPECT_EQ(cell(2, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Refused are a value that is no check state, and a check state for the name column, which has
  // no box.
  EXPECT_FALSE(model().setData(cell(2, 2), "on", Qt::CheckStateRole));
  EXPECT_FALSE(model().setData(cell(2, 0), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(AttributeListModelTest, RenamingNumbersATakenNameAndKeepsTheDefinitions) {
  GlobalAttributeSettings().write({GlobalAttribute("Grade", QColor(1, 2, 3), 0)});
  QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
  // The other attribute's name in another letter case.
  EXPECT_TRUE(model().setData(cell(1, 0), "size", Qt::EditRole));
  EXPECT_EQ(grade_->getName().toString(), "size 2");
  EXPECT_EQ(changed.count(), 1);
  // The definition of the old name follows the rename.
  EXPECT_EQ(names(model().getGlobalAttributes()), QStringList({"size 2"}));
  // The attribute's present name and a blank one are both refused, and neither alters the name.
  EXPECT_FALSE(model().setData(cell(1, 0), "size 2", Qt::EditRole));
  EXPECT_FALSE(model().setData(cell(1, 0), "   ", Qt::EditRole));
  EXPECT_EQ(grade_->getName().toString(), "size 2");
  // Without a definition of either name, one of the new name is added.
  EXPECT_TRUE(model().setData(cell(3, 0), "Checked", Qt::EditRole));
  ASSERT_EQ(model().getGlobalAttributes().size(), 2);
  EXPECT_EQ(model().getGlobalAttributes()[1].name, "Checked");
  EXPECT_EQ(model().getGlobalAttributes()[1].type, 2);
}

TEST_F(AttributeListModelTest, RenamingOntoADefinedNameLeavesTheDefinitionsAlone) {
  GlobalAttributeSettings().write({GlobalAttribute("Grade", QColor(1, 2, 3), 0), GlobalAttribute("Stage", Qt::red, 1)});
  // Stage is already defined. Renaming the definition of Grade as well would give two entries of
  // that name, so both stay as they were.
  EXPECT_TRUE(model().setData(cell(1, 0), "Stage", Qt::EditRole));
  EXPECT_EQ(names(model().getGlobalAttributes()), QStringList({"Grade", "Stage"}));
}

TEST_F(AttributeListModelTest, ATypeChangeTheProjectRefusesIsShownAndKeptOutOfTheDefinitions) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // Types are written as numbers: 0 Text, 1 Number, 2 true / false, 3 Date. Date has a fixed type,
  // so changing it to 0 brings up a message box, and no definition is made for the failed change.
  EXPECT_FALSE(model().setData(cell(0, 3), 0, Qt::EditRole));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Attribute Date cannot be edited.");
  EXPECT_THAT(model().getGlobalAttributes(), IsEmpty());
  EXPECT_EQ(date_->getValueType(), tavri::ms::AttributeRegionValueType::DATETIME);
  // 7 is no type number. It is refused without a box, which is why the count at the end is still
  // one.
  EXPECT_FALSE(model().setData(cell(2, 3), 7, Qt::EditRole));
  EXPECT_TRUE(model().setData(cell(2, 3), 0, Qt::EditRole));
  EXPECT_EQ(size_->getValueType(), tavri::ms::AttributeRegionValueType::STRING);
  EXPECT_EQ(cell(2, 3).data(Qt::EditRole).toString(), "Text");
  ASSERT_EQ(model().getGlobalAttributes().size(), 1);
  EXPECT_EQ(model().getGlobalAttributes()[0].name, "Size");
  EXPECT_EQ(model().getGlobalAttributes()[0].type, 0);
  EXPECT_EQ(prompts.boxes().size(), 1u);
}

TEST_F(AttributeListModelTest, AnUnchangedColourIsRefusedButStillDefined) {
  grade_->setColor("#00ff00");
  // The attribute already has this colour, so setData() returns false as nothing changed on it.
  // The definition is created all the same, so false doesn't mean that the definitions were left
  // alone.
  EXPECT_FALSE(model().setData(cell(1, 0), QColor(0, 255, 0), kColorRole));
  ASSERT_EQ(model().getGlobalAttributes().size(), 1);
  EXPECT_EQ(model().getGlobalAttributes()[0].color, QColor(0, 255, 0));
  // The attribute stores its colour as #rrggbb and loses the alpha value 128, while the definition
  // keeps the full colour.
  EXPECT_TRUE(model().setData(cell(1, 0), QColor(255, 0, 0, 128), kColorRole));
  EXPECT_EQ(grade_->getColor(), "#ff0000");
  EXPECT_EQ(model().getGlobalAttributes()[0].color, QColor(255, 0, 0, 128));
  // A colour belongs to the name column; the other check box column refuses it.
  EXPECT_FALSE(model().setData(cell(1, 1), QColor(0, 0, 0), kColorRole));
}

TEST_F(AttributeListModelTest, APickedDefinitionBringsNameTypeAndColour) {
  // A whole definition sets three things in one call: the name Stage, type 1 (Number) and the red
  // colour.
  EXPECT_TRUE(model().setData(cell(1, 0), QVariant::fromValue(GlobalAttribute("Stage", QColor(255, 0, 0), 1)),
                              kDefinitionsRole));
  EXPECT_EQ(grade_->getName().toString(), "Stage");
  EXPECT_EQ(grade_->getValueType(), tavri::ms::AttributeRegionValueType::NUMBER);
  EXPECT_EQ(grade_->getColor(), "#ff0000");
  // Plain text is a rename only.
  EXPECT_TRUE(model().setData(cell(1, 0), "Grade", kDefinitionsRole));
  EXPECT_EQ(grade_->getName().toString(), "Grade");
  EXPECT_EQ(grade_->getValueType(), tavri::ms::AttributeRegionValueType::NUMBER);
}

TEST_F(AttributeListModelTest, OffersOnlyDefinitionsNoAttributeIsNamedAfter) {
  // Names are compared without regard to case: "GRADE" and "date" are used up by Grade and Date,
  // so Stage alone is left.
  GlobalAttributeSettings().write({GlobalAttribute("GRADE", Qt::red, 0), GlobalAttribute("Stage", Qt::red, 1),
                                   GlobalAttribute("date", Qt::red, 3)});
  EXPECT_EQ(freeNames(), QStringList({"Stage"}));
}

TEST_F(AttributeListModelTest, TheDefinitionsAreWrittenWhenTheModelGoes) {
  model().setData(cell(2, 0), QColor(0, 0, 255), kColorRole);
  // The edit has made a definition in the model, but the settings stay empty as long as the model
  // lives.
  EXPECT_THAT(GlobalAttributeSettings().read(), IsEmpty());
  // The tester watches the model, so it is taken down first. Resetting the model then triggers the
  // write that the next lines read back.
  tester_.reset();
  model_.reset();
  ASSERT_EQ(GlobalAttributeSettings().read().size(), 1);
  EXPECT_EQ(GlobalAttributeSettings().read()[0].name, "Size");
  EXPECT_EQ(GlobalAttributeSettings().read()[0].type, 1);
}

TEST_F(AttributeListModelTest, OnlyAWholeRowIsDragged) {
  EXPECT_EQ(model().mimeData({cell(2, 0)}), nullptr);
  // Four cells are not enough: one of them lies in row 3, so they don't make up row 2.
  EXPECT_EQ(model().mimeData({cell(2, 0), cell(2, 1), cell(3, 2), cell(2, 3)}), nullptr);
  std::unique_ptr<QMimeData> data(model().mimeData({cell(2, 0), cell(2, 1), cell(2, 2), cell(2, 3)}));
  ASSERT_TRUE(data);
  // The dragged data is the row number as decimal text, which is why the drop tests can build it
  // by hand.
  EXPECT_EQ(data->data("application/tavri-lab-attribute-list-model"), "2");
  // A drop needs both the move action and the model's own format. A copy is refused, and so is
  // plain text that happens to hold a row number.
  EXPECT_FALSE(model().dropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
  QMimeData foreign;
  foreign.setData("text/plain", "2");
  EXPECT_FALSE(model().dropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
}

// The source is the dragged row and dropRow the row it is inserted above, counted before the move.
// The expected row is counted after it.
struct AttributeDropCase {
  const char* name;
  int source;
  int dropRow;
  int expectedRow;
};

class AttributeListModelDrop : public AttributeListModelTest,
                               public testing::WithParamInterface<AttributeDropCase> {};

TEST_P(AttributeListModelDrop, MovesTheRowToItsPlaceInEveryView) {
  // A fifth row, added before the model is built, so that the last place is row 4.
  addAttribute("Stain");
  const auto& param = GetParam();
  const std::string moved = rowNames()[param.source];
  QMimeData data;
  data.setData("application/tavri-lab-attribute-list-model", QByteArray::number(param.source));
  QSignalSpy dropped(&model(), &AttributeListModel::itemDropped);
  ASSERT_TRUE(model().dropMimeData(&data, Qt::MoveAction, param.dropRow, 0, QModelIndex()));
  EXPECT_EQ(rowNames()[param.expectedRow], moved);
  // The sync object must report the same place, since the views take their order from it and not
  // from the model.
  EXPECT_EQ(sync_.attributeAtVisual(param.expectedRow).getAttribute()->getName().toString(), moved);
  ASSERT_EQ(dropped.count(), 1);
  // The signal spans the rows that shifted, from the upper to the lower end, whichever way the row
  // went. Moving 0 to 2 gives rows 0 to 2; moving 3 to 1 gives rows 1 to 3.
  EXPECT_EQ(dropped.at(0).at(0).value<QModelIndex>().row(), std::min(param.source, param.expectedRow));
  EXPECT_EQ(dropped.at(0).at(1).value<QModelIndex>().row(), std::max(param.source, param.expectedRow));
  EXPECT_EQ(dropped.at(0).at(1).value<QModelIndex>().column(), 3);
}

// A drop over a row arrives above it (upper half) or below it (lower half); -1 is the empty area.
INSTANTIATE_TEST_SUITE_P(Rows, AttributeListModelDrop,
                         testing::Values(AttributeDropCase{"FirstBetweenTwoAndThree", 0, 3, 2},
                                         AttributeDropCase{"FirstOnTheEmptyAreaOfFive", 0, -1, 4},
                                         AttributeDropCase{"FourthOnTheUpperHalfOfTheSecond", 3, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributeListModelTest, ADropOntoItsOwnPlaceDoesNothing) {
  QMimeData data;
  data.setData("application/tavri-lab-attribute-list-model", "1");
  // Row 1 inserted above row 2 would end at 2 - 1 = 1, where it already is, so the drop reports
  // false.
  EXPECT_FALSE(model().dropMimeData(&data, Qt::MoveAction, 2, 0, QModelIndex()));
  EXPECT_THAT(rowNames(), ElementsAre("Date", "Grade", "Size", "Reviewed"));
}

TEST_F(AttributeListModelTest, RemovesTheRowsOfDeletedAttributes) {
  sync_.moveVisual(3, 0);  // Reviewed, Date, Grade, Size
  model();
  // Removing a row deletes the attribute from the project too. The fixture's pointer still holds
  // the object, so it can be asked whether it exists.
  model().removeAttribute(cell(2, 0));
  EXPECT_THAT(rowNames(), ElementsAre("Reviewed", "Date", "Size"));
  EXPECT_FALSE(grade_->exists());
  // Removed elsewhere: the row of that attribute goes, wherever it stands.
  storage_->removeObject(*reviewed_);
  EXPECT_THAT(rowNames(), ElementsAre("Date", "Size"));
  addAttribute("Stain");
  EXPECT_THAT(rowNames(), ElementsAre("Date", "Size", "Stain"));
}

}  // namespace
