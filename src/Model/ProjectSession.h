#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tavri/ms/MzRange.h"  // the m/z images offered again after an open

class QWidget;
class Task;
class TavriLabModel;

namespace tavri::ms {
class IStorage;
class Registration;
class SpotList;
}  // namespace tavri::ms

/// The open project's life in the GUI, from its opening to its leaving. It opens a project file
/// in place of the open one (one open at a time, none while tasks are queued or running): the
/// project left keeps an autosave bookmark, the new one is bound to the central model, and what
/// its opening still has to do is held back until the window shows it. While a project is open
/// it watches the project's file, and a project whose file has gone is saved to a new file on
/// request, which then opens in its place. It asks the user through the prompts, over the parent
/// the window lends it, and tells the window through its signals.
class ProjectSession : public QObject {
  Q_OBJECT

public:
  /// Runs the work while the user is shown the status.
  using Busy = std::function<void(const QString& status, const std::function<void()>& work)>;
  /// Lays out the images of the root region's spots ahead of its view; runs on a thread of its own.
  using RootLayout = std::function<void(const std::shared_ptr<const tavri::ms::SpotList>& spots,
                                        const std::shared_ptr<tavri::ms::Registration>& registration)>;

  /// The model must outlive the session.
  explicit ProjectSession(TavriLabModel& model, QObject* parent = nullptr);
  ~ProjectSession() override;

  /// The parent of the boxes and dialogs put to the user (the main window); none by default.
  void setDialogParent(QWidget* parent);
  void setAutoConvertFileVersion(bool autoConvert);
  void setSuppressNetworkWarning(bool suppress);
  /// Whether the project left keeps an autosave bookmark, asked at every leaving; no by default.
  void setAutosaveBookmarkSwitch(std::function<bool()> on);
  /// What shows the user the autosave bookmark being written; by default the work just runs.
  void setBusy(Busy busy);
  /// None by default: the root region's view then lays out its images itself.
  void setRootLayout(RootLayout layout);

  /// Opens the project file in place of the open one; `opened` tells success. Refused while
  /// tasks are queued or running and while another open runs.
  void open(const QString& file);
  /// True, with a warning posted, while tasks are queued or running: no project opens then.
  bool refusesOpeningForTasks();
  /// The user closes the open project: false when it stays (its file has gone and the user keeps
  /// it); otherwise the notifications and the model are cleared.
  bool unload();
  /// The program closes: false, with nothing left, while an open runs, while tasks are queued or
  /// running (the user is told) or when the user keeps a project whose file has gone. Otherwise
  /// the task worker is stopped, the autosave bookmark written and the model cleared; every
  /// later call is false.
  bool close();

Q_SIGNALS:
  /// The new project is bound from here on: the window names it.
  void opening(const QString& path);
  /// Whether the new project holds peak lists rather than spectra.
  void peakListsKnown(bool peakLists);
  /// Whether the new project holds optical images.
  void opticalImagesKnown(bool any);
  /// The new project is in the model with its root region and spectra group.
  void shown(const QString& path);
  /// An offer to the user after an open: the message, the choice and what choosing it does.
  void offered(const QString& message, const QString& choice, const std::function<void()>& choose);
  /// The open has ended with the new project open.
  void opened();
  /// The model has let go of the open project, if any, for the one being opened.
  void leftForAnother();

private:
  void createAutosaveBookmark();
  /// Clears every notification and the model; the project closes once the model has let go.
  void resetModel();
  void loadTagDictionary(const std::shared_ptr<tavri::ms::IStorage>& storage);
  void offerAutosaveRestore();
  void offerMzImageRestore(const std::vector<tavri::ms::MzRange::Range>& ranges);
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

  TavriLabModel& model_;
  QWidget* dialogParent_ = nullptr;
  bool autoConvertFileVersion_ = false;
  bool suppressNetworkWarning_ = false;
  std::function<bool()> autosaveBookmark_;
  Busy busy_;
  RootLayout rootLayout_;
  std::mutex openMutex_;
  bool closing_ = false;
  bool projectFileCheckQueued_ = false;
  /// The user has been told that the open project's file has gone from its name.
  bool projectFileGoneTold_ = false;
  /// A copy of such a project waiting to be opened in its place; behind when tasks wrote to the
  /// project after it was taken.
  QString savedCopy_;
  bool savedCopyBehind_ = false;
};
