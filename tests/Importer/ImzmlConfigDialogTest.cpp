/*
 * Drives ImzmlConfigDialog the way a user would and checks which inputs it opens, how it marks
 * them and what getConfig() returns. Every test builds an ImzmlConfig of values paired with a
 * status, hands it to a dialog and reaches the child widgets by object name through the fixture's
 * helpers. In these cases a value with status OK is shown but cannot be edited, while Error and
 * Warning leave something to settle before the OK button or getConfig() gives a result. The
 * dialogs are never run with exec(), so the tests act on the widgets directly.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "Importer/ImzmlConfigDialog.h"

namespace {

using tavri::ms::importer::imzml::ImzmlConfig;
using tavri::ms::importer::imzml::ImzmlConfigStatus;
using tavri::ms::importer::imzml::RepresentationType;

ImzmlConfig imzmlConfigDialogTestConfig(double x, ImzmlConfigStatus xStatus, double y, ImzmlConfigStatus yStatus,
                                        RepresentationType type, ImzmlConfigStatus typeStatus) {
  ImzmlConfig config;
  config.pixelSizeX.value = x;
  config.pixelSizeX.status = xStatus;
  config.pixelSizeY.value = y;
  config.pixelSizeY.status = yStatus;
  config.representationType.value = type;
  config.representationType.status = typeStatus;
  return config;
}

class ImzmlConfigDialogTest : public testing::Test {
protected:
  // The lookups depend on the object names set in the dialog. findChild returns null for a name
  // that does not exist, so a widget renamed there must be renamed here too.
  QDoubleSpinBox* width(ImzmlConfigDialog& d) const { return d.findChild<QDoubleSpinBox*>("pixelWidthSpinBox"); }
  QDoubleSpinBox* height(ImzmlConfigDialog& d) const { return d.findChild<QDoubleSpinBox*>("pixelHeightSpinBox"); }
  QComboBox* combo(ImzmlConfigDialog& d) const { return d.findChild<QComboBox*>("representationTypeComboBox"); }
  QToolButton* lock(ImzmlConfigDialog& d) const { return d.findChild<QToolButton*>("lockPixelSize"); }
  // Asks the button box for its standard Ok button, so the label's wording does not matter.
  QPushButton* ok(ImzmlConfigDialog& d) const {
    return d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
  }
  static void typeInto(QDoubleSpinBox* box, const QString& text) {
    // Selecting first makes the typed text replace the old number; otherwise the digits would be
    // inserted into it.
    box->findChild<QLineEdit*>()->selectAll();
    // The keys arrive one at a time, so the box passes through partial texts such as "12." on the
    // way to "12.35".
    QTest::keyClicks(box, text);
  }
};

TEST_F(ImzmlConfigDialogTest, MissingRepresentationKeepsTheFilesPixelSize) {
  const ImzmlConfig given = imzmlConfigDialogTestConfig(12.7, ImzmlConfigStatus::OK, 12.7, ImzmlConfigStatus::OK,
                                                        RepresentationType::notSpecified, ImzmlConfigStatus::Error);
  ImzmlConfigDialog dialog(given, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Provide missing information");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_FALSE(width(dialog)->isEnabled());
  EXPECT_FALSE(height(dialog)->isEnabled());
  EXPECT_FALSE(lock(dialog)->isEnabled());
  EXPECT_TRUE(combo(dialog)->isEnabled());
  EXPECT_EQ(combo(dialog)->currentText(), "Please select spectrum representation");
  EXPECT_EQ(width(dialog)->text(), "12.70");
  // Both sizes are fine here, so it is the unchosen representation alone that holds OK back.
  EXPECT_FALSE(ok(dialog)->isEnabled());
  EXPECT_TRUE(combo(dialog)->styleSheet().contains("border-color: red"));
  // A settled field gets no coloured border.
  EXPECT_TRUE(width(dialog)->styleSheet().isEmpty());

  // findText returns -1 for an unknown text, which would clear the selection, so the wording must
  // match the combo's entry.
  combo(dialog)->setCurrentIndex(combo(dialog)->findText("profile spectrum"));
  EXPECT_TRUE(ok(dialog)->isEnabled());
  const ImzmlConfig result = dialog.getConfig();
  EXPECT_EQ(result.pixelSizeX.value, 12.7);
  EXPECT_EQ(result.pixelSizeY.value, 12.7);
  EXPECT_EQ(result.representationType.value, RepresentationType::profile);
  // Choosing a representation turns its Error into OK in the returned config, and the sizes were
  // OK from the start.
  EXPECT_EQ(result.worstStatus(), ImzmlConfigStatus::OK);
  EXPECT_EQ(given.representationType.status, ImzmlConfigStatus::Error);  // the input stays as it was

  combo(dialog)->setCurrentIndex(combo(dialog)->findText("centroid spectrum"));
  EXPECT_EQ(dialog.getConfig().representationType.value, RepresentationType::centroid);
}

TEST_F(ImzmlConfigDialogTest, ComboOffersTheRepresentationsInOrder) {
  ImzmlConfigDialog dialog(imzmlConfigDialogTestConfig(10, ImzmlConfigStatus::OK, 10, ImzmlConfigStatus::OK,
                                                       RepresentationType::centroid, ImzmlConfigStatus::Warning),
                           nullptr);
  ASSERT_EQ(combo(dialog)->count(), 3);
  // The item data identifies the representation, not the row: the prompt carries -1, row 1 carries
  // 1 and row 2 carries 0.
  EXPECT_EQ(combo(dialog)->itemData(0).toInt(), -1);
  EXPECT_EQ(combo(dialog)->itemText(1), "centroid spectrum");
  EXPECT_EQ(combo(dialog)->itemData(1).toInt(), 1);
  EXPECT_EQ(combo(dialog)->itemText(2), "profile spectrum");
  EXPECT_EQ(combo(dialog)->itemData(2).toInt(), 0);
  EXPECT_EQ(combo(dialog)->currentIndex(), 0);  // a Warning must be confirmed too
  EXPECT_TRUE(combo(dialog)->styleSheet().contains("border-color: yellow"));
}

TEST_F(ImzmlConfigDialogTest, MissingPixelSizeIsEnteredLockedOrApart) {
  // Width and height get different statuses so that the red border of Error and the yellow one of
  // Warning can be told apart.
  ImzmlConfigDialog dialog(imzmlConfigDialogTestConfig(0, ImzmlConfigStatus::Error, 0, ImzmlConfigStatus::Warning,
                                                       RepresentationType::profile, ImzmlConfigStatus::OK),
                           nullptr);
  EXPECT_TRUE(width(dialog)->isEnabled());
  EXPECT_FALSE(height(dialog)->isEnabled());  // locked to the width
  EXPECT_TRUE(lock(dialog)->isEnabled());
  EXPECT_TRUE(lock(dialog)->isChecked());
  EXPECT_FALSE(combo(dialog)->isEnabled());
  EXPECT_EQ(combo(dialog)->currentText(), "profile spectrum");
  EXPECT_EQ(width(dialog)->styleSheet(), "#pixelWidthSpinBox {border-style: solid; border-width: 1px; border-color: "
                                         "red;}#pixelWidthSpinBox *{margin: 3px;}");
  EXPECT_TRUE(height(dialog)->styleSheet().contains("border-color: yellow"));
  EXPECT_EQ(width(dialog)->value(), 0.0);
  // A size of 0 counts as not entered, so OK stays off.
  EXPECT_FALSE(ok(dialog)->isEnabled());

  // With the lock on, one entry settles both sizes: the height follows to 10 and OK becomes
  // available.
  typeInto(width(dialog), "10");
  EXPECT_EQ(height(dialog)->value(), 10.0);
  EXPECT_TRUE(ok(dialog)->isEnabled());

  lock(dialog)->click();
  EXPECT_FALSE(lock(dialog)->isChecked());
  EXPECT_TRUE(height(dialog)->isEnabled());
  EXPECT_EQ(height(dialog)->value(), 10.0);
  // The width is still 10, so a zero in either box is enough to block OK.
  typeInto(height(dialog), "0");
  EXPECT_FALSE(ok(dialog)->isEnabled());
  // The height is typed before the width on purpose: a lock still at work would overwrite 12.35
  // with 7.5.
  typeInto(height(dialog), "12.35");
  typeInto(width(dialog), "7.5");
  EXPECT_EQ(height(dialog)->value(), 12.35);  // unlocked: the width no longer drives it
  EXPECT_TRUE(ok(dialog)->isEnabled());
  const ImzmlConfig result = dialog.getConfig();
  EXPECT_EQ(result.pixelSizeX.value, 7.5);
  EXPECT_EQ(result.pixelSizeY.value, 12.35);
  EXPECT_EQ(result.representationType.value, RepresentationType::profile);
  EXPECT_EQ(result.worstStatus(), ImzmlConfigStatus::OK);

  // Locking again copies the width to the height, so 12.35 is replaced by 7.5 and not the other
  // way round.
  lock(dialog)->click();
  EXPECT_EQ(height(dialog)->value(), 7.5);
}

TEST_F(ImzmlConfigDialogTest, ConfirmedDerivedSizeKeepsItsValue) {
  // 12.704 has more digits than the box shows. Reading it back from the box would give 12.70, so
  // getConfig() has to return the given value as long as nobody edits it. Positive sizes with a
  // Warning can be accepted without typing.
  ImzmlConfigDialog dialog(imzmlConfigDialogTestConfig(12.704, ImzmlConfigStatus::Warning, 12.704,
                                                       ImzmlConfigStatus::Warning, RepresentationType::profile,
                                                       ImzmlConfigStatus::OK),
                           nullptr);
  EXPECT_EQ(width(dialog)->text(), "12.70");
  EXPECT_TRUE(ok(dialog)->isEnabled());
  EXPECT_EQ(dialog.getConfig().pixelSizeX.value, 12.704);
  EXPECT_EQ(dialog.getConfig().pixelSizeY.value, 12.704);
}

TEST_F(ImzmlConfigDialogTest, FocusSelectsTheWholeSize) {
  ImzmlConfigDialog dialog(imzmlConfigDialogTestConfig(0, ImzmlConfigStatus::Error, 0, ImzmlConfigStatus::Error,
                                                       RepresentationType::profile, ImzmlConfigStatus::OK),
                           nullptr);
  // Keyboard focus needs a window that is really on screen, hence the wait before the focus is
  // moved.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  width(dialog)->setValue(25);
  QLineEdit* text = width(dialog)->findChild<QLineEdit*>();
  // Clears any selection left from showing the dialog, so that it cannot satisfy the final check.
  text->deselect();
  width(dialog)->setFocus();
  // Lets events posted by the focus change run before the selection is read.
  QApplication::processEvents();
  EXPECT_EQ(text->selectedText(), "25.00");
}

}  // namespace
