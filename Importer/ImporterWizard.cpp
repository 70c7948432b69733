/*
 * Assembles five pages around one ImporterModel and handles what concerns the window as a whole:
 * button texts, closing, and the return to the sources page. Page changes arrive through
 * currentIdChanged, and the id of the page just left is kept to recognise a step back. The
 * progress page reveals the custom button after a successful run; a click on it emits the
 * project's file name and closes the wizard.
 */
#include "Importer/ImporterWizard.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <utility>

#include "Common/NumberFieldGuard.h"
#include "Common/Stylesheet.h"
#include "Common/WindowFlags.h"
#include "Common/WizardDoubleClickGuard.h"
#include "Common/prompts/Prompts.h"
#include "Importer/BaselineRemovalPage.h"
#include "Importer/BinningPage.h"
#include "Importer/ImporterModel.h"
#include "Importer/ProgressPage.h"
#include "Importer/ProjectTypeWizardPage.h"
#include "Importer/SourcesPage.h"

namespace {

// QWizard goes to the next higher id unless nextId() is overridden, so these values also set the
// page order. previousPageId_ starts at 0, the id of the first page.
enum ImporterWizardPageId { ProjectTypeId = 0, SourcesId = 1, BinningId = 2, BaselineId = 3, ProgressId = 4 };

}  // namespace

ImporterWizard::ImporterWizard(const QStringList& files, QWidget* parent)
    : QWizard(parent, Qt::WindowFlags()), model_(std::make_shared<ImporterModel>()) {
  resize(1000, 700);
  setWizardStyle(QWizard::ModernStyle);
  setStyleSheet(tavrilab::Stylesheet().getStylesheet());
  installEventFilter(this);

  projectTypePage_ = new ProjectTypeWizardPage(model_, this);
  sourcesPage_ = new SourcesPage(model_, this);
  binningPage_ = new BinningPage(model_, this);
  baselineRemovalPage_ = new BaselineRemovalPage(model_, this);
  progressPage_ = new ProgressPage(model_, this);
  const std::pair<int, QWizardPage*> pages[] = {{ProjectTypeId, projectTypePage_},
                                                {SourcesId, sourcesPage_},
                                                {BinningId, binningPage_},
                                                {BaselineId, baselineRemovalPage_},
                                                {ProgressId, progressPage_}};
  for (const auto& page : pages) {
    page.second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setPage(page.first, page.second);
  }
  NumberFieldGuard::guardAll(this, {button(QWizard::NextButton), button(QWizard::FinishButton)});

  setButtonText(QWizard::CustomButton1, tr("Open Imported &Dataset"));
  setOption(QWizard::HaveCustomButton1, true);
  // Stays hidden until an import succeeds; ProgressPage::validatePage shows it then.
  button(QWizard::CustomButton1)->hide();
  connect(this, &QWizard::customButtonClicked, this, &ImporterWizard::onOpenImportedDatasetButtonClicked);

  setWindowFlags(withoutContextHelpButton(windowFlags()));
  new WizardDoubleClickGuard(this);
  setWindowTitle(tr("Import Wizard"));
  connect(this, &QWizard::currentIdChanged, this, &ImporterWizard::onPageIdChanged);
  if (!files.isEmpty()) sourcesPage_->setInitialFiles(files);
  connect(projectTypePage_, &ProjectTypeWizardPage::resetToDefaults, sourcesPage_, &SourcesPage::clearSources);
}

ImporterWizard::~ImporterWizard() = default;

bool ImporterWizard::eventFilter(QObject* watched, QEvent* event) {
  // Escape would reject the dialog and lose every setting made so far.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
  }
  return QWizard::eventFilter(watched, event);
}

void ImporterWizard::closeEvent(QCloseEvent* event) {
  // isRunning() is also true while the save dialog and the message boxes of startImport are open,
  // so closing is refused then too.
  if (currentId() == ProgressId && progressPage_->isRunning()) {
    prompts().information(this, tr("Cannot close"), tr("The window can not be closed during import"),
                             QMessageBox::Ok);
    event->ignore();
    return;
  }
  QWizard::closeEvent(event);
}

void ImporterWizard::onPageIdChanged(int id) {
  setButtonText(QWizard::FinishButton, id == ProgressId ? "Import" : "Finish");
  // QWizard calls initializePage() on a step forward but not on Back, so the return from binning
  // has to call it here. Going from page 1 to 2 and back gives id 1 with previousPageId_ 2;
  // arriving from page 0 does not match, as QWizard has initialized the page itself.
  if (id == SourcesId && previousPageId_ == BinningId) sourcesPage_->initializePage();
  previousPageId_ = id;
}

void ImporterWizard::onOpenImportedDatasetButtonClicked() {
  Q_EMIT openImportedDatasetButtonClicked(progressPage_->getTargetFileName());
  close();
}
