/*
 * Exercises the property dialogs of the importer and the table model that lists a source's
 * attributes. A dialog is built on a region or an in-memory source, its widgets are reached by
 * object name and edited, and a helper then runs it and clicks OK or Cancel. The tests compare the
 * region or source afterwards: OK writes the edited name back, Cancel leaves the old one. Because
 * widgets are looked up by name, renaming one in a dialog makes these tests fail or dereference a
 * null pointer.
 */
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Importer/RegionPropertiesDialog.h"
#include "Importer/SourceAttributeModel.h"
#include "Importer/SourcePreferenceDialog.h"
#include "Importer/SourcePropertiesDialog.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/importer/Attributes.h"
#include "tavri/ms/io/AttributeRegionImport.h"
#include "tests/Importer/ImporterGuiFixture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using namespace tavri::test::importergui;
using tavri::ms::AttributeRegionValueType;
using tavri::ms::io::AttributeRegionImport;

// Supplies three attributes to the attribute list. The type of the third is a cast 9, a value
// without a type text, for which the model test expects an empty string.
class PropertyDialogsTestAttributes : public tavri::ms::importer::Attributes {
public:
  std::vector<std::shared_ptr<AttributeRegionImport>> getAttributes() const override {
    return {std::make_shared<AttributeRegionImport>("Patient", AttributeRegionValueType::STRING),
            std::make_shared<AttributeRegionImport>("Age", AttributeRegionValueType::NUMBER),
            std::make_shared<AttributeRegionImport>("Odd", static_cast<AttributeRegionValueType>(9))};
  }
};

/// Runs the dialog as the program does and presses its OK or Cancel; its result.
int propertyDialogsTestRun(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  tavri::test::ScriptedPrompts scripted;
  // The click has to be scripted before exec(), which returns only when the dialog is done. It
  // goes to the real button, so the dialog's own connections from the button box to its result are
  // tested too.
  scripted.answerDialog([which](QDialog& shown) {
    QTest::mouseClick(shown.findChild<QDialogButtonBox*>("buttonBox")->button(which), Qt::LeftButton);
  });
  return prompts().exec(dialog);
}

TEST(SourcePreferenceDialogTest, OkAtOnceGivesTheFirstOption) {
  SourcePreferenceDialog dialog(nullptr);
  dialog.addOption("Import reduced spectra (.dat), fallback to raw");
  dialog.addOption("Import raw, fallback to reduced spectra (.dat)");
  EXPECT_EQ(dialog.windowTitle(), "Select Preference");
  EXPECT_EQ(propertyDialogsTestRun(dialog, QDialogButtonBox::Ok), QDialog::Accepted);
  // Nothing was chosen, so the option added first is the current one.
  EXPECT_EQ(dialog.currentOption(), "Import reduced spectra (.dat), fallback to raw");

  dialog.findChild<QComboBox*>("comboBox")->setCurrentIndex(1);
  // currentOption() follows the combo box directly; the dialog need not be run again for that.
  EXPECT_EQ(dialog.currentOption(), "Import raw, fallback to reduced spectra (.dat)");
  EXPECT_EQ(propertyDialogsTestRun(dialog, QDialogButtonBox::Cancel), QDialog::Rejected);
}

