#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "src/PreventShutdownEventFilter.h"  // a member by value
#include "src/ProfileSettings.h"             // a member by value
#include "tavri/ms/MzRange.h"                // the m/z images offered again after an open

class QAction;
class QCloseEvent;
class QShowEvent;
class GeneralSettings;
class NotificationCenter;
class TavriLabModel;
class Task;

namespace Ui {
class TavriLab;
}

namespace tavri::ms {
class IStorage;
}

/// The program's main window over the central model: the views, the spectrum plot and the
/// side panel, and a menu bar with every command. Projects are opened only through `openFile`.
class TavriLab : public QMainWindow {
  Q_OBJECT

public:
  /// Shown after the application name in the window title.
  static const QString ResearchUseDisclaimer;

  /// The model must outlive the window; `disableVtk` switches the VTK views off.
  TavriLab(TavriLabModel* model, bool disableVtk, QWidget* parent = nullptr);
  ~TavriLab() override;

  void setNotificationsDisabled(bool disabled);
  void setSuppressNetworkWarning(bool suppress);
  void setAutoConvertFileVersion(bool autoConvert);
  /// Runs the start dialog; its result.
  int showStartDialog();
  /// The geometry of the window and its two splitters as the last window left them; without
  /// stored keys the form's sizes stay.
  void restoreWindowState();
  /// Copies every key of the INI file into the settings store; keys the file lacks stay. False,
  /// with nothing copied, when the file is missing or cannot be read.
  bool restoreRegistry(const QString& file);

  /// Runs a function once after a delay, on the GUI thread, while the window exists.
  using SingleShotTimer = std::function<void(int milliseconds, std::function<void()> slot)>;
  /// The timer behind the window's delayed update checks; by default Qt's single-shot timer.
  void setSingleShotTimer(SingleShotTimer timer);
  /// Tests: where Help looks for the user guide instead of the program's own folder.
  void setGuideFolder(const QString& folder);
  /// Opens a project file; a data file that only the import reads (imzML, Rastovue sequences)
  /// gets the question whether to import it instead. False when the user declines.
  bool openOrOfferImport(const QString& file);

public Q_SLOTS:
  /// Opens the project file in place of the open one; `fileOpenedSuccessfully` tells success.
  /// Refused while tasks are queued or running and while another open runs.
  void openFile(QString filename);

Q_SIGNALS:
  /// Ends the event loop.
  void H5ExceptionOccurred();
  void fileOpenedSuccessfully();

protected:
  /// Refused while an open runs or tasks are queued or running; otherwise stops the task
  /// worker, writes the autosave bookmark and clears the model.
  void closeEvent(QCloseEvent* event) override;
  /// Places the notification area over the shown window; the first show schedules the one
  /// automatic update check.
  void showEvent(QShowEvent* event) override;

private Q_SLOTS:
  void on_actionOpen_triggered();
  void on_actionReport_table_triggered();
  void on_actionExit_triggered();
  void on_actionRegionImport_triggered();
  void onActionRegisterImagesTriggered();
  void onActionUncaughtException();
  /// Closes the open project; the window then shows no project.
  void onActionModelReset();
  /// Ends the program at once with exit code 3: no autosave bookmark, no close guard.
  void forceCloseApplication();
  /// `forceCloseApplication` once the start dialog's own event handling has returned.
  void closeApplicationFromStartDialog();
  void on_actionOther_h5_File_triggered();
  void on_actionCo_Register_New_Image_triggered();
  void on_actionRastovue_result_list_triggered();
  void on_actionMzRange_from_CSV_triggered();
  void on_actionManage_Tags_and_Filters_triggered();
  void on_actionTofProject_triggered();
  void on_actionBatch_triggered();

  // Help and Developer entries, the update notification and the start dialog's choices.
  void on_actionShow_Log_triggered();
  /// Opens the manual; no automatic update check follows.
  void on_actionHelp_triggered();
  void on_actionAbout_triggered();
  void on_actionTavri_Resource_Center_triggered();
  /// The update framework's own check with its dialogs.
  void on_actionCheck_for_Updates_triggered();
  /// That check a quarter second later; no automatic update check follows.
  void onCheckUpdateDelayed();
  /// Asks the release feed; a newer version is posted as a notification.
  void checkUpdateNotification();
  void onUpdateNotification(bool updateAvailable);
  /// Ends the process with a segmentation fault, for the crash reporter.
  void onActionSegmentationFault();
  void onActionShowDeveloperDialog();
  /// Starts the log console on this process's newest log file.
  void onOpenTailview();
  // Recent files, profiles and the settings dump.
  void onActionOpenRecent_triggered();
  void on_actionSave_As_Default_Profile_triggered();
  void on_actionSave_Profile_triggered();
  void onActionLoadPresetTriggered();
  void on_actionDelete_Current_Profile_triggered();
  void onDumpRegistry();
  void onRestoreRegistry();

