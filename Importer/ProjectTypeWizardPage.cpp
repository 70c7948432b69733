/*
 * Keeps the radio buttons and the importer model's project type in step and decides whether the
 * wizard may go on. The model's projectTypeChanged signal updates the buttons, while the user's
 * choice reaches the model only in validatePage. There, data sets already present are dropped
 * after a confirmation, and then either the type is set or a saved project is loaded. Returning
 * false keeps the wizard on this page.
 */
#include "Importer/ProjectTypeWizardPage.h"

#include <QMessageBox>
#include <QRadioButton>
#include <QWizard>

#include <exception>

#include "Common/FileDialogs.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/utils/Logger.h"
#include "ui_ProjectTypeWizardPage.h"

namespace {

const tavri::utils::Logger& projectTypePageLog() {
  static const tavri::utils::Logger logger("ProjectTypePage");
  return logger;
}

constexpr int ProjectTypePageTof = static_cast<int>(tavri::ms::importproject::ProjectType::TOF_PROJECT);
constexpr int ProjectTypePageFt = static_cast<int>(tavri::ms::importproject::ProjectType::FT_PROJECT);

}  // namespace

ProjectTypeWizardPage::ProjectTypeWizardPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::ProjectTypeWizardPage>()), model_(std::move(model)) {
  ui_->setupUi(this);
  connect(model_.get(), &ImporterModel::projectTypeChanged, this, &ProjectTypeWizardPage::on_projectTypeChange);
}

ProjectTypeWizardPage::~ProjectTypeWizardPage() = default;

void ProjectTypeWizardPage::initializePage() {
  model_->setProjectType(ProjectTypePageTof);
  // Set directly as well, so the button does not depend on the model announcing a change.
  ui_->tofRadioButton->setChecked(true);
}

void ProjectTypeWizardPage::on_projectTypeChange() {
  if (model_->isTofProject()) {
    ui_->tofRadioButton->setChecked(true);
  } else if (model_->isFtProject()) {
    ui_->ftRadioButton->setChecked(true);
  } else {
    // A model that is neither TOF nor FT selects the existing project button.
    ui_->existingImporProject->setChecked(true);
  }
}

// Compares both flags. With a TOF model and the FT button chosen, both differ; with the existing
// project button chosen, the TOF flag alone differs, which also counts as a change.
bool ProjectTypeWizardPage::isTypeChanged() const {
  return model_->isTofProject() != ui_->tofRadioButton->isChecked() ||
         model_->isFtProject() != ui_->ftRadioButton->isChecked();
}

bool ProjectTypeWizardPage::confirmClearSources() {
  const QString text = ui_->existingImporProject->isChecked()
                           ? tr("Loading an existing import project type will clear all your data sets.\nContinue?")
                           : tr("Changing the project type will clear all your data sets.\nContinue?");
  // Any answer other than Yes counts as a refusal.
  return prompts().warning(this, tr("Warning"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool ProjectTypeWizardPage::validatePage() {
  // An empty model has nothing to lose, so no question is asked.
  if (!model_->isEmpty() && (isTypeChanged() || ui_->existingImporProject->isChecked())) {
    if (!confirmClearSources()) return false;
    model_->clearSources();
    Q_EMIT resetToDefaults();
  }
  if (ui_->existingImporProject->isChecked()) return loadImportProject();
  if (ui_->tofRadioButton->isChecked()) {
    projectTypePageLog().info() << "Choose TOF Project";
    model_->setProjectType(ProjectTypePageTof);
    // wizard() is null while the page is not part of a QWizard.
    if (wizard()) wizard()->setWindowTitle("Import : TOF Project");
  } else if (ui_->ftRadioButton->isChecked()) {
    projectTypePageLog().info() << "Choose FT Project";
    model_->setProjectType(ProjectTypePageFt);
    if (wizard()) wizard()->setWindowTitle("Import : FT Project");
  }
  return true;
}

bool ProjectTypeWizardPage::loadImportProject() {
  projectTypePageLog().info() << "Open existing import project";
  const QString fileName = getOpenFileNameWithLastDir(this, tr("Load import project..."), QString(),
                                                      tr("Tavri Import Project File (*.tvp);;All Files (*.*)"));
  // Cancelling the file dialog keeps the user on this page.
  if (fileName.isEmpty()) return false;
  try {
    Q_EMIT resetToDefaults();
    // Emptied before loading, so the project starts from a cleared model.
    model_->clearSources();
    return model_->loadProject(fileName);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, tr("Warning"),
                 QString("Tavri Lab is not able to load your import project.<br/><br/>%1")
                     .arg(QString::fromStdString(e.what())));
    // A failed load is reported and then treated like a refused page, so the exception does not
    // reach Qt's event handling.
    return false;
  }
}
