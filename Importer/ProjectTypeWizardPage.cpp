#include "Importer/ProjectTypeWizardPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpacerItem>
#include <QWizard>

#include <exception>

#include "Common/FileDialogs.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger& projectTypePageLog() {
  static const tavri::utils::Logger logger("ProjectTypePage");
  return logger;
}

constexpr int ProjectTypePageTof = static_cast<int>(tavri::ms::importproject::ProjectType::TOF_PROJECT);
constexpr int ProjectTypePageFt = static_cast<int>(tavri::ms::importproject::ProjectType::FT_PROJECT);

}  // namespace

ProjectTypeWizardPage::ProjectTypeWizardPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent), model_(std::move(model)) {
  setObjectName("ProjectTypeWizardPage");
  resize(640, 480);
  setWindowTitle(tr("Mass analyzer"));
  setToolTip(tr("Select the type of project you want to create"));
  setTitle(tr("Instrument type"));
  setSubTitle(tr("Select the type of instrument that was used to acquire the data. Data from different kinds of "
                 "instruments cannot be mixed."));
  auto* grid = new QGridLayout(this);
  grid->setObjectName("gridLayout");
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
  tofRadioButton_ = new QRadioButton(tr("Time-of-flight (TOF) "), this);
  tofRadioButton_->setObjectName("tofRadioButton");
  tofRadioButton_->setChecked(true);
  grid->addWidget(tofRadioButton_, 1, 0);
  ftRadioButton_ = new QRadioButton(tr("Fourier transform ion cyclotron resonance (FT-ICR)"), this);
  ftRadioButton_->setObjectName("ftRadioButton");
  grid->addWidget(ftRadioButton_, 2, 0);
  existingImporProject_ = new QRadioButton(tr("Open existing import project"), this);
  existingImporProject_->setObjectName("existingImporProject");
  grid->addWidget(existingImporProject_, 3, 0);
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
  auto* exclusive = new QButtonGroup(this);
  exclusive->addButton(tofRadioButton_);
  exclusive->addButton(ftRadioButton_);
  exclusive->addButton(existingImporProject_);
  connect(model_.get(), &ImporterModel::projectTypeChanged, this, &ProjectTypeWizardPage::on_projectTypeChange);
}

ProjectTypeWizardPage::~ProjectTypeWizardPage() = default;

void ProjectTypeWizardPage::initializePage() {
  model_->setProjectType(ProjectTypePageTof);
  tofRadioButton_->setChecked(true);
}

void ProjectTypeWizardPage::on_projectTypeChange() {
  if (model_->isTofProject()) {
    tofRadioButton_->setChecked(true);
  } else if (model_->isFtProject()) {
    ftRadioButton_->setChecked(true);
  } else {
    existingImporProject_->setChecked(true);
  }
}

bool ProjectTypeWizardPage::isTypeChanged() const {
  return model_->isTofProject() != tofRadioButton_->isChecked() || model_->isFtProject() != ftRadioButton_->isChecked();
}

bool ProjectTypeWizardPage::confirmClearSources() {
  const QString text = existingImporProject_->isChecked()
                           ? tr("Loading an existing import project type will clear all your data sets.\nContinue?")
                           : tr("Changing the project type will clear all your data sets.\nContinue?");
  return prompts().warning(this, tr("Warning"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool ProjectTypeWizardPage::validatePage() {
  if (!model_->isEmpty() && (isTypeChanged() || existingImporProject_->isChecked())) {
    if (!confirmClearSources()) return false;
    model_->clearSources();
    Q_EMIT resetToDefaults();
  }
  if (existingImporProject_->isChecked()) return loadImportProject();
  if (tofRadioButton_->isChecked()) {
    projectTypePageLog().info() << "Choose TOF Project";
    model_->setProjectType(ProjectTypePageTof);
    if (wizard()) wizard()->setWindowTitle("Import : TOF Project");
  } else if (ftRadioButton_->isChecked()) {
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
  if (fileName.isEmpty()) return false;
  try {
    Q_EMIT resetToDefaults();
    model_->clearSources();
    return model_->loadProject(fileName);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, tr("Warning"),
                 QString("Tavri Lab is not able to load your import project.<br/><br/>%1")
                     .arg(QString::fromStdString(e.what())));
    return false;
  }
}
