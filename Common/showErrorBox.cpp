/*
 * Turns an error into a Prompts::Box and lets Prompts::ask show it; the overload for plain text
 * first wraps it in an ErrorText.
 */
#include "Common/showErrorBox.h"

#include "Common/ErrorText.h"
#include "Common/prompts/Prompts.h"

QMessageBox::StandardButton showErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const ErrorText& error, QMessageBox::StandardButtons buttons,
                                         Qt::TextFormat format) {
  // The details stay collapsed until asked for: the box keeps the size of its message.
  return prompts().ask(parent, {icon, title, error.getMessage(), buttons, QMessageBox::NoButton, error.getDetails(),
                                format});
}

QMessageBox::StandardButton showErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         Qt::TextFormat format) {
  // The explicit ErrorText selects the overload above; passing the QString on would call this
  // function again without end.
  return showErrorBox(parent, icon, title, ErrorText(text), buttons, format);
}
