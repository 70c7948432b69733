#include "Common/showErrorBox.h"

#include <QAbstractButton>
#include <QPushButton>

#include "Common/ErrorText.h"

QMessageBox::StandardButton showErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const ErrorText& error, QMessageBox::StandardButtons buttons,
                                         Qt::TextFormat format) {
  QMessageBox box(icon, title, error.getMessage(), buttons, parent);
  box.setTextFormat(format);
  // Collapsed until asked for: the box keeps the size of its message.
  if (!error.getDetails().isEmpty()) box.setDetailedText(error.getDetails());
  // As the static boxes do: Return presses the accepting button, never the details one.
  for (QAbstractButton* button : box.buttons()) {
    const auto role = box.buttonRole(button);
    if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) {
      box.setDefaultButton(qobject_cast<QPushButton*>(button));
      break;
    }
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton showErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         Qt::TextFormat format) {
  return showErrorBox(parent, icon, title, ErrorText(text), buttons, format);
}
