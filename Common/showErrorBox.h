#pragma once

#include <QMessageBox>
#include <QString>

class ErrorText;
class QWidget;

/// A modal message box over parent that shows an error as its user reads it: the message as
/// the text, everything else behind the box's details button. Returns the button pressed.
QMessageBox::StandardButton showErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const ErrorText& error,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         Qt::TextFormat format = Qt::AutoText);
/// The same for a whole error text, split by ErrorText.
QMessageBox::StandardButton showErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         Qt::TextFormat format = Qt::AutoText);
