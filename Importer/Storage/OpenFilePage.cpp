/*
 * Lets the user pick a project file and opens it when the wizard validates the page. The line edit
 * holds the chosen path, validatePage turns it into a storage, and storageChanged passes that
 * storage to the listeners.
 */
#include "Importer/Storage/OpenFilePage.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "Common/prompts/Prompts.h"
#include "Storage/StorageOpenAndMigrationAssistant.h"
#include "tavri/ms/IStorage.h"
#include "ui_OpenFilePage.h"

OpenFilePage::OpenFilePage(QWidget* parent) : QWizardPage(parent), ui_(std::make_unique<Ui::OpenFilePage>()) {
  ui_->setupUi(this);

}

OpenFilePage::~OpenFilePage() = default;

bool OpenFilePage::isComplete() const { return !ui_->filePathLineEdit->text().isEmpty(); }

void OpenFilePage::on_openButton_clicked() {
  // The main window's open action keeps this folder; the page only reads it.
  const QString start = QSettings().value("LastLoadDir", QString()).toString();
  const QString path =
      prompts().getOpenFileName(this, tr("Open File"), start, tr("Tavri Lab File(*.tvl);;Any File(*.*)"));
  if (path.isEmpty()) return;
  ui_->filePathLineEdit->setText(path);
  // Makes the wizard ask isComplete again; otherwise Next would keep its old state.
  Q_EMIT completeChanged();
}

bool OpenFilePage::validatePage() {
  const QString path = ui_->filePathLineEdit->text();
  if (!openedPath_.isEmpty() && path == openedPath_) return true;
  storage_ = StorageOpenAndMigrationAssistant::open(path, false, false);
  if (!storage_) return false;
  // Set only after a successful open, so a path that failed is tried again on the next press.
  openedPath_ = path;
  Q_EMIT storageChanged(storage_);
  return true;
}
