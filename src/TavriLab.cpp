/*
 * Joins the model, the views, the project session and the dialogs into the main window. Slots that
 * need a project ask hasProject() first and then run a dialog from the stack through
 * prompts().exec(). A file to open goes through openFile() to the session, whose signals come back
 * to the handlers in connectSession() to set the title, enable the menus and extend the recent
 * files. QSettings keeps layout, recent files and profiles between runs. The constructor loads the
 * profile, then attaches the model's followers, the views and the session in that order; the
 * destructor leaves the project first.
 */
#include "src/TavriLab.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "Importer/ImportVrlFileDialog.h"
#include "Importer/ImporterWizard.h"
#include "Importer/RegionImport/RegionImportWizard.h"
#include "Importer/Spreadsheet/SpreadsheetImporterDialog.h"
#include "Importer/Storage/StorageImportWizard.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Registration/CoRegistrationWizard.h"
#include "ReportTable/ReportTableContext.h"
#include "src/ModelControl/fillReportTableContext.h"
#include "ReportTable/TableDialog.h"
#include "Registration/RegistrationWizard.h"
#include "Tagging/DictionaryEditor.h"
#include "Storage/StorageDictionaryAccess.h"
#include "src/FileSettingsDialog.h"
#include "src/GeneralSettings.h"
#include "src/GeneralSettingsDialog.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/ProjectSession.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelBehavior/AutoTransparencyReset.h"
#include "src/ModelBehavior/BookmarkRestoreProgress.h"
#include "src/ModelBehavior/RegionModelCleanup.h"
#include "src/ModelBehavior/ShiftSync.h"
#include "src/ModelBehavior/SpotColorInitialization.h"
#include "src/ModelControl/ModelControl.h"
#include "src/Modules/ModuleClassificationPipeline.h"
#include "src/Modules/ModuleClassificationTraining.h"
#include "src/Modules/ModuleClassificationValidation.h"
#include "src/Modules/ModuleClassify.h"
#include "src/Modules/ModuleComponentAnalysis.h"
#include "src/Modules/ModuleCorrelation.h"
#include "src/Modules/ModuleFindPeaks.h"
#include "src/Modules/ModuleHypothesisTests.h"
#include "src/Modules/ModuleNormalization.h"
#include "src/Modules/ModulePeakAlignment.h"
#include "src/Modules/ModuleProjection.h"
#include "src/Modules/ModuleROC.h"
#include "src/Modules/ModuleSegmentation.h"
#include "src/Modules/ModuleStructureSelection.h"
#include "src/Modules/ModuleWfbPipeline.h"
#include "src/Plotter/ModelConnectedPlotter.h"
#include "src/SaveProfileDialog.h"
#include "src/ShowLogfileDialog.h"
#include "Common/tasks/TaskProcessor.h"
#include "ui_TavriLab.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/ViewManager/ViewManager.h"
#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "src/AboutDialog.h"
#include "src/DeveloperDialog.h"
#include "Common/platform/ExternalProgram.h"
#include "src/StartDialog.h"
#include "src/UpdateNotice.h"
#include "src/UserGuideDialog.h"
#include "Common/updatechecker/UpdateChecker.h"
#include "Common/platform/UpdateFramework.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/tagging/StorageDictionary.h"

namespace {

const tavri::utils::Logger tavriLabLog("TavriLab");

const QString TavriLabOfferColor = QStringLiteral("#ecf9fc");
constexpr int TavriLabOfferSeconds = 10;

// The update notification: some time after the first show, so that the start is not slowed.
constexpr int TavriLabFirstUpdateCheckMs = 2500;
constexpr int TavriLabDelayedUpdateCheckMs = 250;
constexpr int TavriLabUpdateSeconds = 6;
const QString TavriLabUpdateColor = QStringLiteral("#cefcce");
const QString TavriLabWebsite = QStringLiteral("https://www.tavri.org");
const QString TavriLabResourceCenter = QStringLiteral("https://www.tavri.org/mediacenter/");

// Data files that only the import makes a project of: the question that offers it, or none.
QString tavriLabImportOnlyQuestion(const QString& suffix) {
  // The suffix comes without its dot, and case does not matter: "QSX" matches as well as "qsx".
  if (suffix.compare(QLatin1String("qsx"), Qt::CaseInsensitive) == 0) {
    return TavriLab::tr("Tavri Lab can not open Rastovue Sequences (*.qsx) files directly. The data needs to be "
                        "imported first. Do you want to open the importer?");
  }
  if (suffix.compare(QLatin1String("imzML"), Qt::CaseInsensitive) == 0) {
    return TavriLab::tr("Tavri Lab can not open imzML files (*.imzML) directly. The data needs to be imported first. "
                        "Do you want to open the importer?");
  }
  return QString();
}

const QString TavriLabRecentFilesKey = QStringLiteral("recentFileList");
const QString TavriLabDefaultProfile = QStringLiteral("Default Profile");

// The window's geometry and state, then each splitter's geometry and sizes.
const QString TavriLabGeometryKey = QStringLiteral("MainWindow/geometry");
const QString TavriLabStateKey = QStringLiteral("MainWindow/windowState");
const QString TavriLabSplitterGeometryKey = QStringLiteral("MainWindow/splittergeometry");
const QString TavriLabSplitterStateKey = QStringLiteral("MainWindow/splitterstate");
const QString TavriLabSplitter2GeometryKey = QStringLiteral("MainWindow/splitter2geometry");
const QString TavriLabSplitter2StateKey = QStringLiteral("MainWindow/splitter2state");

// The INI file the developer commands dump the settings store to and restore it from.
QString tavriLabDumpFileName() {
  // value(0) takes the first location and gives an empty string instead of failing when the list
  // is empty.
  return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0) + "/" +
         QCoreApplication::applicationName() + ".ini";
}

}  // namespace

