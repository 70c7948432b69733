/*
 * Builds the import wizard and wires its pages around one shared model, which carries the storage,
 * the file's data and the user's choices from page to page. The file page passes the image to the
 * co-registration page by signal, and the finished registration goes back into the model as the
 * pixel-to-world transform. Closing is blocked by page: while the import page is current, both
 * ways out are refused.
 */
#include "Importer/RegionImport/RegionImportWizard.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QSizePolicy>
#include <QTransform>

#include <utility>

#include "Common/Stylesheet.h"
#include "Common/WindowFlags.h"
#include "Common/WizardDoubleClickGuard.h"
#include "Common/prompts/Prompts.h"
#include "Importer/RegionImport/RegionImportModel.h"
#include "Importer/RegionImport/RegionImportPage.h"
#include "Importer/RegionImport/RegionImportSelectFilePage.h"
#include "Importer/RegionImport/RegionImportSummaryPage.h"
#include "Importer/RegionImport/SelectRegionPage.h"
#include "Importer/RegionImport/TargetPage.h"
#include "Registration/CoRegistrationPage.h"
#include "tavri/ms/IStorage.h"
#include "ui_RegionImportWizard.h"

RegionImportWizard::RegionImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), ui_(std::make_unique<Ui::RegionImportWizard>()), model_(std::make_shared<RegionImportModel>()) {
  ui_->setupUi(this);
  // Leaving a page with Back cleans it up.
  setOption(QWizard::IndependentPages, false);
  setStyleSheet(tavrilab::Stylesheet().getStylesheet());
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  new WizardDoubleClickGuard(this);
  // The storage must be in the model before the pages are made, as the target page reads the root
  // region from it in its constructor.
  model_->setStorage(storage);

  auto* filePage = new RegionImportSelectFilePage(model_, this);
  auto* coRegistrationPage = new CoRegistrationPage(storage, this);
  // The import adds the file's image to the project itself, together with the spots of the
  // imported regions, so the co-registration page must not store it too.
  coRegistrationPage->setStoreOpticalImage(false);
  const std::pair<int, QWizardPage*> pages[] = {{SelectFile, filePage},
                                                {CoRegistration, coRegistrationPage},
                                                {SelectRegions, new SelectRegionPage(model_, this)},
                                                {Target, new TargetPage(model_, this)},
                                                {Import, new RegionImportPage(model_, this)},
                                                {Summary, new RegionImportSummaryPage(model_, this)}};
  for (const auto& [id, page] : pages) {
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setPage(id, page);
  }
  // The image travels forward to the registration page and the resulting transform travels back to
  // the model; the overload is named because the setter has more than one form.
  connect(filePage, &RegionImportSelectFilePage::importImageChanged, coRegistrationPage, &CoRegistrationPage::setImg);
  connect(coRegistrationPage, &CoRegistrationPage::registrationFinished, model_.get(),
          qOverload<QTransform>(&RegionImportModel::setPixelToWorld));
}

RegionImportWizard::~RegionImportWizard() = default;

bool RegionImportWizard::refuseClosing() {
  if (currentId() != Import) return false;
  prompts().information(this, tr("Cannot close"), tr("The window can not be closed during import"));
  return true;
}

// Cancel and the Escape key arrive here, while the window's close button arrives at closeEvent, so
// both ask refuseClosing.
void RegionImportWizard::reject() {
  if (refuseClosing()) return;
  QWizard::reject();
}

void RegionImportWizard::closeEvent(QCloseEvent* event) {
  if (refuseClosing()) {
    event->ignore();
    return;
  }
  QWizard::closeEvent(event);
}