TEST(RegionPropertiesDialogTest, OkRenamesCancelKeeps) {
  const RegionPtr r = region("tumour", {}, {1});
  {
    // This dialog lives in its own scope, so it is gone before the second one is built on the same
    // region.
    RegionPropertiesDialog dialog(r, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Region Properties");
    auto* name = dialog.findChild<QLineEdit*>("nameLineEdit");
    EXPECT_EQ(name->text(), "tumour");
    name->setText("stroma");
    propertyDialogsTestRun(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(r->getName(), "tumour");
  }
  RegionPropertiesDialog dialog(r, nullptr);
  // The two bytes \xc3\xa4 are one letter in UTF-8. Comparing the stored name with the same bytes
  // shows that nothing is lost on the way through the line edit.
  dialog.findChild<QLineEdit*>("nameLineEdit")->setText(QString::fromUtf8("Gewebe \xc3\xa4"));
  EXPECT_EQ(propertyDialogsTestRun(dialog, QDialogButtonBox::Ok), QDialog::Accepted);
  EXPECT_EQ(r->getName(), "Gewebe \xc3\xa4");
}

class SourcePropertiesDialogTest : public testing::Test {
protected:
  // source has its default initialiser below, so it already exists when this body adds the
  // description.
  SourcePropertiesDialogTest() { source->withMetaValue("Source/Description", "Tavri .tvl file"); }

  QListWidget* images(SourcePropertiesDialog& d) const { return d.findChild<QListWidget*>("imageListWidget"); }

  std::unique_ptr<tavri::ms::importer::test::MemorySource> source = memorySource("slide 1", {});
};

TEST_F(SourcePropertiesDialogTest, WithoutImagesTheListIsEmptyAndTheIndexZero) {
  SourcePropertiesDialog dialog(source.get(), nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Data Set Properties");
  EXPECT_EQ(images(dialog)->count(), 0);
  // Index 0 is also the answer for an empty list, so it does not prove that the source has an
  // image.
  EXPECT_EQ(dialog.getSelectedImageIndex(), 0);
  // isHidden() tells an explicitly hidden widget. isVisible() would be false for every child here,
  // since the dialog has not been shown.
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("OxraSourceUsedProcessedPropertyCheckBox")->isHidden());
  EXPECT_EQ(dialog.findChild<QLineEdit*>("nameLineEdit")->text(), "slide 1");
  // The whole name is selected, so typing replaces it.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("nameLineEdit")->selectedText(), "slide 1");
}

TEST_F(SourcePropertiesDialogTest, ListsImagesAndChoosesOne) {
  source->addOpticalImage(pngImage("scan", 300, 150, Qt::red));
  source->addOpticalImage(pngImage("stain", 20, 20, Qt::green));
  SourcePropertiesDialog dialog(source.get(), nullptr);
  ASSERT_EQ(images(dialog)->count(), 2);
  EXPECT_EQ(images(dialog)->item(0)->text(), "scan");
  // The user role holds the position of the image in the source: the second item carries 1.
  EXPECT_EQ(images(dialog)->item(1)->data(Qt::UserRole).toInt(), 1);
  const QPixmap icon = images(dialog)->item(0)->data(Qt::DecorationRole).value<QPixmap>();
  // The thumbnail keeps the proportions: 300 by 150 shrinks by a factor of three to 100 by 50.
  EXPECT_EQ(icon.size(), QSize(100, 50));

  dialog.setSelectedImageIndex(-1);  // the placeholder: no item current
  EXPECT_EQ(images(dialog)->currentItem(), nullptr);
  dialog.setSelectedImageIndex(1);
  EXPECT_EQ(dialog.getSelectedImageIndex(), 1);
  // With two images, 7 is out of range and the earlier choice of 1 stays.
  dialog.setSelectedImageIndex(7);
  EXPECT_EQ(dialog.getSelectedImageIndex(), 1);
}

TEST_F(SourcePropertiesDialogTest, OkRenamesTheDataSetCancelChangesNothing) {
  {
    SourcePropertiesDialog dialog(source.get(), nullptr);
    dialog.findChild<QLineEdit*>("nameLineEdit")->setText("renamed");
    EXPECT_EQ(propertyDialogsTestRun(dialog, QDialogButtonBox::Cancel), QDialog::Rejected);
    EXPECT_EQ(source->getName(), "slide 1");
  }
  SourcePropertiesDialog dialog(source.get(), nullptr);
  dialog.findChild<QLineEdit*>("nameLineEdit")->setText("renamed");
  EXPECT_EQ(propertyDialogsTestRun(dialog, QDialogButtonBox::Ok), QDialog::Accepted);
  EXPECT_EQ(source->getName(), "renamed");
}

TEST_F(SourcePropertiesDialogTest, ShowsMetaInformationAndAttributes) {
  // The attributes are attached before the dialog is built from the source, as in the image test.
  source->withAttributes(std::make_shared<PropertyDialogsTestAttributes>());
  SourcePropertiesDialog dialog(source.get(), nullptr);
  const QAbstractItemModel* meta = dialog.findChild<QTreeView*>("metaInformationTreeView")->model();
  ASSERT_EQ(meta->rowCount(), 1);
  EXPECT_EQ(meta->index(0, 0).data().toString(), "Source");
  // The key "Source/Description" is split at the slash: "Source" becomes the parent row, and the
  // value stands in column 1 of the row below it.
  EXPECT_EQ(meta->index(0, 1, meta->index(0, 0)).data().toString(), "Tavri .tvl file");

  const QAbstractItemModel* attributes = dialog.findChild<QTreeView*>("attributes")->model();
  // A view without a model returns null here, and the next line would dereference it.
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->rowCount(), 3);
}

TEST(SourceAttributeModelTest, ListsNamesAndTypeTexts) {
  auto source = memorySource("s", {});
  source->withAttributes(std::make_shared<PropertyDialogsTestAttributes>());
  SourceAttributeModel model(source.get(), nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.index(0, 0).data().toString(), "Patient");
  EXPECT_EQ(model.index(0, 1).data().toString(), "Text");
  EXPECT_EQ(model.index(1, 1).data().toString(), "Number");
  EXPECT_EQ(model.index(2, 1).data().toString(), "");
  // The display role has text, but the edit role gives nothing.
  EXPECT_FALSE(model.index(0, 0).data(Qt::EditRole).isValid());
  EXPECT_FALSE(model.index(3, 0).isValid());
  EXPECT_FALSE(model.index(0, 2).isValid());
  // The list is flat: an attribute row has no rows below it.
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Attribute Name");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Type");
  EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
  EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());

  SourceAttributeModel empty(memorySource("none", {}).get(), nullptr);
  EXPECT_EQ(empty.rowCount(), 0);
}

}  // namespace
