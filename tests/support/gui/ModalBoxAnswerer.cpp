#include "tests/support/gui/ModalBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tavri::test {

ModalBoxAnswerer::ModalBoxAnswerer() {
  // Looks whenever the event loop is idle: the box is answered however long it took to appear.
  connect(&timer_, &QTimer::timeout, this, &ModalBoxAnswerer::answer);
  timer_.start(0);
}

void ModalBoxAnswerer::answer() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  boxes_.push_back({box->windowTitle(), box->text()});
  QAbstractButton* button = box->defaultButton();
  if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
  if (button) button->click();
}

}  // namespace tavri::test