const QString TavriLab::ResearchUseDisclaimer =
    QStringLiteral("for research use only - not for use in diagnostic procedures");

// The destructor still calls the model, so the model must be alive until then. The default timer
// has the window as its context: a call still pending when the window goes is dropped.
TavriLab::TavriLab(TavriLabModel* model, bool disableVtk, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TavriLab>()),
      notificationCenter_(new NotificationCenter(this)),
      generalSettings_(new GeneralSettings(this)),
      model_(model),
      profileSettings_(TavriLabDefaultProfile),
      singleShot_([this](int milliseconds, std::function<void()> slot) {
        QTimer::singleShot(milliseconds, this, std::move(slot));
      }) {
  // This also connects the on_..._triggered slots by their names. Renaming such a slot or its
  // action alone breaks the link without a compile error.
  ui_->setupUi(this);
  setWindowTitle(baseTitle());
  // Over the views' pictures, below their tabs and tool bars, clear of the side panel.
  notificationCenter_->setAnchorWidget(ui_->viewManager);

  // The entries take their text from the modules, so a module's name is changed in one place. The
  // two pipeline entries connected further down keep the form's text.
  ui_->actionToolNormalization->setText(ModuleNormalization::Name);
  ui_->actionStructure_Detection->setText(ModuleStructureSelection::Name);
  ui_->actionToolPeakPicking->setText(ModuleFindPeaks::Name);
  ui_->actionToolPeakRefinement->setText(ModulePeakAlignment::Name);
  ui_->actionToolPearssonCorrelation->setText(ModuleCorrelation::Name);
  ui_->actionToolROC->setText(ModuleROC::Name);
  ui_->actionToolHypothesisTests->setText(ModuleHypothesisTests::Name);
  ui_->actionToolClustering->setText(ModuleSegmentation::Name);
  ui_->actionToolMatrixFactorization->setText(ModuleComponentAnalysis::Name);
  ui_->actionToolProjection->setText(ModuleProjection::Name);
  ui_->actionToolClassificationTrain->setText(ModuleClassificationTraining::Name);
  ui_->actionToolClassificationValidate->setText(ModuleClassificationValidation::Name);
  ui_->actionToolClassificationClassify->setText(ModuleClassify::Name);
  connectModule<ModuleNormalization>(ui_->actionToolNormalization);
  connectModule<ModuleStructureSelection>(ui_->actionStructure_Detection);
  connectModule<ModuleFindPeaks>(ui_->actionToolPeakPicking);
  connectModule<ModulePeakAlignment>(ui_->actionToolPeakRefinement);
  connectModule<ModuleCorrelation>(ui_->actionToolPearssonCorrelation);
  connectModule<ModuleROC>(ui_->actionToolROC);
  connectModule<ModuleHypothesisTests>(ui_->actionToolHypothesisTests);
  connectModule<ModuleSegmentation>(ui_->actionToolClustering);
  connectModule<ModuleComponentAnalysis>(ui_->actionToolMatrixFactorization);
  connectModule<ModuleProjection>(ui_->actionToolProjection);
  connectModule<ModuleClassificationTraining>(ui_->actionToolClassificationTrain);
  connectModule<ModuleClassificationValidation>(ui_->actionToolClassificationValidate);
  connectModule<ModuleClassify>(ui_->actionToolClassificationClassify);
  connectModule<ModuleWfbPipeline>(ui_->actionSegmentation);
  connectModule<ModuleClassificationPipeline>(ui_->actionPipelineClassification);

  NotificationManager::instance().registerCenter(notificationCenter_);
  // Installed first and switched on second; the destructor switches the filter off before it
  // removes it.
  QCoreApplication::instance()->installNativeEventFilter(&shutdownFilter_);
  shutdownFilter_.setActive(true);
  connect(this, &TavriLab::H5ExceptionOccurred, QCoreApplication::instance(), &QCoreApplication::quit);

  // The default profile, then an entry per saved profile.
  profileSettings_.loadProfile(*model_);
  for (const auto& name : profileSettings_.getProfileNames()) addProfileAction(name);

  // Children of the window; where two follow one signal, they react in this order.
  new AutoTransparencyReset(model_, this);
  new ShiftSync(model_, this);
  new SpotColorInitialization(model_, this);
  new BookmarkRestoreProgress(model_, this);
  new RegionModelCleanup(model_, this);

  ui_->plotter->setModel(model_);
  ui_->viewManager->setup(model_, disableVtk);
  ui_->legend->setModel(model_);
  applyGeneralSettings();
  connect(this, &TavriLab::fileOpenedSuccessfully, ui_->viewManager, &ViewManager::onFileOpened);

  create3DObjectAction_ = new QAction(tr("Create 3D Object"), this);
  // Off until a project is shown; setProjectActionsEnabled() switches it together with the form's
  // entries.
  create3DObjectAction_->setEnabled(false);
  connect(create3DObjectAction_, &QAction::triggered, this, &TavriLab::onActionRegisterImagesTriggered);
  // In front of the separator that follows the Import submenu.
  ui_->menuFile->insertAction(ui_->menuFile->actions().at(5), create3DObjectAction_);

  auto* developer = new QMenu(tr("Developer"), ui_->menubar);
  ui_->menubar->addMenu(developer);
  auto addDeveloperAction = [&](const QString& text) {
    auto* action = new QAction(text, this);
    developer->addAction(action);
    return action;
  };
  segmentationFaultAction_ = addDeveloperAction(tr("Segmentation Fault"));
  connect(segmentationFaultAction_, &QAction::triggered, this, &TavriLab::onActionSegmentationFault);
  uncaughtExceptionAction_ = addDeveloperAction(tr("Uncaught Exception"));
  connect(uncaughtExceptionAction_, &QAction::triggered, this, &TavriLab::onActionUncaughtException);
  connect(addDeveloperAction(tr("Show Test Dialog")), &QAction::triggered, this,
          &TavriLab::onActionShowDeveloperDialog);
  connect(addDeveloperAction(tr("Unload Current File")), &QAction::triggered, this, &TavriLab::onActionModelReset);
  connect(addDeveloperAction(tr("Dump registry")), &QAction::triggered, this, &TavriLab::onDumpRegistry);
  connect(addDeveloperAction(tr("Restore registry")), &QAction::triggered, this, &TavriLab::onRestoreRegistry);
  connect(addDeveloperAction(tr("Open Log Console")), &QAction::triggered, this, &TavriLab::onOpenTailview);

  // After the model's other followers: the session watches the project's file through it.
  session_ = new ProjectSession(*model_, this);
  // The session's handlers reach create3DObjectAction_ through enableProjectActions(), so that
  // action has to exist before they are connected.
  connectSession();

  restoreWindowState();
  updateRecentFileActions();
}

