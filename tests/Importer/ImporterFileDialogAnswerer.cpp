/*
 * Closes modal file dialogs from a zero-interval timer, so that a test can call code which blocks
 * in a dialog's own event loop. A tick that finds a visible file dialog and an answer left records
 * what the dialog proposed, then accepts or rejects it.
 */
#include "tests/Importer/ImporterFileDialogAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace tavri::test {

ImporterFileDialogAnswerer::ImporterFileDialogAnswerer(QStringList answers) : answers_(std::move(answers)) {
  // Looks whenever the event loop is idle, inside the dialog's own loop too.
  connect(&timer_, &QTimer::timeout, this, &ImporterFileDialogAnswerer::answer);
  timer_.start(0);
}

void ImporterFileDialogAnswerer::answer() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible() || answers_.isEmpty()) return;
  captions_ << dialog->windowTitle();
  const QStringList proposed = dialog->selectedFiles();
  proposedNames_ << (proposed.isEmpty() ? QString() : QFileInfo(proposed.first()).fileName());
  folders_ << dialog->directory().absolutePath();
  const QString path = answers_.takeFirst();
  if (path.isEmpty()) {
    dialog->reject();
    return;
  }
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->selectFile(path);
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(path);
  // QFileDialog declares accept() protected; through the public QDialog::accept() the virtual call
  // still reaches its override.
  static_cast<QDialog*>(dialog)->accept();
}

}  // namespace tavri::test
