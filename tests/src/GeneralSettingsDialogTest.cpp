/*
 * Operates the general settings dialog as a user would and checks the widgets, the settings store
 * and the rendered pixels. The store is emptied for each test; a test then writes the values it
 * needs and builds the dialog afterwards, so that the dialog loads them. Edits stay in the dialog
 * until Save, except for a confirmed reset, which goes to the store at once. Results are read back
 * through newly created settings objects, so they show what was stored and not what the dialog
 * still holds.
 */
#include "src/GeneralSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Storage/Attributes/GlobalAttribute.h"
#include "Storage/Attributes/GlobalAttributeSettings.h"
#include "src/GeneralSettings.h"
#include "tests/src/FreshSettingsStore.h"
#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::test::clickButton;
using tavri::test::typeIntoSpinBox;

class GeneralSettingsDialogTest : public testing::Test {
protected:
  // Records a missing child by name but still returns the null pointer, so a misspelt name first
  // reports itself and then fails at the caller.
  template <typename T>
  T* child(GeneralSettingsDialog& dialog, const char* name) {
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QAbstractButton* button(GeneralSettingsDialog& dialog, QDialogButtonBox::StandardButton which) {
    return child<QDialogButtonBox>(dialog, "buttonBox")->button(which);
  }
  // The store's value as the settings of the program read it.
  QVariant stored(int key) { return GeneralSettings(nullptr).getValue(key); }
  // Uses a new reader on each call, so the names come from the store and not from the table in an
  // open dialog.
  QStringList storedAttributeNames() {
    QStringList names;
    for (const auto& attribute : GlobalAttributeSettings().read()) names << attribute.name;
    return names;
  }
  // The tests rely on this order and these colours: row 1 is "Tumour" in dark green, and the
  // rendering test expects blue, green and magenta from top to bottom.
  void storeAttributes() {
    GlobalAttributeSettings().write({GlobalAttribute("Grade", QColor(0, 0, 255), 1),
                                     GlobalAttribute("Tumour", QColor(0, 128, 0), 2),
                                     GlobalAttribute("Stage", QColor(255, 0, 255), 0)});
  }
  // A point inside the colour swatch of the row's name cell, in viewport coordinates.
  QPoint swatchPoint(QTableView* view, int row) {
    // The swatch is 12 × 12 pixels and starts 3 to the right of and 9 below the cell's corner;
    // adding 6 each way hits its middle. For a cell at (0, 0) that is (9, 15).
    return view->visualRect(view->model()->index(row, 0)).topLeft() + QPoint(3 + 6, 9 + 6);
  }

  // Has to stay above settings_: members are built in order, so the organisation and application
  // names are set and the store is emptied before the settings object exists.
  tavri::test::FreshSettingsStore store_;
  // Registers the "GlobalAttribute" stream operators before a test writes definitions.
  GeneralSettings settings_{nullptr};
};

// Each box moves the other's limit by a tenth: 50 in the low box raises the top box's minimum to
// 50.1, and 60 in the top box lowers the low box's maximum to 59.9.
TEST_F(GeneralSettingsDialogTest, TheQuantilesStayAtLeastATenthApart) {
  GeneralSettingsDialog dialog;
  dialog.show();
  auto* low = child<QDoubleSpinBox>(dialog, "lowQuantileDoubleSpinBox");
  auto* top = child<QDoubleSpinBox>(dialog, "topQuantileDoubleSpinBox");
  typeIntoSpinBox(low, "50");
  EXPECT_DOUBLE_EQ(low->value(), 50);
  EXPECT_DOUBLE_EQ(top->minimum(), 50.1);
  typeIntoSpinBox(top, "60");
  EXPECT_DOUBLE_EQ(top->value(), 60);
  EXPECT_DOUBLE_EQ(low->maximum(), 59.9);
  // Typed below the low quantile, the top one stops at its minimum.
  typeIntoSpinBox(top, "20");
  EXPECT_GE(top->value(), 50.1);
}

// Values stored before the dialog opens are shown within the limits of their boxes, and Save
// writes what the boxes show. A stored turn rate of 200 therefore becomes 90 in the store although
// nobody touched that box.
TEST_F(GeneralSettingsDialogTest, ShowsTheStoredValuesClampedAndSavesWhatTheUserChose) {
  settings_.setValue(GeneralSettings::TurnRate, 200);  // beyond the box's 90
  settings_.setValue(GeneralSettings::Background, "White");
  settings_.setValue(GeneralSettings::HighlightColor, QColor(255, 0, 0));
  GeneralSettingsDialog dialog;
  dialog.show();
  EXPECT_EQ(child<QSpinBox>(dialog, "turnRateSpinBox")->value(), 90);
  EXPECT_EQ(child<QComboBox>(dialog, "backgroundComboBox")->currentText(), "White");
  // Nothing was stored for this key, so the box shows the default of 99.
  EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "topQuantileDoubleSpinBox")->value(), 99);
  EXPECT_TRUE(child<QCheckBox>(dialog, "bookmarkCheckbox")->isChecked());

  tavri::test::chooseInComboBox(child<QComboBox>(dialog, "backgroundComboBox"), "Black");
  // The clicks flip the defaults, interpolation from off to on and the bookmark from on to off, so
  // both directions of a check box are saved.
  clickButton(child<QCheckBox>(dialog, "svLinearInterpolationCheckBox"));
  clickButton(child<QCheckBox>(dialog, "bookmarkCheckbox"));
  typeIntoSpinBox(child<QDoubleSpinBox>(dialog, "regionLineWidthSpinBox"), "3.5");
  typeIntoSpinBox(child<QSpinBox>(dialog, "plotterLineWidthBox"), "4");
  typeIntoSpinBox(child<QSpinBox>(dialog, "plotterFontSizeBox"), "12");
  {
    tavri::test::ScriptedPrompts prompts;
    // The colour has to be queued before the click, because the button asks for it while the click
    // is still being handled.
    prompts.answerColor(QColor(0, 0, 255));
    clickButton(child<QPushButton>(dialog, "highlightColorButton"));
    EXPECT_EQ(prompts.asked().size(), 1u);
  }
  clickButton(button(dialog, QDialogButtonBox::Save));

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(stored(GeneralSettings::TurnRate).toInt(), 90);
  EXPECT_EQ(stored(GeneralSettings::Background).toString(), "Black");
  EXPECT_TRUE(stored(GeneralSettings::LinearInterpolation).toBool());
  EXPECT_FALSE(stored(GeneralSettings::SaveBookmark).toBool());
  EXPECT_DOUBLE_EQ(stored(GeneralSettings::RegionLineWidth).toDouble(), 3.5);
  EXPECT_EQ(stored(GeneralSettings::PlotterLineWidth).toInt(), 4);
  EXPECT_EQ(stored(GeneralSettings::PlotterFontSize).toInt(), 12);
  EXPECT_EQ(stored(GeneralSettings::HighlightColor).value<QColor>(), QColor(0, 0, 255));
  // Not the dialog's to write.
  EXPECT_FALSE(QSettings().contains("Settings/#RecentFiles"));
}