TavriLab::~TavriLab() {
  // Nothing may leave a destructor: a last write the project cannot take (a full disk) goes to
  // the log, and the project file closes as it was last saved.
  try {
    model_->clear();
  } catch (const std::exception& e) {
    tavriLabLog.error() << "Leaving the project failed: " << e.what();
  }
  // The task thread stops only after the project was left. The layout is saved last, which works
  // because the form's widgets still exist in the destructor's body.
  TaskProcessor::instance().stopThread();
  shutdownFilter_.setActive(false);
  QCoreApplication::instance()->removeNativeEventFilter(&shutdownFilter_);
  saveWindowState();
}

QString TavriLab::baseTitle() const {
  return QCoreApplication::applicationName() + " - " + ResearchUseDisclaimer;
}

// Ties a menu entry to a module; a click builds a new dialog and runs it. It works for a class
// that is constructed from the model and a parent and that prompts().exec() accepts. The dialog is
// built after the project check, so a module's constructor can count on an open storage.
template <typename Module>
void TavriLab::connectModule(QAction* action) {
  connect(action, &QAction::triggered, this, [this, action] {
    // The temporary byte array lives until the whole expression is done, so the pointer stays
    // valid inside hasProject().
    if (!hasProject(action->objectName().toUtf8().constData())) return;
    Module dialog(model_, this);
    prompts().exec(dialog);
  });
}

// Keeps a slot from running without a storage, also when it is called directly and not through a
// menu entry that could be disabled. On false the user sees nothing; the log gets a warning that
// names `entry`.
bool TavriLab::hasProject(const char* entry) const {
  if (model_->getStorage()) return true;
  tavriLabLog.warning() << entry << " needs an open project";
  return false;
}

void TavriLab::setNotificationsDisabled(bool disabled) {
  NotificationManager::instance().setDisabled(disabled);
}

void TavriLab::setSuppressNetworkWarning(bool suppress) {
  session_->setSuppressNetworkWarning(suppress);
}

void TavriLab::setAutoConvertFileVersion(bool autoConvert) {
  session_->setAutoConvertFileVersion(autoConvert);
}

// Runs the start dialog and returns its result. The dialog emits its choice from a click handler,
// so the window's slot, such as the one with the file dialog, runs before this method returns. The
// start dialog has closed itself by then and is not in the way. It lives on the stack, which ends
// the connections with it.
int TavriLab::showStartDialog() {
  StartDialog dialog(UpdateFramework::getAppcastUrl());
  connect(&dialog, &StartDialog::openChosen, this, &TavriLab::on_actionOpen_triggered);
  connect(&dialog, &StartDialog::importChosen, this, &TavriLab::on_actionTofProject_triggered);
  connect(&dialog, &StartDialog::batchImportChosen, this, &TavriLab::on_actionBatch_triggered);
  connect(&dialog, &StartDialog::openRecentChosen, this, &TavriLab::openFile);
  connect(&dialog, &StartDialog::helpChosen, this, &TavriLab::on_actionHelp_triggered);
  connect(&dialog, &StartDialog::updateChosen, this, &TavriLab::onCheckUpdateDelayed);
  connect(&dialog, &StartDialog::closeApplication, this, &TavriLab::closeApplicationFromStartDialog);
  return prompts().exec(dialog);
}

// Replaces the timer behind the first update check and the delayed one. Set it before the window
// is first shown, or the first check has already gone to the old timer. It is called without a
// test, so it must not be empty.
void TavriLab::setSingleShotTimer(SingleShotTimer timer) {
  singleShot_ = std::move(timer);
}

