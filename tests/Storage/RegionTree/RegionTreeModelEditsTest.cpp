/*
 * Checks what editing does in the region tree model: typing into attribute cells, bulk edits,
 * renaming regions and values, and merging two values. An edit goes through setData or
 * setAttributeValues into the project, and the model then shows the regrouped tree. The tests
 * compare that tree as text, together with the cells, the emitted signals and the message boxes
 * asked. Regions inherit attribute values from the regions above them, which decides the cells
 * that accept a value.
 */
#include <QAbstractItemModelTester>
#include <QMessageBox>
#include <QSignalSpy>
#include <boost/signals2/connection.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "tavri/ms/ObjectName.h"
#include "tests/Storage/RegionTree/RegionTreeProject.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::test::RegionTreeProject;
using tavri::test::regionTreeRow;
using tavri::test::regionTreeText;

/// An editable model with the Grade, Size and Reviewed columns over the root region and the
/// attributes shown as regions, under the model tester; message boxes are answered as scripted.
class RegionTreeModelEditsTest : public testing::Test {
protected:
  // Column 0 is the name, then come Grade 1, Size 2 and Reviewed 3 in the order added here.
  // Reviewed gets a column but is not shown as regions, so a test can add it later and see whether
  // the model took it.
  RegionTreeModelEditsTest() {
    model_.setItemsEditable(true);
    for (const auto& attribute : {project_.grade, project_.size, project_.reviewed}) model_.addAttributeColumn(attribute);
    model_.setRootRegion(project_.root);
    model_.setRootRegion(project_.grade);
    model_.setRootRegion(project_.size);
  }
  std::string tree() const { return regionTreeText(model_).toStdString(); }
  // The root region was set first and takes row 0, so the group of attributes is row 1.
  std::string groupTree() const { return regionTreeText(model_, model_.index(1, 0)).toStdString(); }
  // Looked up anew on each call, because edits move rows about and an index kept from before may
  // no longer fit.
  QModelIndex cellOf(const char* name, int column) const { return regionTreeRow(model_, name).siblingAtColumn(column); }
  QString cell(const char* name, int column) const { return cellOf(name, column).data().toString(); }
  bool type(const char* name, int column, const QString& text) {
    return model_.setData(cellOf(name, column), text, Qt::EditRole);
  }

