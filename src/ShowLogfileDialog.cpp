/*
 * Reads this process's log files into a text view while the dialog is built, so lines logged later
 * do not appear in it. The static getLogFiles() finds the files and needs no dialog.
 */
#include "src/ShowLogfileDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QUrl>

#include "Common/WindowFlags.h"
#include "ui_ShowLogfileDialog.h"

ShowLogfileDialog::ShowLogfileDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ShowLogfileDialog>()) {
  ui_->setupUi(this);

  for (const QFileInfo& info : getLogFiles()) {
    QFile file(info.absoluteFilePath());
    QString text;
    // A file that cannot be opened adds an empty paragraph, and the loop goes on with the next.
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
    ui_->logEdit->appendPlainText(text);
    // Appending keeps an undo history the size of the log: drop it.
    ui_->logEdit->document()->setUndoRedoEnabled(false);
    ui_->logEdit->document()->setUndoRedoEnabled(true);
  }
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

ShowLogfileDialog::~ShowLogfileDialog() = default;

QFileInfoList ShowLogfileDialog::getLogFiles() {
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  const QString pattern = "TAVRI_Lab_" + QString::number(QCoreApplication::applicationPid()) + "_*.log";
  // QDir::Time alone puts the newest first; with Reversed the last entry is the newest.
  return folder.entryInfoList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
}

// setupUi() connects this slot by its name, so the slot and the button must be renamed together.
void ShowLogfileDialog::on_pushButton_clicked() {
  const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).absolutePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void ShowLogfileDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) close();
  // Every other key is taken here: Escape does not close the dialog.
}