// Gives the session the callbacks it needs from the window, then connects its signals. Call it
// once, after session_ is set: a second call would connect the signals twice, and a project would
// be handled twice on opening.
void TavriLab::connectSession() {
  session_->setDialogParent(this);
  // A function and not a value: the setting is read whenever the session asks, not once at
  // start-up.
  session_->setAutosaveBookmarkSwitch(
      [this] { return generalSettings_->getValue(GeneralSettings::SaveBookmark).toBool(); });
  // Runs the work in the same call, behind a progress dialog that cannot be cancelled. The dialog
  // is on the stack, so it also goes away when the work throws; the exception passes on to the
  // session.
  session_->setBusy([this](const QString& status, const std::function<void()>& work) {
    ProgressReportDialog dialog(this);
    dialog.disableCancel();
    dialog.show();
    dialog.getCallback().status(0, 0, status.toStdString());
    // So that the dialog paints.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
    work();
    dialog.getCallback().finished();
    dialog.close();
  });
  session_->setRootLayout(&prepareSharedSpotImages);
  connect(session_, &ProjectSession::opening, this,
          [this](const QString& path) { setWindowTitle(baseTitle() + " - " + path); });
  // With peaks = true both entries go off. Their own state is set nowhere else in the window, so a
  // project without peak lists has to send false to turn them on again.
  connect(session_, &ProjectSession::peakListsKnown, this, [this](bool peaks) {
    ui_->actionToolPeakPicking->setEnabled(!peaks);
    ui_->actionSegmentation->setEnabled(!peaks);
  });
  // Both entries are off as long as the project has no optical image.
  connect(session_, &ProjectSession::opticalImagesKnown, this, [this](bool any) {
    ui_->actionCo_Register_New_Image->setEnabled(any);
    ui_->actionRegionImport->setEnabled(any);
  });
  // The recent files grow when a project is shown, not when its opening starts: a file that fails
  // before this point is not added.
  connect(session_, &ProjectSession::shown, this, [this](const QString& path) {
    enableProjectActions();
    addToRecentFiles(path);
  });
  // The offers' actions are the window's: they outlive the notification.
  connect(session_, &ProjectSession::offered, this,
          [this](const QString& message, const QString& choice, const std::function<void()>& choose) {
            auto* action = new QAction(choice, this);
            connect(action, &QAction::triggered, this, choose);
            NotificationManager::instance().postMessage(message, action, TavriLabOfferSeconds, TavriLabOfferColor);
          });
  connect(session_, &ProjectSession::opened, this, &TavriLab::fileOpenedSuccessfully);
  // View data cached for the project just left must not turn up in the next one.
  connect(session_, &ProjectSession::leftForAnother, this, [] { ViewDataCache::instance().clear(); });
}

// The file dialog, the recent entries, the start dialog and the importer's open button all lead
// here. Nothing is returned: what became of the file is told by the session's signals.
void TavriLab::openFile(QString filename) {
  session_->open(filename);
}

void TavriLab::enableProjectActions() {
  setProjectActionsEnabled(true);
}

void TavriLab::showNoProject() {
  setWindowTitle(baseTitle());
  setProjectActionsEnabled(false);
}

void TavriLab::setProjectActionsEnabled(bool enabled) {
  ui_->menuImport->setEnabled(enabled);
  ui_->menuTools->setEnabled(enabled);
  ui_->menuPipelines->setEnabled(enabled);
  ui_->actionFile_Properties->setEnabled(enabled);
  ui_->actionManage_Tags_and_Filters->setEnabled(enabled);
  create3DObjectAction_->setEnabled(enabled);
  ui_->actionReport_table->setEnabled(enabled);
}

