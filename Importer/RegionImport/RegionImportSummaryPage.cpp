/*
 * Fills the wizard's last page when it is entered, not when it is built, because the model can
 * only describe the import once it has run.
 */
#include "Importer/RegionImport/RegionImportSummaryPage.h"

#include <QTextBrowser>
#include <QWizard>

#include <utility>

#include "Importer/RegionImport/RegionImportModel.h"
#include "ui_RegionImportSummaryPage.h"

RegionImportSummaryPage::RegionImportSummaryPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::RegionImportSummaryPage>()), model_(std::move(model)) {
  // A summary, not a browser: the form's view follows no links.
  ui_->setupUi(this);
}

RegionImportSummaryPage::~RegionImportSummaryPage() = default;

void RegionImportSummaryPage::setSummaryText(QString text) {
  ui_->webView->setHtml(text);
}

void RegionImportSummaryPage::initializePage() {
  setSummaryText(model_->getSummaryHtml());
  setButtonText(QWizard::FinishButton, tr("Finish"));
  // Both options belong to the whole wizard, not to this page, so they are set only on arrival
  // here; set earlier, they would take Cancel from the pages before.
  if (QWizard* wizard = this->wizard()) {
    wizard->setOption(QWizard::NoCancelButton, true);
    wizard->setOption(QWizard::NoBackButtonOnLastPage, true);
  }
}
