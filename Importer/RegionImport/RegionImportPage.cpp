#include "Importer/RegionImport/RegionImportPage.h"

#include <QAbstractButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizard>

#include <utility>

#include "Importer/RegionImport/RegionImportModel.h"
#include "Importer/RegionImport/RegionImporter.h"
#include "ProgressReporting/ProgressReportWidget.h"

namespace {

const char regionImportPageHead[] =
    "<html><head></head><body style=\" font-family:'MS Shell Dlg 2'; font-weight:400; font-style:normal;\">"
    "<p align=\"center\"><span style=\" font-size:14pt; font-weight:600;\">";
// The import may start this long after the page shows, so that the page is painted first.
constexpr int regionImportPageStartDelayMs = 100;

}  // namespace

RegionImportPage::RegionImportPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), model_(std::move(model)) {
  setObjectName("RegionImportPage");
  resize(744, 520);
  setWindowTitle("WizardPage");
  setTitle(tr("Select Regions"));
  setSubTitle(tr("Check the regions you want to import"));
  auto* column = new QVBoxLayout(this);
  column->setObjectName("verticalLayout");
  column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  progressWidget_ = new ProgressReportWidget(this);
  progressWidget_->setObjectName("progressWidget");
  column->addWidget(progressWidget_);
  column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  connect(&progressWidget_->getCallback(), &QtCallback::finishedWork, this, &RegionImportPage::completeChanged);
}

RegionImportPage::~RegionImportPage() = default;

void RegionImportPage::initializePage() {
  QTimer::singleShot(regionImportPageStartDelayMs, this, &RegionImportPage::startImport);
}

bool RegionImportPage::isComplete() const {
  return progressWidget_->isFinished();
}

QString RegionImportPage::summaryHtml(const QStringList& messages) {
  if (messages.isEmpty()) {
    return QString(regionImportPageHead) +
           tr("Successfully finished the import without any errors or warnings") + "</span></p></body></html>";
  }
  QStringList escaped;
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
    for (const auto which : {QWizard::CancelButton, QWizard::BackButton, QWizard::FinishButton}) {
      wizard->button(which)->setEnabled(false);
    }
  }
  progressWidget_->setTaskbarWindow(this);
  progressWidget_->reset();
  const std::shared_ptr<RegionImportModel> model = model_;
  QtCallback& callback = progressWidget_->getCallback();
  progressWidget_->run([model, &callback] { importRegions(*model, callback); });
  model_->setSummaryHtml(summaryHtml(progressWidget_->getMessages()));
  if (wizard != nullptr && wizard->currentPage() == this) wizard->next();
}