void TavriLab::closeEvent(QCloseEvent* event) {
  // The session is asked before the window goes. If it refuses, the event is ignored, and window
  // and project stay as they are.
  if (!session_->close()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TavriLab::on_actionExit_triggered() {
  close();
}

// Not caught here on purpose: the exception leaves the slot and ends in
// TavriApplication::notify(), which reports it and quits.
void TavriLab::onActionUncaughtException() {
  throw std::runtime_error("test");
}

void TavriLab::onActionModelReset() {
  if (!session_->unload()) return;
  showNoProject();
}

// Ends the application with exit code 3. The main window is not closed, so closeEvent() does not
// ask the session and nothing can refuse. The dialogs below the window are closed first, so that
// their own event loops are told to end, and pending events are delivered before the main loop has
// to exit.
void TavriLab::forceCloseApplication() {
  for (auto* dialog : findChildren<QDialog*>()) dialog->close();
  QCoreApplication::processEvents();
  QCoreApplication::exit(3);
}

// The zero timer puts the forced end behind the current event, so the start dialog's click
// handler, from which this is called, returns first.
void TavriLab::closeApplicationFromStartDialog() {
  QTimer::singleShot(0, this, &TavriLab::forceCloseApplication);
}

void TavriLab::on_actionOpen_triggered() {
  const OpeningFollowUp::Leaving leaving(model_->getOpeningFollowUp());
  // Asked before the file dialog, so that nobody chooses a file only to have it refused.
  if (session_->refusesOpeningForTasks()) return;
  QSettings settings;
  // While the start dialog runs the window is hidden: no parent then.
  const QString file = prompts().getOpenFileName(
      isVisible() ? this : nullptr, tr("Open File"), settings.value(QStringLiteral("LastLoadDir")).toString(),
      tr("All supported Formats (*.tvl *.h5 *.qsx *.imzML);;Tavri Lab File (*.tvl);;Tavri Lab 2014 File(*.h5);;"
         "Rastovue Sequence File (*.qsx);;imzML File (*.imzML);;Any File (*.*)"));
  if (file.isEmpty()) return;
  // A declined import leaves the remembered folder alone. Otherwise the folder is stored even if
  // the opening failed, since openFile() reports nothing back.
  if (!openOrOfferImport(file)) return;
  settings.setValue(QStringLiteral("LastLoadDir"), QFileInfo(file).absolutePath());
}

// Returns false only when the user declines the import. "run.tvl" has no question and opens at
// once; "run.imzML" asks, and Yes starts the wizard with that file. A suffix that is not known
// here goes to openFile() too.
bool TavriLab::openOrOfferImport(const QString& file) {
  const QString importOnly = tavriLabImportOnlyQuestion(QFileInfo(file).suffix());
  if (importOnly.isEmpty()) {
    openFile(file);
    return true;
  }
  const auto answer = prompts().information(this, tr("Information"), importOnly, QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return false;
  runImporterWizard(file);
  return true;
}

// An empty name means a wizard without files, so it must not end up in the list, where it would
// count as one file. The wizard's open button leads to openFile() before this method returns.
void TavriLab::runImporterWizard(const QString& file) {
  tavriLabLog.info() << "Executing Importer";
  const QStringList files = file.isEmpty() ? QStringList() : QStringList{file};
  ImporterWizard wizard(files, isVisible() ? this : nullptr);
  connect(&wizard, &ImporterWizard::openImportedDatasetButtonClicked, this, &TavriLab::openFile);
  prompts().exec(wizard);
}

void TavriLab::on_actionTofProject_triggered() {
  runImporterWizard(QString());
}

// When the start dialog leads here, the window has not been shown yet: with the flag cleared,
// showEvent() will not schedule the update check.
void TavriLab::on_actionBatch_triggered() {
  checkUpdateOnShow_ = false;
  ExternalProgram::start(QStringLiteral("Lotfeeder.exe"), {});
}

// Without a spectra group the list is empty, and the importers that take it are opened all the
// same.
std::vector<double> TavriLab::getMassAxisPositions() const {
  std::vector<double> positions;
  if (const auto group = model_->getSpectraGroupModel().getSpectraGroup()) {
    group->getGlobalMassAxis()->getPositions(positions);
  }
  return positions;
}

// Runs a dialog that is constructed from a storage and a parent. The dialog is gone when this
// returns and its result is not passed on, so a caller that wants to know what changed has to look
// into the storage afterwards, as the co-registration does.
template <typename Dialog>
void TavriLab::runStorageDialog(const char* entry) {
  if (!hasProject(entry)) return;
  Dialog dialog(model_->getStorage(), this);
  prompts().exec(dialog);
}

void TavriLab::on_actionRastovue_result_list_triggered() {
  if (!hasProject("actionRastovue_result_list")) return;
  tavriLabLog.info() << "Executing vrl-file Importer";
  ImportVrlFileDialog dialog(model_->getStorage(), getMassAxisPositions(), model_->getIntervalWidth(), this);
  prompts().exec(dialog);
}

void TavriLab::on_actionMzRange_from_CSV_triggered() {
  if (!hasProject("actionMzRange_from_CSV")) return;
  tavriLabLog.info() << "Executing Spreadsheet Importer";
  SpreadsheetImporterDialog dialog(model_->getStorage(), getMassAxisPositions(), this);
  prompts().exec(dialog);
}

void TavriLab::on_actionOther_h5_File_triggered() {
  runStorageDialog<StorageImportWizard>("actionOther_h5_File");
}

void TavriLab::on_actionCo_Register_New_Image_triggered() {
  if (!hasProject("actionCo_Register_New_Image")) return;
  if (model_->getStorage()->getOpticalImages().empty()) {
    prompts().critical(this, tr("Error"), tr("No image to co-register in the data set"));
    return;
  }
  // A copy of the list from before the wizard. Comparing ids with it afterwards finds what was
  // added: with 1 and 2 before and 1, 2 and 3 after, image 3 is shown. If nothing was added, the
  // shown image stays.
  const auto before = model_->getStorage()->getOpticalImages();
  runStorageDialog<CoRegistrationWizard>("actionCo_Register_New_Image");
  // The image just registered is what the user wants to see: it is shown at once.
  for (const auto& image : model_->getStorage()->getOpticalImages()) {
    const bool known = std::any_of(before.begin(), before.end(),
                                   [&](const auto& old) { return old->getId() == image->getId(); });
    if (!known) model_->getOpticalImageModel().setOpticalImage(image);
  }
}

void TavriLab::on_actionRegionImport_triggered() {
  runStorageDialog<RegionImportWizard>("actionRegionImport");
}

void TavriLab::onActionRegisterImagesTriggered() {
  // runStorageDialog() checks as well but does not tell its caller, so this check is what keeps
  // updateRegistrations() from running without a project.
  if (!hasProject("Create 3D Object")) return;
  runStorageDialog<RegistrationWizard>("Create 3D Object");
  // The views learn about new registrations.
  model_->updateRegistrations();
}

void TavriLab::on_actionManage_Tags_and_Filters_triggered() {
  if (!hasProject("actionManage_Tags_and_Filters")) return;
  const auto dictionary = loadStorageDictionary(model_->getStorage(), this);
  DictionaryEditor editor(this);
  editor.setDictionary(dictionary);
  prompts().exec(editor);
  // Also after Cancel: the editor changes the dictionary in place; unchanged text is not written.
  dictionary->save();
}

void TavriLab::on_actionReport_table_triggered() {
  if (!hasProject("actionReport_table")) return;
  // Declared before the dialog and so destroyed after it, which holds whether the dialog copies
  // the context or refers to it.
  const ReportTableContext context = fillReportTableContext(*model_);
  TableDialog dialog(this);
  dialog.setContext(context);
  prompts().exec(dialog);
}

// Runs at every show. Spontaneous events, such as a minimised window coming back, skip the
// fitting. The update check is scheduled once in the window's life, at the first show that finds
// checkUpdateOnShow_ set; hiding and showing the window again starts no second one.
void TavriLab::showEvent(QShowEvent* event) {
  // Only now are the layouts of every pane active: before, they report less than they need.
  if (!event->spontaneous()) fitToContent();
  QMainWindow::showEvent(event);
  // The native window exists only once the window is shown.
  notificationCenter_->setParentWindow(this);
  if (checkUpdateOnShow_ && !updateCheckScheduled_) {
    updateCheckScheduled_ = true;
    singleShot_(TavriLabFirstUpdateCheckMs, [this] { checkUpdateNotification(); });
  }
}

void TavriLab::on_actionShow_Log_triggered() {
  ShowLogfileDialog dialog(this);
  prompts().exec(dialog);
}

// Tries three ways in turn: the desktop's program for the PDF, the text guide in a window of the
// program, and a message that names the PDF. The first that works ends the method.
void TavriLab::on_actionHelp_triggered() {
  checkUpdateOnShow_ = false;
  const QString folder = guideFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : guideFolder_;
  const QString pdf = QDir::toNativeSeparators(folder + "/help.pdf");
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder + "/help.pdf"))) return;
  // The desktop has no program for the PDF (a bare system has none): the guide's own text,
  // laid out beside it, shows in a window of the program.
  QFile text(folder + "/help.md");
  if (text.open(QIODevice::ReadOnly)) {
    UserGuideDialog guide(QString::fromUtf8(text.readAll()), this);
    prompts().exec(guide);
    return;
  }
  tavriLabLog.warning() << "No program opens " << pdf.toStdString() << " and " << text.fileName().toStdString()
                        << " cannot be read";
  prompts().information(this, tr("Information"),
                        tr("Unable to show the user guide: no program to open %1 was found. Please open it with a "
                           "PDF viewer.")
                            .arg(pdf));
}

