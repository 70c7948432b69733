#include "Importer/RegionImport/RegionImportSummaryPage.h"

#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWizard>

#include <utility>

#include "Importer/RegionImport/RegionImportModel.h"

RegionImportSummaryPage::RegionImportSummaryPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), model_(std::move(model)) {
  setObjectName("RegionImportSummaryPage");
  resize(441, 392);
  setWindowTitle("WizardPage");
  setTitle(tr("Finished"));
  setSubTitle(tr("The import has been finished"));
  auto* column = new QVBoxLayout(this);
  column->setObjectName("verticalLayout");
  webView_ = new QTextBrowser(this);
  webView_->setObjectName("webView");
  webView_->setEnabled(true);
  // A summary, not a browser: nothing in it is followed.
  webView_->setOpenLinks(false);
  column->addWidget(webView_);
}

RegionImportSummaryPage::~RegionImportSummaryPage() = default;

void RegionImportSummaryPage::setSummaryText(QString text) {
  webView_->setHtml(text);
}

void RegionImportSummaryPage::initializePage() {
  setSummaryText(model_->getSummaryHtml());
  setButtonText(QWizard::FinishButton, tr("Finish"));
  if (QWizard* wizard = this->wizard()) {
    wizard->setOption(QWizard::NoCancelButton, true);
    wizard->setOption(QWizard::NoBackButtonOnLastPage, true);
  }
}