  // The model has to come before the tester, which takes its address. Both are ready before the
  // constructor body runs, so the tester also watches the set-up.
  tavri::test::ScriptedPrompts prompts_;
  RegionTreeProject project_;
  RegionTreeModel model_;
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(RegionTreeModelEditsTest, TypedValuesMoveRegionsBetweenValuesAndEmptiedValuesGo) {
  QSignalSpy before(&model_, &RegionTreeModel::beforePropertyValueChanged);
  QSignalSpy after(&model_, &RegionTreeModel::propertyValueChanged);
  // Taken before the edit, to show that the signal names the very cell that was typed into.
  const QModelIndex tumourGrade = cellOf("Tumour", 1);
  ASSERT_TRUE(type("Tumour", 1, "II"));
  EXPECT_EQ(RegionTreeProject::valueNamed(*project_.grade, "I"), nullptr) << "its last region left it";
  EXPECT_EQ(groupTree(), "Grade[II[Stroma Tumour[Core]]] Size[12.5[Core]]");
  EXPECT_EQ(cell("Tumour", 1), "II");
  EXPECT_EQ(cell("Core", 1), "II") << "inherited";
  EXPECT_EQ(before.count(), 1);
  ASSERT_EQ(after.count(), 1);
  EXPECT_EQ(after[0][0].value<QModelIndex>(), tumourGrade);

  // A text that names no value of the attribute yet creates one.
  ASSERT_TRUE(type("Stroma", 1, "III"));
  EXPECT_EQ(groupTree(), "Grade[II[Tumour[Core]] III[Stroma]] Size[12.5[Core]]") << "a new value";
  // Emptying the cell takes Tumour out of II. It was the last region there, so the value
  // disappears, and Core below Tumour loses the grade it inherited.
  ASSERT_TRUE(type("Tumour", 1, ""));
  EXPECT_EQ(groupTree(), "Grade[III[Stroma]] Size[12.5[Core]]");
  EXPECT_EQ(cell("Tumour", 1), "");
  EXPECT_EQ(cell("Core", 1), "");
  EXPECT_TRUE(prompts_.asked().empty());
}

TEST_F(RegionTreeModelEditsTest, TextThatIsNoValueOfTheTypeChangesNothingSilently) {
  QSignalSpy after(&model_, &RegionTreeModel::propertyValueChanged);
  // Size takes numbers, so "abc" is refused by type. The next line is refused for another reason:
  // "II" is a valid grade, but the cell is not Core's to set.
  EXPECT_FALSE(type("Core", 2, "abc"));
  EXPECT_FALSE(type("Core", 1, "II")) << "Core inherits its grade and may not carry one";
  // The bulk path refuses the text as quietly as the single cell does, both for a cell with a
  // value and for one without.
  model_.setAttributeValues({cellOf("Core", 2), cellOf("Stroma", 2)}, "abc");
  EXPECT_EQ(cell("Core", 2), "12.5");
  EXPECT_EQ(cell("Stroma", 2), "");
  EXPECT_EQ(cell("Core", 1), "I");
  EXPECT_EQ(after.count(), 0);
  EXPECT_TRUE(prompts_.asked().empty());
}

TEST_F(RegionTreeModelEditsTest, BulkEditWritesEachColumnForAllItsRegionsAtOnce) {
  QSignalSpy after(&model_, &RegionTreeModel::propertyValueChanged);
  // "7" fits both the text attribute Grade and the number attribute Size. The cell of Root in
  // column 0 is a name, and a bulk edit passes over it.
  model_.setAttributeValues(
      {cellOf("Tumour", 1), cellOf("Stroma", 1), cellOf("Tumour", 2), cellOf("Stroma", 2), cellOf("Root", 0)}, "7");
  EXPECT_EQ(cell("Tumour", 1), "7");
  EXPECT_EQ(cell("Stroma", 1), "7");
  EXPECT_EQ(cell("Core", 1), "7");
  EXPECT_EQ(RegionTreeProject::valueNamed(*project_.grade, "I"), nullptr);
  EXPECT_EQ(RegionTreeProject::valueNamed(*project_.grade, "II"), nullptr);
  // Core below Tumour carries a size, so Tumour may not.
  EXPECT_EQ(cell("Tumour", 2), "");
  EXPECT_EQ(cell("Stroma", 2), "7");
  EXPECT_EQ(cell("Root", 0), "Root");
  // Unlike a single cell edit, a bulk edit does not emit propertyValueChanged.
  EXPECT_EQ(after.count(), 0);

  model_.setAttributeValues({cellOf("Stroma", 2), cellOf("Stroma", 1)}, "");
  EXPECT_EQ(cell("Stroma", 1), "");
  EXPECT_EQ(cell("Stroma", 2), "");
  EXPECT_NE(RegionTreeProject::valueNamed(*project_.grade, "7"), nullptr) << "Tumour keeps it";
  // Stroma was the one region with size 7, so that value goes, while grade 7 stays for Tumour.
  EXPECT_EQ(RegionTreeProject::valueNamed(*project_.size, "7"), nullptr);
}

TEST_F(RegionTreeModelEditsTest, RenamingAValueOntoAnotherAsksBeforeMerging) {
  // While the question is open the model is busy: a new root from a storage signal is ignored.
  const auto newRoot = [this] { model_.setRootRegion(project_.reviewed); };
  // The callback runs while the question is open, which is how a storage signal could arrive in
  // the middle of an edit.
  prompts_.answer(QMessageBox::No, newRoot);
  // The typed "I " counts as the existing "I" despite its trailing space. The question quotes the
  // text as typed, which is why it has two spaces after the name.
  EXPECT_FALSE(type("II", 0, "I "));
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].kind, tavri::test::ScriptedPrompts::Kind::Question);
  EXPECT_EQ(prompts_.asked()[0].title.toStdString(), "Question");
  EXPECT_EQ(prompts_.asked()[0].text.toStdString(),
            "An attribute value with the name I  already exists. Do you want to merge the values?");
  EXPECT_EQ(groupTree(), "Grade[I[Tumour[Core]] II[Stroma]] Size[12.5[Core]]") << "both kept, Reviewed not added";

  EXPECT_TRUE(type("II", 0, "II")) << "its own name";
  EXPECT_EQ(prompts_.asked().size(), 1u);

  prompts_.answer(QMessageBox::Yes, newRoot);
  EXPECT_TRUE(type("II", 0, "I"));
  EXPECT_EQ(prompts_.asked().size(), 2u);
  EXPECT_EQ(groupTree(), "Grade[I[Stroma Tumour[Core]]] Size[12.5[Core]]");
  EXPECT_EQ(project_.grade->getValues().size(), 1u);
  EXPECT_EQ(cell("Stroma", 1), "I");
}

TEST_F(RegionTreeModelEditsTest, RenamesRegionsAndKeepsNamesTheProjectRefuses) {
  QSignalSpy changes(&model_, &QAbstractItemModel::dataChanged);
  EXPECT_TRUE(type("Stroma", 0, "Stroma 2"));
  EXPECT_EQ(project_.stroma->getName().toString(), "Stroma 2");
  EXPECT_GE(changes.count(), 1);
  // setData answers true here although the name stays, so the refusal has to be read from the
  // region and its cell. Renaming a value to a blank name answers false.
  EXPECT_TRUE(type("Tumour", 0, "   ")) << "refused, as the project refuses blank names";
  EXPECT_EQ(project_.tumour->getName().toString(), "Tumour");
  EXPECT_EQ(cell("Tumour", 0), "Tumour");
  EXPECT_FALSE(type("12.5", 0, " ")) << "a value is not renamed to a blank name";

  // A renamed value shows in the cells of its regions.
  EXPECT_TRUE(type("12.5", 0, "13"));
  EXPECT_EQ(cell("Core", 2), "13");
}

TEST_F(RegionTreeModelEditsTest, StorageErrorOfACellWriteIsShownAndAnsweredFalse) {
  const boost::signals2::scoped_connection failing = project_.storage->objectRemoved.connect(
      [](const std::string&, const std::string& type) {
        if (type == "AttributeValueRegion") throw std::runtime_error("The disk is full.");
      });
  prompts_.answer(QMessageBox::Ok);
  EXPECT_FALSE(type("Tumour", 1, "II"));
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].kind, tavri::test::ScriptedPrompts::Kind::Warning);
  EXPECT_EQ(prompts_.asked()[0].title.toStdString(), "Error");
  EXPECT_EQ(prompts_.asked()[0].text.toStdString(), "The disk is full.");

  // The model is not left busy.
  model_.setRootRegion(project_.reviewed);
  // Only the Reviewed part is looked for, because the state of Grade after the broken-off edit is
  // not part of this test.
  EXPECT_NE(groupTree().find("Reviewed[false[Stroma] true[Tumour[Core]]]"), std::string::npos);
}

}  // namespace
