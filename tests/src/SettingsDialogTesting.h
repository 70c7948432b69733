#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace tavri::test {

/// Types a value into a spin box as a user does: select the number and type over it. The box
/// takes each keystroke; Enter would press the dialog's default button.
inline void typeIntoSpinBox(QAbstractSpinBox* box, const QString& text) {
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
}

/// Chooses a combo box item by its text with the keyboard's arrow keys.
inline void chooseInComboBox(QComboBox* box, const QString& text) {
  const int target = box->findText(text);
  while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > target) QTest::keyClick(box, Qt::Key_Up);
}

/// Clicks near the left end: on a check box's indicator, inside any push button.
inline void clickButton(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

}  // namespace tavri::test
