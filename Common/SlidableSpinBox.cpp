/*
 * Turns the horizontal mouse position into a value and the value back into a bar, both measured on
 * the line edit's rectangle. The line edit is normally disabled, so presses and drags reach the
 * spin box; a double click enables it for typing, and the end of editing disables it again.
 */
#include "Common/SlidableSpinBox.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

SlidableSpinBox::SlidableSpinBox(QWidget* parent) : ScientificDoubleSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setStyleSheet("*{background-color: #FFFFFF; border: 1px solid gray;}");
  // A disabled line edit lets the mouse reach the spin box; the value follows the typed text
  // only when editing finishes.
  lineEdit()->setEnabled(false);
  disconnect(lineEdit(), SIGNAL(textChanged(QString)), this, nullptr);
  disconnect(lineEdit(), SIGNAL(textEdited(QString)), this, nullptr);
  lineEdit()->setCursor(Qt::SplitHCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The box filters its own events, so the wheel is seen before the base class's handler can step
  // the value.
  installEventFilter(this);
  connect(this, &QAbstractSpinBox::editingFinished, this, &SlidableSpinBox::onEditingFinished);
}

bool SlidableSpinBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched == this && !hasFocus()) {
    // An ignored wheel event travels on to the parent, and returning true keeps the box itself
    // from handling it.
    event->ignore();
    return true;
  }
  return ScientificDoubleSpinBox::eventFilter(watched, event);
}

void SlidableSpinBox::setValueAt(int x) {
  const QRect edit = lineEdit()->geometry();
  // A range of zero width has nothing to divide: the value stays at the minimum.
  if (edit.width() <= 0 || maximum() <= minimum()) {
    setValue(minimum());
    return;
  }
  // Linear over the line edit: with its left edge at 1, a width of 100 and a range of 0 to 10, x =
  // 51 gives 5. A drag past either end gives a value outside the range, which setValue clamps.
  setValue(minimum() + double(x - edit.left()) / edit.width() * (maximum() - minimum()));
}

void SlidableSpinBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QRect edit = lineEdit()->geometry();
    if (QRect(0, 0, edit.width(), edit.height()).contains(event->pos())) setValueAt(event->pos().x());
  }
  ScientificDoubleSpinBox::mousePressEvent(event);
  lineEdit()->clearFocus();
}

void SlidableSpinBox::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) setValueAt(event->pos().x());
  ScientificDoubleSpinBox::mouseMoveEvent(event);
}

void SlidableSpinBox::mouseReleaseEvent(QMouseEvent* event) {
  ScientificDoubleSpinBox::mouseReleaseEvent(event);
}

void SlidableSpinBox::mouseDoubleClickEvent(QMouseEvent*) {
  lineEdit()->setEnabled(true);
  lineEdit()->selectAll();
  // With the focus on the box, pressing Return or leaving it emits editingFinished, which locks
  // the line edit again.
  setFocus();
}

void SlidableSpinBox::onEditingFinished() {
  lineEdit()->setEnabled(false);
}

void SlidableSpinBox::paintEvent(QPaintEvent* event) {
  ScientificDoubleSpinBox::paintEvent(event);
  // An empty range would make the fraction below divide by zero.
  if (maximum() <= minimum()) return;
  const QRect edit = lineEdit()->geometry();
  const double fraction = (value() - minimum()) / (maximum() - minimum());
  // The value's share of the range in pixels: 2.5 in 0 to 10 over 200 pixels gives 50. At the
  // minimum it is 0 and no bar is drawn.
  const int width = int(fraction * edit.width());
  if (width <= 0) return;
  QPainter painter(this);
  painter.fillRect(QRect(edit.left(), edit.top(), width, edit.height()), QBrush(QColor(36, 132, 198, 128)));
}