void TavriLab::setGuideFolder(const QString& folder) {
  guideFolder_ = folder;
}

void TavriLab::on_actionAbout_triggered() {
  AboutDialog dialog(this);
  prompts().exec(dialog);
}

void TavriLab::on_actionTavri_Resource_Center_triggered() {
  if (QDesktopServices::openUrl(QUrl(TavriLabResourceCenter))) return;
  prompts().information(this, tr("Information"),
                           tr("Unable to open the Tavri Resource Center website. Please visit ") + TavriLabWebsite);
}

void TavriLab::on_actionCheck_for_Updates_triggered() {
  UpdateFramework::checkUpdateWithUi();
  // The framework has no dialogs of its own here: without the box the click would do nothing.
  UpdateNotice::show(this, UpdateFramework::getAppcastUrl());
}

// The start dialog and the update notification both come here from a click. With the default timer
// the click handler returns before the check opens its dialogs. Clearing the flag keeps a first
// show that is still to come from adding a check of its own.
void TavriLab::onCheckUpdateDelayed() {
  checkUpdateOnShow_ = false;
  singleShot_(TavriLabDelayedUpdateCheckMs, [this] { on_actionCheck_for_Updates_triggered(); });
}

void TavriLab::checkUpdateNotification() {
  // Without a release feed there is nothing to ask.
  if (UpdateFramework::getAppcastUrl().isEmpty()) return;
  // The request outlasts this method, so the checker is a child of the window and lives on until
  // `done` arrives.
  auto* checker = new UpdateChecker(this);
  connect(checker, &UpdateChecker::done, this, &TavriLab::onUpdateNotification);
  checker->checkForUpdates(UpdateFramework::getAppcastUrl());
}

// A check that finds nothing or fails stays silent, since the user did not ask for it. sender() is
// the checker that emitted `done`; in a direct call there is none, and the version is empty.
void TavriLab::onUpdateNotification(bool updateAvailable) {
  if (!updateAvailable) return;
  const auto* checker = qobject_cast<UpdateChecker*>(sender());
  const QString version = checker ? checker->getVersion() : QString();
  auto* action = new QAction(tr("Update now"), this);
  connect(action, &QAction::triggered, this, &TavriLab::onCheckUpdateDelayed);
  NotificationManager::instance().postMessage(tr("An update to version %1 is available").arg(version), action,
                                              TavriLabUpdateSeconds, TavriLabUpdateColor);
}

void TavriLab::onActionSegmentationFault() {
  std::raise(SIGSEGV);
}

void TavriLab::onActionShowDeveloperDialog() {
  DeveloperDialog dialog(this);
  prompts().exec(dialog);
}

void TavriLab::onOpenTailview() {
  const QFileInfoList files = ShowLogfileDialog::getLogFiles();
  // The list runs from oldest to newest, so last() below is the newest log; it must not be called
  // on an empty list.
  if (files.isEmpty()) return;
  // One argument, no shell: the path needs no quotes.
  ExternalProgram::start(QStringLiteral("Tailview.exe"), {files.last().absoluteFilePath()});
}

void TavriLab::on_actionSettings_triggered() {
  GeneralSettingsDialog dialog(this);
  prompts().exec(dialog);
  // Also after Cancel: a confirmed reset has written the defaults already.
  applyGeneralSettings();
}

void TavriLab::on_actionFile_Properties_triggered() {
  if (!hasProject("actionFile_Properties")) return;
  FileSettingsDialog dialog(*model_, this);
  prompts().exec(dialog);
}