// The items are matched with their case, so "black" selects none and the current text is empty.
// Save writes that empty text, which getBackgroundColors() treats as the gradient.
TEST_F(GeneralSettingsDialogTest, AnUnknownBackgroundShowsNoItemAndSavesTheEmptyText) {
  settings_.setValue(GeneralSettings::Background, "black");
  GeneralSettingsDialog dialog;
  dialog.show();
  EXPECT_EQ(child<QComboBox>(dialog, "backgroundComboBox")->currentIndex(), -1);
  clickButton(button(dialog, QDialogButtonBox::Save));
  EXPECT_EQ(stored(GeneralSettings::Background).toString(), "");
}

// A confirmed reset writes the defaults and removes the attribute definitions straight away, so
// cancelling the dialog afterwards cannot bring the old values back. Declining the question leaves
// the low quantile of 10 and the three attributes alone.
TEST_F(GeneralSettingsDialogTest, ResetThenCancelKeepsTheDefaultsAndNoAttributes) {
  storeAttributes();
  settings_.setValue(GeneralSettings::LowQuantile, 10.0);
  GeneralSettingsDialog dialog;
  dialog.show();
  // Declined, the reset changes nothing.
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); });
    clickButton(child<QPushButton>(dialog, "resetButton"));
    ASSERT_EQ(prompts.asked().size(), 1u);
  }
  EXPECT_DOUBLE_EQ(stored(GeneralSettings::LowQuantile).toDouble(), 10);
  EXPECT_EQ(storedAttributeNames().size(), 3);

  // Made only after the first prompts object is gone, so the second question gets its own answer
  // and its own list with one entry.
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<QMessageBox>([](QMessageBox& box) {
    // Enter presses "Continue", the default button.
    QTest::keyClick(&box, Qt::Key_Return);
  });
  clickButton(child<QPushButton>(dialog, "resetButton"));
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].title, "Information");
  EXPECT_EQ(prompts.asked()[0].text, "This will set ALL settings to their default state.");
  EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "lowQuantileDoubleSpinBox")->value(), 0);
  EXPECT_EQ(child<QTableView>(dialog, "attributeView")->model()->rowCount(), 0);
  clickButton(button(dialog, QDialogButtonBox::Cancel));

  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  QSettings store;
  store.beginGroup("Settings");
  // The reset writes each key, also those that were never stored before; the exact count shows too
  // that no other key is left directly in this group.
  EXPECT_EQ(store.childKeys().size(), GeneralSettings::KeyCount);
  for (int key = 0; key < GeneralSettings::KeyCount; ++key) {
    EXPECT_EQ(stored(key), GeneralSettings::getDefaultValue(key)) << GeneralSettings::getKeyName(key).toStdString();
  }
  EXPECT_TRUE(storedAttributeNames().isEmpty());
}

