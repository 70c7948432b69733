#include "Importer/Storage/OpenFilePage.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/prompts/Prompts.h"
#include "Storage/StorageOpenAndMigrationAssistant.h"
#include "tavri/ms/IStorage.h"

OpenFilePage::OpenFilePage(QWidget* parent) : QWizardPage(parent) {
  setObjectName("selectFilePage");
  setTitle(tr("Open Storage"));
  setSubTitle(tr("Select the Tavri Lab file (*.tvl) to import data from"));
  setWindowTitle(tr("WizardPage"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  auto* row = new QHBoxLayout;
  row->setObjectName("horizontalLayout");
  filePathLineEdit_ = new QLineEdit(this);
  filePathLineEdit_->setObjectName("filePathLineEdit");
  filePathLineEdit_->setReadOnly(true);
  row->addWidget(filePathLineEdit_);
  auto* openButton = new QPushButton(QIcon(":/Menus/Open"), tr("Open"), this);
  openButton->setObjectName("openButton");
  row->addWidget(openButton);
  verticalLayout->addLayout(row);
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  QMetaObject::connectSlotsByName(this);
}

OpenFilePage::~OpenFilePage() = default;

bool OpenFilePage::isComplete() const { return !filePathLineEdit_->text().isEmpty(); }

void OpenFilePage::on_openButton_clicked() {
  // The main window's open action keeps this folder; the page only reads it.
  const QString start = QSettings().value("LastLoadDir", QString()).toString();
  const QString path =
      prompts().getOpenFileName(this, tr("Open File"), start, tr("Tavri Lab File(*.tvl);;Any File(*.*)"));
  if (path.isEmpty()) return;
  filePathLineEdit_->setText(path);
  Q_EMIT completeChanged();
}

bool OpenFilePage::validatePage() {
  const QString path = filePathLineEdit_->text();
  if (!openedPath_.isEmpty() && path == openedPath_) return true;
  storage_ = StorageOpenAndMigrationAssistant::open(path, false, false);
  if (!storage_) return false;
  openedPath_ = path;
  Q_EMIT storageChanged(storage_);
  return true;
}
