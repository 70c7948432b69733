#include "Importer/Storage/StorageImportWizard.h"

#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWizardPage>

#include <utility>

#include "Common/WindowFlags.h"
#include "Importer/Storage/OpenFilePage.h"
#include "Importer/Storage/SelectDataPage.h"

StorageImportWizard::StorageImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent),
      storage_(std::move(storage)),
      openFilePage_(new OpenFilePage(this)),
      selectDataPage_(new SelectDataPage(this)) {
  setObjectName("StorageImportWizard");
  setWindowTitle(tr("Import Data"));
  resize(800, 600);
  setMinimumSize(640, 480);
  setModal(true);
  setWizardStyle(QWizard::ModernStyle);
  setOptions(QWizard::NoBackButtonOnStartPage | QWizard::DisabledBackButtonOnLastPage);
  setWindowFlags(withoutContextHelpButton(windowFlags()));

  auto* importPage = new QWizardPage(this);
  importPage->setObjectName("importPage");
  importPage->setTitle(tr("Import Finished"));
  importPage->setSubTitle(tr("The data has been successfully imported"));
  auto* layout = new QVBoxLayout(importPage);
  layout->setObjectName("verticalLayout_2");
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  auto* label = new QLabel(tr("Import finished successful"), importPage);
  label->setObjectName("label");
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  addPage(openFilePage_);
  addPage(selectDataPage_);
  addPage(importPage);
  connect(openFilePage_, &OpenFilePage::storageChanged, selectDataPage_, &SelectDataPage::setStorage);
  selectDataPage_->setTargetStorage(storage_);
}

StorageImportWizard::~StorageImportWizard() = default;