TEST_F(GeneralSettingsDialogTest, CancelWritesNothingAndShowsTheStoredValuesAgain) {
  GeneralSettingsDialog dialog;
  dialog.show();
  auto* turnRate = child<QSpinBox>(dialog, "turnRateSpinBox");
  typeIntoSpinBox(turnRate, "30");
  // Escape makes a QDialog reject itself, so this covers leaving without the Cancel button.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Opening the dialog must not store the defaults either, or the store would no longer be empty.
  EXPECT_TRUE(QSettings().allKeys().isEmpty());
  // The dialog object lives on after closing, so its boxes can be checked: the typed 30 has gone
  // back to the default of 15.
  EXPECT_EQ(turnRate->value(), 15);
}

TEST_F(GeneralSettingsDialogTest, TheDeleteButtonRemovesItsRowAndSaveWritesTheRest) {
  storeAttributes();
  GeneralSettingsDialog dialog;
  dialog.show();
  auto* view = child<QTableView>(dialog, "attributeView");
  ASSERT_EQ(view->model()->rowCount(), 3);
  // The delete buttons are widgets placed in column 2; row 1 belongs to "Tumour".
  auto* remove = qobject_cast<QPushButton*>(view->indexWidget(view->model()->index(1, 2)));
  ASSERT_NE(remove, nullptr);
  // The button belongs to the row it deletes, so its pointer is not used after this click.
  clickButton(remove);
  EXPECT_EQ(view->model()->rowCount(), 2);
  EXPECT_TRUE(storedAttributeNames().size() == 3);  // written on Save only
  clickButton(button(dialog, QDialogButtonBox::Save));
  EXPECT_EQ(storedAttributeNames(), QStringList({"Grade", "Stage"}));
}

TEST_F(GeneralSettingsDialogTest, AClickOnTheSwatchChoosesTheAttributesColourAndElsewhereNot) {
  storeAttributes();
  GeneralSettingsDialog dialog;
  dialog.show();
  auto* view = child<QTableView>(dialog, "attributeView");
  tavri::test::ScriptedPrompts prompts;
  QColor opened;
  prompts.answerColor(QColor(255, 255, 0), &opened);
  // 40 pixels right of the swatch's middle is well outside its 12 pixels but still on the same
  // row, so the click must not ask for a colour.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, swatchPoint(view, 1) + QPoint(40, 0));
  EXPECT_TRUE(prompts.asked().empty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, swatchPoint(view, 1));
  EXPECT_EQ(prompts.asked().size(), 1u);
  // The colour dialog has to start from the attribute's present colour, not from a fixed one.
  EXPECT_EQ(opened, QColor(0, 128, 0));
  clickButton(button(dialog, QDialogButtonBox::Save));
  const auto attributes = GlobalAttributeSettings().read();
  ASSERT_EQ(attributes.size(), 3);
  EXPECT_EQ(attributes[1].color, QColor(255, 255, 0));
  EXPECT_EQ(attributes[0].color, QColor(0, 0, 255));
}

// Pixels of the rendered dialog equal to the colour, inside the child's area.
int generalSettingsDialogCount(const QImage& image, const QRect& area, const QColor& color) {
  int count = 0;
  // QRect's bottom() and right() are the last row and column inside the area, hence <= in both
  // loops.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == color ? 1 : 0;
  }
  return count;
}

