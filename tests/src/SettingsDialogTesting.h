#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QObject>
#include <QTest>
#include <QTimer>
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

/// Answers every colour dialog that comes up while it exists: picks the colour and presses OK
/// (or Cancel with an invalid colour), counting the dialogs. Works inside their event loops.
class ColorDialogAnswerer : public QObject {
public:
  explicit ColorDialogAnswerer(const QColor& choice) : choice_(choice) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      ++count_;
      initial_ = dialog->currentColor();
      if (!choice_.isValid()) {
        dialog->reject();
        return;
      }
      dialog->setCurrentColor(choice_);
      dialog->accept();
    });
    timer_.start(0);
  }
  int count() const { return count_; }
  /// The colour the last dialog came up with.
  const QColor& initial() const { return initial_; }

private:
  QColor choice_;
  QColor initial_;
  QTimer timer_;
  int count_ = 0;
};

}  // namespace tavri::test