void TavriLab::applyGeneralSettings() {
  generalSettings_->applyToModel(*model_);
  generalSettings_->applyToViews(*ui_->viewManager);
}

// Moves the file to the front of the stored list and cuts the end. With a limit of 3, [A, B, C]
// becomes [B, A, C] after opening B, but [D, A, B] after opening D.
void TavriLab::addToRecentFiles(const QString& path) {
  // removeAll() compares the exact text, so the separators need one spelling for an earlier entry
  // of the same file to be found.
  const QString file = QDir::toNativeSeparators(path);
  QSettings settings;
  QStringList files = settings.value(TavriLabRecentFilesKey).toStringList();
  files.removeAll(file);
  files.prepend(file);
  // A negative setting counts as 0. Without that the loop below would go on removing from a list
  // that is already empty.
  const int limit = std::max(0, generalSettings_->getValue(GeneralSettings::RecentFiles).toInt());
  while (files.size() > limit) files.removeLast();
  settings.setValue(TavriLabRecentFilesKey, files);
  updateRecentFileActions();
}

// Fills the menu from the stored list. With a limit of 6 and the files A, B and C, of which B is
// missing, there are three entries: the first two read "1" with A's path and "2" with C's, the
// third stays hidden. The list is cut before the files are looked up, so a missing one still takes
// a place of the limit.
void TavriLab::updateRecentFileActions() {
  const QStringList files = QSettings().value(TavriLabRecentFilesKey).toStringList();
  QMenu* menu = ui_->menuRecent_Files;
  // This hides every action in the menu, and entries are reused by position below, so the menu
  // must hold nothing but recent files.
  for (auto* entry : menu->actions()) entry->setVisible(false);
  const int limit = std::max(0, generalSettings_->getValue(GeneralSettings::RecentFiles).toInt());
  const int count = std::min(static_cast<int>(files.size()), limit);
  // Entries are reused; surplus ones stay hidden.
  while (menu->actions().size() < count) {
    auto* entry = new QAction(this);
    entry->setVisible(false);
    connect(entry, &QAction::triggered, this, &TavriLab::onActionOpenRecent_triggered);
    menu->addAction(entry);
  }
  int shown = 0;
  for (int k = 0; k < count; ++k) {
    // A missing file is only hidden: it may be on a drive that is not mounted now.
    const QFileInfo info(files.at(k));
    if (!info.exists()) continue;
    // `shown` and not `k`, so that a missing file leaves no gap in entries or numbers.
    QAction* entry = menu->actions().at(shown);
    entry->setText(tr("%1 %2").arg(QString::number(shown + 1), info.absoluteFilePath()));
    // A click opens the path as it is stored; the text above is for display.
    entry->setData(files.at(k));
    entry->setVisible(true);
    ++shown;
  }
  menu->setEnabled(shown > 0);
}

void TavriLab::onActionOpenRecent_triggered() {
  if (auto* entry = qobject_cast<QAction*>(sender())) openFile(entry->data().toString());
}

// The entry's text is its only link to the profile: loading, deleting and the search for an
// existing entry all go by it, so it must stay the exact name.
void TavriLab::addProfileAction(const QString& name) {
  auto* entry = new QAction(name, this);
  connect(entry, &QAction::triggered, this, &TavriLab::onActionLoadPresetTriggered);
  ui_->menuProfiles->addAction(entry);
}

std::vector<QAction*> TavriLab::getProfileActions() const {
  // A profile may be named like a fixed entry; those are never a profile's.
  const QAction* fixed[] = {ui_->actionSave_As_Default_Profile, ui_->actionSave_Profile,
                            ui_->actionDelete_Current_Profile};
  std::vector<QAction*> entries;
  for (auto* entry : ui_->menuProfiles->actions()) {
    if (!entry->isSeparator() && std::find(std::begin(fixed), std::end(fixed), entry) == std::end(fixed)) {
      entries.push_back(entry);
    }
  }
  return entries;
}

void TavriLab::onActionLoadPresetTriggered() {
  auto* entry = qobject_cast<QAction*>(sender());
  if (!entry) return;
  // The loaded profile becomes the current one, which is the one a later delete removes.
  profileSettings_.setProfileName(entry->text());
  profileSettings_.loadProfile(*model_);
}

// Stores neither intervals nor transparency: loading the default profile at the next start then
// leaves both as the model has them.
void TavriLab::on_actionSave_As_Default_Profile_triggered() {
  saveProfile(TavriLabDefaultProfile, ProfileContent::MzImageCount | ProfileContent::ColorMaps);
}

