/*
 * Runs the region import from a delayed start, turns the collected messages into an HTML summary
 * and advances the wizard. initializePage only schedules startImport, which hands the work to the
 * progress widget, stores the summary in the shared model and then calls next. The page counts as
 * complete once the progress widget reports that it is finished.
 */
#include "Importer/RegionImport/RegionImportPage.h"

#include <QAbstractButton>
#include <QTimer>
#include <QWizard>

#include <utility>

#include "Importer/RegionImport/RegionImportModel.h"
#include "Importer/RegionImport/RegionImporter.h"
#include "ProgressReporting/ProgressReportWidget.h"
#include "ui_RegionImportPage.h"

namespace {

// Leaves the span, paragraph, body and html elements open; both branches of summaryHtml have to
// close them.
const char regionImportPageHead[] =
    "<html><head></head><body style=\" font-family:'MS Shell Dlg 2'; font-weight:400; font-style:normal;\">"
    "<p align=\"center\"><span style=\" font-size:14pt; font-weight:600;\">";
// The import may start this long after the page shows, so that the page is painted first.
constexpr int regionImportPageStartDelayMs = 100;

}  // namespace

RegionImportPage::RegionImportPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::RegionImportPage>()), model_(std::move(model)) {
  ui_->setupUi(this);
  // Makes the wizard ask isComplete again when the work ends.
  connect(&ui_->progressWidget->getCallback(), &QtCallback::finishedWork, this, &RegionImportPage::completeChanged);
}

RegionImportPage::~RegionImportPage() = default;

void RegionImportPage::initializePage() {
  // Passing this as the context drops the pending call if the page is destroyed first.
  QTimer::singleShot(regionImportPageStartDelayMs, this, &RegionImportPage::startImport);
}

bool RegionImportPage::isComplete() const {
  return ui_->progressWidget->isFinished();
}

QString RegionImportPage::summaryHtml(const QStringList& messages) {
  if (messages.isEmpty()) {
    return QString(regionImportPageHead) +
           tr("Successfully finished the import without any errors or warnings") + "</span></p></body></html>";
  }
  QStringList escaped;
  // Escaped one by one before joining, so that the line breaks added between messages remain
  // markup.
  for (const QString& message : messages) escaped << message.toHtmlEscaped();
  return QString(regionImportPageHead) + tr("The following warnings or errors occured") +
         "</span></p><p style=\"font-size:10pt; color:#000000; padding-left:3em;\">" + escaped.join("<br>") +
         "</p></body></html>";
}

void RegionImportPage::startImport() {
  QWizard* wizard = this->wizard();
  // Left with Back before the start: nothing to import.
  if (wizard != nullptr && wizard->currentPage() != this) return;
  if (wizard != nullptr) {
    // Keeps the user from leaving or closing through these buttons while the import runs.
    for (const auto which : {QWizard::CancelButton, QWizard::BackButton, QWizard::FinishButton}) {
      wizard->button(which)->setEnabled(false);
    }
  }
  ui_->progressWidget->setTaskbarWindow(this);
  ui_->progressWidget->reset();
  const std::shared_ptr<RegionImportModel> model = model_;
  QtCallback& callback = ui_->progressWidget->getCallback();
  // The job holds its own shared pointer to the model, but refers to the callback, which belongs
  // to the progress widget; that widget must outlive the job.
  ui_->progressWidget->run([model, &callback] { importRegions(*model, callback); });
  // Messages are read after run returns, and the summary is stored before next so that the
  // following page can find it.
  model_->setSummaryHtml(summaryHtml(ui_->progressWidget->getMessages()));
  // Checked again, as the current page may have changed during the import.
  if (wizard != nullptr && wizard->currentPage() == this) wizard->next();
}
