#include "tests/support/gui/ModalBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

namespace tavri::test {

ModalBoxAnswerer::ModalBoxAnswerer() {
  // Looks whenever the event loop is idle: the box is answered however long it took to appear.
  connect(&timer_, &QTimer::timeout, this, &ModalBoxAnswerer::answer);
  timer_.start(0);
}

void ModalBoxAnswerer::answerWith(const QString& title, QMessageBox::StandardButton button) {
  choices_[title] = button;
}

void ModalBoxAnswerer::answerWith(const QString& title, const QString& buttonText) {
  textChoices_[title] = buttonText;
}

void ModalBoxAnswerer::whileOpen(std::function<void(const Box&)> action) {
  whileOpen_ = std::move(action);
}

void ModalBoxAnswerer::answerColorDialogWith(const QColor& color) {
  colorChosen_ = true;
  colorChoice_ = color;
}

void ModalBoxAnswerer::answer() {
  if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
    if (!dialog->isVisible()) return;
    boxes_.push_back({dialog->windowTitle(), QString()});
    if (whileOpen_) whileOpen_(boxes_.back());
    if (colorChosen_ && !colorChoice_.isValid()) {
      dialog->reject();
      return;
    }
    if (colorChosen_) dialog->setCurrentColor(colorChoice_);
    dialog->accept();
    return;
  }
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // A box without buttons (a "please wait") is not for the user to answer.
  if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
  Box seen{box->windowTitle(), box->text(), box->detailedText(), box->size(), false};
  // The details are a text edit of the box, hidden until its details button is pressed.
  for (auto* details : box->findChildren<QTextEdit*>()) seen.detailsShown = seen.detailsShown || details->isVisible();
  boxes_.push_back(seen);
  if (whileOpen_) whileOpen_(boxes_.back());
  QAbstractButton* button = box->defaultButton();
  const auto choice = choices_.find(box->windowTitle());
  if (choice != choices_.end()) button = box->button(choice->second);
  const auto textChoice = textChoices_.find(box->windowTitle());
  if (textChoice != textChoices_.end()) {
    for (QAbstractButton* candidate : box->buttons()) {
      if (candidate->text() == textChoice->second) button = candidate;
    }
  }
  if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
  if (button) button->click();
}

}  // namespace tavri::test