  // The settings dialogs.
  void on_actionSettings_triggered();
  void on_actionFile_Properties_triggered();

private:
  QString baseTitle() const;
  /// The data-set import wizard, with the file to import first (may be empty); its final
  /// button opens the written project.
  void runImporterWizard(const QString& file);
  /// The m/z values of the open project's mass axis.
  std::vector<double> getMassAxisPositions() const;
  /// Runs a dialog over the open project's storage; nothing without a project.
  template <typename Dialog>
  void runStorageDialog(const char* entry);
  /// Runs the analysis dialog of an entry; nothing without a project.
  template <typename Module>
  void connectModule(QAction* action);
  /// False, with a log line, when no project is open: the project entries then do nothing.
  bool hasProject(const char* entry) const;
  /// Looks at the open project's file after a write or a task's end, at most once per turn of
  /// the event loop.
  void queueProjectFileCheck();
  /// Tells the user, once per project, that the project's file has gone from its name, and
  /// offers to save the project to a new file, which then opens in its place.
  void checkProjectFile();
  /// Before the open project closes: true when it may close; a project whose file has gone
  /// from its name is saved to a new file first, or left, as the user chooses.
  bool mayCloseProject();
  /// Asks for a new file and copies the open project into it; the saved name, or empty.
  QString saveProjectCopy();
  /// Copies the open project into the file; false, with the user told why, when that failed.
  bool copyProjectTo(const QString& path);
  /// After a task's end (or none): the saved copy opens in place of the project whose file has
  /// gone once no task runs; without a copy the project's file is looked at.
  void afterTask(const std::shared_ptr<Task>& finished, bool again);
  void createAutosaveBookmark();
  void resetModel();
  void loadTagDictionary(const std::shared_ptr<tavri::ms::IStorage>& storage);
  void offerAutosaveRestore();
  void offerMzImageRestore(const std::vector<tavri::ms::MzRange::Range>& ranges);
  void enableProjectActions();
  /// Back to the state of no open project: the title without a path, the project entries off.
  void showNoProject();
  void setProjectActionsEnabled(bool enabled);

  /// Puts the path first in the stored list, shortened to "#RecentFiles", and rebuilds the menu.
  void addToRecentFiles(const QString& path);
  /// Shows the stored files that exist, at most "#RecentFiles"; missing ones stay stored.
  void updateRecentFileActions();
  /// Stores the model's display state as the profile and makes it the current one.
  void saveProfile(const QString& name, QFlags<ProfileContent> content);
  /// A Profiles menu entry that loads the profile.
  void addProfileAction(const QString& name);
  std::vector<QAction*> getProfileActions() const;
  void saveWindowState();
  /// Grows the window and its minimum to what its content needs, within the screen.
  void fitToContent();
  /// The general settings into the model and the views.
  void applyGeneralSettings();

  std::unique_ptr<Ui::TavriLab> ui_;
  NotificationCenter* notificationCenter_;
  QAction* create3DObjectAction_ = nullptr;
  QAction* segmentationFaultAction_ = nullptr;
  QAction* uncaughtExceptionAction_ = nullptr;
  GeneralSettings* generalSettings_;
  TavriLabModel* model_;
  ProfileSettings profileSettings_;
  PreventShutdownEventFilter shutdownFilter_;
  bool closing_ = false;
  bool projectFileCheckQueued_ = false;
  /// The user has been told that the open project's file has gone from its name.
  bool projectFileGoneTold_ = false;
  /// A copy of such a project waiting to be opened in its place; behind when tasks wrote to the
  /// project after it was taken.
  QString savedCopy_;
  bool savedCopyBehind_ = false;
  bool autoConvertFileVersion_ = false;
  bool suppressNetworkWarning_ = false;
  bool checkUpdateOnShow_ = true;
  bool updateCheckScheduled_ = false;
  SingleShotTimer singleShot_;
  QString guideFolder_;
  std::mutex openMutex_;
};
