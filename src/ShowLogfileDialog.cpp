#include "src/ShowLogfileDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"

ShowLogfileDialog::ShowLogfileDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ShowLogfileDialog");
  resize(1000, 668);
  auto* layout = new QVBoxLayout(this);
  logEdit_ = new QPlainTextEdit(this);
  logEdit_->setObjectName("logEdit");
  logEdit_->setReadOnly(true);
  layout->addWidget(logEdit_);
  pushButton_ = new QPushButton(this);
  pushButton_->setObjectName("pushButton");
  layout->addWidget(pushButton_);
  setWindowTitle(QCoreApplication::translate("ShowLogfileDialog", "Log"));
  pushButton_->setText(QCoreApplication::translate("ShowLogfileDialog", "Show Log Files"));
  QMetaObject::connectSlotsByName(this);

  for (const QFileInfo& info : getLogFiles()) {
    QFile file(info.absoluteFilePath());
    QString text;
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
    logEdit_->appendPlainText(text);
    // Appending keeps an undo history the size of the log: drop it.
    logEdit_->document()->setUndoRedoEnabled(false);
    logEdit_->document()->setUndoRedoEnabled(true);
  }
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

ShowLogfileDialog::~ShowLogfileDialog() = default;

QFileInfoList ShowLogfileDialog::getLogFiles() {
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  const QString pattern = "TAVRI_Lab_" + QString::number(QCoreApplication::applicationPid()) + "_*.log";
  return folder.entryInfoList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
}

void ShowLogfileDialog::on_pushButton_clicked() {
  const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).absolutePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void ShowLogfileDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) close();
  // Every other key is taken here: Escape does not close the dialog.
}
