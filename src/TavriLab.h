#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "src/PreventShutdownEventFilter.h"  // a member by value
#include "src/ProfileSettings.h"             // a member by value

class QAction;
class QCloseEvent;
class QShowEvent;
class GeneralSettings;
class NotificationCenter;
class ProjectSession;
class TavriLabModel;

namespace Ui {
class TavriLab;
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
  /// Opens the project file in place of the open one (`ProjectSession::open`);
  /// `fileOpenedSuccessfully` tells success.
  void openFile(QString filename);

Q_SIGNALS:
  /// Ends the event loop.
  void H5ExceptionOccurred();
  void fileOpenedSuccessfully();

protected:
  /// Refused while the open project may not be left (`ProjectSession::close`).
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
  /// The open project's life tells the window what to show.
  void connectSession();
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
  ProjectSession* session_ = nullptr;
  ProfileSettings profileSettings_;
  PreventShutdownEventFilter shutdownFilter_;
  bool checkUpdateOnShow_ = true;
  bool updateCheckScheduled_ = false;
  SingleShotTimer singleShot_;
  QString guideFolder_;
};