void TavriLab::on_actionSave_Profile_triggered() {
  SaveProfileDialog dialog(this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  saveProfile(dialog.getProfileName(), dialog.getProfileContent());
}

// The name is set first, because ProfileSettings::saveProfile() writes the current profile; it
// stays the current one afterwards. Saving over an existing profile finds its entry by the name
// and adds no second.
void TavriLab::saveProfile(const QString& name, QFlags<ProfileContent> content) {
  profileSettings_.setProfileName(name);
  profileSettings_.saveProfile(*model_, content);
  const auto entries = getProfileActions();
  if (std::none_of(entries.begin(), entries.end(), [&](const QAction* entry) { return entry->text() == name; })) {
    addProfileAction(name);
  }
}

void TavriLab::on_actionDelete_Current_Profile_triggered() {
  const QString name = profileSettings_.getProfileName();
  // getProfileActions() returns a list of its own. Deleting an action takes it out of the menu but
  // not out of this list, so the loop is not disturbed.
  for (auto* entry : getProfileActions()) {
    if (entry->text() == name) delete entry;
  }
  // Only the stored profile goes: the model keeps its values, and the name stays the current one.
  profileSettings_.removeProfile(name);
}

void TavriLab::restoreWindowState() {
  // Missing keys give empty bytes, which every restore refuses.
  QSettings settings;
  // Geometry comes before state, here and for the splitters, so that the parts are laid out in a
  // window that already has its saved size.
  restoreGeometry(settings.value(TavriLabGeometryKey).toByteArray());
  restoreState(settings.value(TavriLabStateKey).toByteArray());
  ui_->splitter->restoreGeometry(settings.value(TavriLabSplitterGeometryKey).toByteArray());
  ui_->splitter->restoreState(settings.value(TavriLabSplitterStateKey).toByteArray());
  ui_->splitter_2->restoreGeometry(settings.value(TavriLabSplitter2GeometryKey).toByteArray());
  ui_->splitter_2->restoreState(settings.value(TavriLabSplitter2StateKey).toByteArray());
}

void TavriLab::fitToContent() {
  // The form's sizes are a floor: in this platform's fonts the views' tabs and the side panel's
  // choosers need more, and a window narrower than what it holds cuts their texts. The screen
  // the window opens on bounds it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // A pane's minimum from the form would otherwise stand in for what its content needs.
  for (QWidget* pane : {static_cast<QWidget*>(ui_->viewManager), static_cast<QWidget*>(ui_->plotter),
                        static_cast<QWidget*>(ui_->legend)}) {
    // Each dimension can grow but not shrink: a minimum of 200 x 300 and a hint of 260 x 180 give
    // 260 x 300.
    pane->setMinimumSize(pane->minimumSize().expandedTo(pane->minimumSizeHint()));
  }
  // The panes' new minimums reach the window's layout through posted events. Without this second
  // round minimumSizeHint() below could still give the old value.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Without a native window there is no handle to ask for a screen, and the primary one is used.
  const QSize screen = (windowHandle() != nullptr ? windowHandle()->screen() : QGuiApplication::primaryScreen())
                           ->availableGeometry()
                           .size();
  // Width and height are treated apart. A hint of 1100 x 700 and a minimum of 1024 x 768 give 1100
  // x 768; a screen with 1280 x 720 available cuts that to 1100 x 720.
  const QSize needed = minimumSizeHint().expandedTo(minimumSize()).boundedTo(screen);
  setMinimumSize(needed);
  // This only enlarges: a bigger size restored from the last run stays.
  resize(size().expandedTo(needed));
}

// Writes what restoreWindowState() reads. A key or an order changed in only one of the two loses
// the saved layout.
void TavriLab::saveWindowState() {
  QSettings settings;
  settings.setValue(TavriLabGeometryKey, saveGeometry());
  settings.setValue(TavriLabStateKey, saveState());
  settings.setValue(TavriLabSplitterGeometryKey, ui_->splitter->saveGeometry());
  settings.setValue(TavriLabSplitterStateKey, ui_->splitter->saveState());
  settings.setValue(TavriLabSplitter2GeometryKey, ui_->splitter_2->saveGeometry());
  settings.setValue(TavriLabSplitter2StateKey, ui_->splitter_2->saveState());
}

void TavriLab::onDumpRegistry() {
  const QString file = tavriLabDumpFileName();
  {
    const QSettings store;
    QSettings dump(file, QSettings::IniFormat);
    // The file is a copy of the store: keys of an earlier dump must not come back on restore.
    dump.clear();
    for (const auto& key : store.allKeys()) dump.setValue(key, store.value(key));
    // sync() writes the file now, so that status() can tell whether the writing worked.
    dump.sync();
    if (dump.status() != QSettings::NoError) {
      tavriLabLog.error() << "Registry could not be dumped to: " << file.toStdString();
      prompts().warning(this, QStringLiteral("Dump failed"), QStringLiteral("Registry could not be dumped to: ") + file);
      return;
    }
  }
  prompts().information(this, QStringLiteral("Dumped"), QStringLiteral("Registry was dumped to: ") + file);
}

// restoreRegistry() only logs and returns its result, so it can also run without anyone at the
// screen; the boxes are added here.
void TavriLab::onRestoreRegistry() {
  const QString file = tavriLabDumpFileName();
  if (!restoreRegistry(file)) {
    prompts().warning(this, QStringLiteral("Restore failed"),
                         QStringLiteral("Registry could not be restored from: ") + file);
    return;
  }
  prompts().information(this, QStringLiteral("Restored"), QStringLiteral("Registry was restored from: ") + file);
}

// Merges the dump into the settings store: keys the dump lacks keep their values, so a store with
// A = 1 and B = 2 and a dump with A = 5 end as A = 5 and B = 2. An existing but empty file changes
// nothing and counts as a success. The values are only stored here; the running window does not
// apply them.
bool TavriLab::restoreRegistry(const QString& file) {
  // A missing file reads as an empty one: that is no restore.
  const QSettings dump(file, QSettings::IniFormat);
  if (!QFileInfo(file).isFile() || dump.status() != QSettings::NoError) {
    tavriLabLog.error() << "Registry could not be restored from file: " << file.toStdString();
    return false;
  }
  QSettings store;
  for (const auto& key : dump.allKeys()) store.setValue(key, dump.value(key));
  store.sync();
  if (store.status() != QSettings::NoError) {
    tavriLabLog.error() << "Registry could not be restored from file: " << file.toStdString();
    return false;
  }
  qDebug().noquote() << "Restored Registry from file: " + file;
  return true;
}