TEST_F(GeneralSettingsDialogTest, RendersTheHighlightColourAndTheAttributeSwatches) {
  storeAttributes();
  settings_.setValue(GeneralSettings::HighlightColor, QColor(255, 0, 0));
  GeneralSettingsDialog dialog;
  dialog.show();
  const QImage image = dialog.grab().toImage();
  const QString folder = TAVRI_SCREENSHOT_DIR;
  QDir().mkpath(folder);
  EXPECT_TRUE(image.save(folder + "/GeneralSettingsDialog.png"));
  // Equal sizes mean one image pixel per dialog unit. The pixel counts below rely on that, so the
  // test stops here if it does not hold.
  ASSERT_EQ(image.size(), dialog.size());

  auto* highlight = child<QPushButton>(dialog, "highlightColorButton");
  // A one-pixel outline of 15 × 15 leaves 13 × 13 = 169 pixels inside, the least amount of red
  // expected in this area.
  const QRect buttonArea(highlight->mapTo(&dialog, QPoint(0, 0)), highlight->size());
  // The 16 × 16 icon: red inside a dark outline of 15 × 15.
  EXPECT_GE(generalSettingsDialogCount(image, buttonArea, QColor(255, 0, 0)), 13 * 13);
  EXPECT_EQ(generalSettingsDialogCount(image, buttonArea, QColor(0, 0, 255)), 0);

  auto* view = child<QTableView>(dialog, "attributeView");
  const QColor swatches[] = {QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 0, 255)};
  for (int row = 0; row < 3; ++row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    // visualRect() is relative to the viewport, not to the view, so the corner is mapped from
    // there to the dialog.
    const QRect area(view->viewport()->mapTo(&dialog, cell.topLeft()), cell.size());
    // Exactly 144 pixels: a swatch that is cut off, blurred at its edges or drawn in another size
    // fails.
    EXPECT_EQ(generalSettingsDialogCount(image, area, swatches[row]), 12 * 12) << row;
    // The click area of the swatch covers it.
    EXPECT_EQ(image.pixelColor(view->viewport()->mapTo(&dialog, swatchPoint(view, row))), swatches[row]) << row;
    // The delete button shows its icon: not just the cell's background.
    auto* remove = view->indexWidget(view->model()->index(row, 2));
    ASSERT_NE(remove, nullptr);
    const QRect buttonArea(remove->mapTo(&dialog, QPoint(0, 0)), remove->size());
    // Taken one pixel in from the corner as a sample of the plain cell; more than 20 pixels of the
    // area have to differ from it.
    const QColor background = image.pixelColor(buttonArea.topLeft() + QPoint(1, 1));
    EXPECT_LT(generalSettingsDialogCount(image, buttonArea, background), buttonArea.width() * buttonArea.height() - 20)
        << row;
  }
}

// Measures each visible label and button outside the attribute table, so that a longer text or a
// tighter layout that cuts something off is noticed.
TEST_F(GeneralSettingsDialogTest, EveryTextShowsWhole) {
  storeAttributes();
  GeneralSettingsDialog dialog;
  dialog.show();
  // Lets pending layout work finish, since sizes read before that could be out of date.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(QString(TAVRI_SCREENSHOT_DIR) + "/GeneralSettingsDialogTexts.png"));
  auto* attributes = child<QTableView>(dialog, "attributeView");
  int checked = 0;
  for (auto* widget : dialog.findChildren<QWidget*>()) {
    auto* label = qobject_cast<QLabel*>(widget);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // The attribute cells size their editors themselves.
    if ((!label && !button) || !widget->isVisible() || attributes->isAncestorOf(widget)) continue;
    SCOPED_TRACE(widget->objectName().toStdString() + " " + (label ? label->text() : button->text()).toStdString());
    ++checked;
    EXPECT_TRUE(dialog.rect().contains(QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size())));
    // A wrapped label may be narrower than its text but needs the height for its width; the other
    // widgets need at least the width of their size hint.
    if (label && label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    } else {
      EXPECT_GE(widget->width(), widget->sizeHint().width());
    }
  }
  // 17 labels, 2 check boxes, 2 buttons and the button box's 2.
  EXPECT_EQ(checked, 23);
}

}  // namespace
