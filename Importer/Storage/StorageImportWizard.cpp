/*
 * Links the two working pages of the wizard: each storage reported by the file page becomes the
 * object page's source, while the open project's storage is passed once as the target.
 */
#include "Importer/Storage/StorageImportWizard.h"


#include <utility>

#include "Common/WindowFlags.h"
#include "Common/WizardDoubleClickGuard.h"
#include "Importer/Storage/OpenFilePage.h"
#include "Importer/Storage/SelectDataPage.h"
#include "ui_StorageImportWizard.h"

StorageImportWizard::StorageImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), ui_(std::make_unique<Ui::StorageImportWizard>()), storage_(std::move(storage)) {
  // setupUi creates the pages, so the connection and the target below have to come after it.
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  new WizardDoubleClickGuard(this);
  connect(ui_->selectFilePage, &OpenFilePage::storageChanged, ui_->selectDataPage, &SelectDataPage::setStorage);
  ui_->selectDataPage->setTargetStorage(storage_);
}

StorageImportWizard::~StorageImportWizard() = default;

OpenFilePage* StorageImportWizard::getOpenFilePage() const { return ui_->selectFilePage; }

SelectDataPage* StorageImportWizard::getSelectDataPage() const { return ui_->selectDataPage; }
