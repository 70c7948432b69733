#include "src/Model/ProjectSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <boost/numeric/interval.hpp>

#include <exception>
#include <future>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "Common/prompts/Prompts.h"
#include "Common/tasks/TaskProcessor.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Storage/StorageOpenAndMigrationAssistant.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/OpeningFollowUp.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/tagging/StorageDictionary.h"

namespace {

// The open road logs under the main window's channel, where the log's readers look for it.
const tavri::utils::Logger projectSessionLog("TavriLab");

constexpr int ProjectSessionTaskWarningSeconds = 6;

bool projectSessionTasksPending() {
  const auto& processor = TaskProcessor::instance();
  return processor.getQueuedTaskCount() > 0 || processor.hasCurrentTask();
}

// The open project's file under this path, also when it is spelled differently: it cannot be
// opened a second time while it is open.
bool projectSessionIsOpenFile(const std::string& openFile, const QString& path) {
  if (openFile == path.toStdString()) return true;
  const QString open = QFileInfo(QString::fromStdString(openFile)).canonicalFilePath();
  return !open.isEmpty() && open == QFileInfo(path).canonicalFilePath();
}

bool projectSessionIsAutosave(const tavri::ms::StorageObject& object) {
  return object.getMetaValue("Autosave") == "true";
}

// What the user is told of a project whose file has gone from its name.
QString projectSessionFileGone(const QString& fileName) {
  return ProjectSession::tr("The project file %1 no longer exists: it was deleted or moved while the project was "
                            "open. Tavri Lab still holds the whole project with every change made to it, but no "
                            "longer saves it under this name.")
      .arg(fileName);
}

}  // namespace

ProjectSession::ProjectSession(TavriLabModel& model, QObject* parent) : QObject(parent), model_(model) {
  // The project's file may be taken away while it is open: looked at after every write that
  // reaches the model and after every task.
  connect(&model_, &TavriLabModel::storageUpdated, this, &ProjectSession::queueProjectFileCheck);
  connect(&model_, &TavriLabModel::storageLinked, this, &ProjectSession::queueProjectFileCheck);
  connect(&model_, &TavriLabModel::storageChanged, this, [this] { projectFileGoneTold_ = false; });
  connect(&TaskProcessor::instance(), &TaskProcessor::finishedTask, this,
          [this](const std::shared_ptr<Task>& task) { afterTask(task, true); }, Qt::QueuedConnection);
}

ProjectSession::~ProjectSession() = default;

void ProjectSession::setDialogParent(QWidget* parent) {
  dialogParent_ = parent;
}

void ProjectSession::setAutoConvertFileVersion(bool autoConvert) {
  autoConvertFileVersion_ = autoConvert;
}

void ProjectSession::setSuppressNetworkWarning(bool suppress) {
  suppressNetworkWarning_ = suppress;
}

void ProjectSession::setAutosaveBookmarkSwitch(std::function<bool()> on) {
  autosaveBookmark_ = std::move(on);
}

void ProjectSession::setBusy(Busy busy) {
  busy_ = std::move(busy);
}

void ProjectSession::setRootLayout(RootLayout layout) {
  rootLayout_ = std::move(layout);
}

bool ProjectSession::refusesOpeningForTasks() {
  if (!projectSessionTasksPending()) return false;
  NotificationManager::instance().postWarning(tr("You can not open a new file while tasks are running"),
                                              ProjectSessionTaskWarningSeconds);
  return true;
}

void ProjectSession::open(const QString& file) {
  // A lock held by this very thread fails to be taken as well (POSIX try-lock).
  std::unique_lock<std::mutex> lock(openMutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    // Only a nested event loop of a running open can get here.
    projectSessionLog.warning() << "Another file is being opened, not opening " << file.toStdString();
    return;
  }
  const OpeningFollowUp::Leaving leaving(model_.getOpeningFollowUp());
  if (refusesOpeningForTasks()) return;
  const QString path = QDir::toNativeSeparators(file);
  projectSessionLog.info() << "Opening file " << path.toStdString();
  // A project whose file has gone is not at its name: a new file there is another project.
  if (model_.getStorage() && model_.getStorage()->isFileAtItsPath() &&
      projectSessionIsOpenFile(model_.getStorage()->getFileName(), path)) {
    projectSessionLog.info() << "File is already opened";
    return;
  }
  if (savedCopy_ != path && !mayCloseProject()) return;
  savedCopy_.clear();

  // The open project stays until the new file has opened: a file that is no project, or one the
  // user declines to convert, costs the user nothing. It is left once the file has opened, while
  // the new project's update runs, if it needs one.
  std::vector<tavri::ms::MzRange::Range> previousRanges;
  const auto leaveOpenProject = [this, &previousRanges] {
    createAutosaveBookmark();
    auto& images = model_.getSpectraGroupModel().getMzImageModels();
    for (std::size_t k = 0; k < images.size(); ++k) {
      const auto& range = images.at(static_cast<int>(k))->getMzRange();
      if (!range.empty()) previousRanges.push_back(range);
    }
    resetModel();
    Q_EMIT leftForAnother();
  };
  // The update's flush waits for the opening's own (see below).
  auto storage = StorageOpenAndMigrationAssistant::open(path, autoConvertFileVersion_, suppressNetworkWarning_,
                                                        leaveOpenProject,
                                                        StorageOpenAndMigrationAssistant::UpdateFlush::BY_CALLER);
  if (!storage) {
    projectSessionLog.info() << "Open File Failed";
    return;
  }
  // The root region's images are laid out beside the model's binding, which draws nothing: its
  // view item then finds the layout in the view-data cache. Joined before that item is made,
  // and by the future on any way out, while this opening holds the storage and no leaving can
  // clear the cache.
  std::future<void> rootLayout;
  if (rootLayout_) {
    rootLayout = std::async(
        std::launch::async,
        [layout = rootLayout_, root = storage->getRootRegion(),
         registration = TavriLabModel::initialRegistrationOf(storage->getRegistrations())] {
          if (!root || !registration) return;
          try {
            layout(root->getSharedSpots(), registration);
          } catch (const std::exception& e) {
            // The view item meets the same fault and reports it as before.
            projectSessionLog.warning() << "The root region's images were not laid out ahead: " << e.what();
          }
        });
  }
  // The window shows the project before its flush and the root region's mean-spectrum task (a
  // snapshot of every region) run; they run before the user's first input reaches the window.
  OpeningFollowUp& followUp = model_.getOpeningFollowUp();
  followUp.hold();
  struct Release {
    OpeningFollowUp& followUp;
    ~Release() { followUp.release(); }
  } release{followUp};

  Q_EMIT opening(path);
  NotificationManager::instance().clearAll();
  storage->setDefaultMetaValue(
      "Produced by",
      (QCoreApplication::applicationName() + " Version " + QCoreApplication::applicationVersion()).toStdString());
  loadTagDictionary(storage);

  auto global = storage->getGlobalMetaInformation();
  const bool peaks = global.hasValue("SpectraType") && global.getValue("SpectraType") == "Peaks";
  Q_EMIT peakListsKnown(peaks);

  // Binding the storage also reads its interval width and processing mode.
  projectSessionLog.info() << "Initializing model...";
  model_.setStorage(storage);
  model_.flushStorageOnceShown();
  const bool squareAxis = global.hasValue("AxisType") && global.getValue("AxisType") == "Square";
  model_.setDisplayPrecision(peaks || squareAxis ? 5 : 3);

  const auto opticalImages = storage->getOpticalImages();
  for (const auto& image : opticalImages) {
    if (image->getMetaValue("Overview Image") != "true") continue;
    projectSessionLog.info() << "Loading overview image...";
    model_.getOpticalImageModel().setOpticalImage(image);
  }
  Q_EMIT opticalImagesKnown(!opticalImages.empty());

  projectSessionLog.info() << "Loading root region...";
  if (rootLayout.valid()) rootLayout.wait();
  model_.getRegions().add()->setRegion(storage->getRootRegion());

  projectSessionLog.info() << "Loading default SpectraGroup...";
  model_.getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  Q_EMIT shown(path);
  projectSessionLog.info() << "Sucessfully opened File: " << path.toStdString();
  offerAutosaveRestore();
  if (!previousRanges.empty()) offerMzImageRestore(previousRanges);
  Q_EMIT opened();
}

void ProjectSession::createAutosaveBookmark() {
  const auto storage = model_.getStorage();
  if (!storage || !autosaveBookmark_ || !autosaveBookmark_()) return;
  for (const auto& bookmark : storage->getBookmarks()) {
    if (!projectSessionIsAutosave(*bookmark)) continue;
    projectSessionLog.info() << "Removing old autosave Bookmark";
    storage->removeObject(*bookmark);
  }
  projectSessionLog.info() << "Trying to create autosave Bookmark";
  const auto write = [this, &storage] {
    const auto bookmark = model_.createBookmark(QStringLiteral("Autosave"));
    if (bookmark) {
      bookmark->setMetaValue("Autosave", "true");
      storage->flush();
      projectSessionLog.info() << "Created autosave Bookmark";
    } else {
      projectSessionLog.error() << "Failed to create autosave Bookmark";
    }
  };
  if (busy_) {
    busy_(tr("Creating autosave bookmark"), write);
  } else {
    write();
  }
}

void ProjectSession::resetModel() {
  NotificationManager::instance().clearAll();
  // The old project closes only once the model has let go of everything in it.
  const auto storage = model_.getStorage();
  model_.clear();
}

void ProjectSession::loadTagDictionary(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  projectSessionLog.info() << "Loading dictionary";
  // An unreadable dictionary is reported once and comes back bound to no project: its text stays.
  const auto dictionary = loadStorageDictionary(storage, dialogParent_);
  if (dictionary->getTags().empty()) {
    projectSessionLog.info() << "Dictionary is empty, initializing";
    dictionary->addTag(tr("Project 1").toStdString());
    dictionary->addTag(tr("Project 2").toStdString());
    // Made again by the next opening if a crash loses it: it waits for the opening's later flushes.
    dictionary->saveUnflushed();
  }
  projectSessionLog.info() << "Successfully loaded dictionary";
}

void ProjectSession::offerAutosaveRestore() {
  projectSessionLog.info() << "Checking for autosave Bookmark";
  std::shared_ptr<tavri::ms::Bookmark> autosave;
  for (const auto& bookmark : model_.getStorage()->getBookmarks()) {
    if (projectSessionIsAutosave(*bookmark)) {
      autosave = bookmark;
      break;
    }
  }
  if (!autosave) {
    projectSessionLog.info() << "No autosave Bookmark available";
    return;
  }
  const std::string id = autosave->getId();
  Q_EMIT offered(tr("You can continue your work where you stopped last time."), tr("Restore previous session"),
                 [this, id] {
                   const auto storage = model_.getStorage();
                   // The bookmark may be gone by now, or another project open.
                   const auto bookmark =
                       storage ? std::dynamic_pointer_cast<tavri::ms::Bookmark>(storage->getObject(id)) : nullptr;
                   if (!bookmark) {
                     projectSessionLog.warning() << "The autosave bookmark " << id << " is gone";
                     return;
                   }
                   model_.restoreBookmark(bookmark);
                 });
}

void ProjectSession::offerMzImageRestore(const std::vector<tavri::ms::MzRange::Range>& ranges) {
  const QString text = tr("Restore previous  m/z images");
  Q_EMIT offered(text, text, [this, ranges] {
    if (!model_.getStorage()) {
      projectSessionLog.warning() << "Restore previous  m/z images needs an open project";
      return;
    }
    auto& images = model_.getSpectraGroupModel().getMzImageModels();
    for (const auto& range : ranges) images.add()->setMzRange(range);
  });
}

bool ProjectSession::unload() {
  const OpeningFollowUp::Leaving leaving(model_.getOpeningFollowUp());
  if (!mayCloseProject()) return false;
  resetModel();
  return true;
}

bool ProjectSession::close() {
  std::unique_lock<std::mutex> lock(openMutex_, std::try_to_lock);
  if (!lock.owns_lock() || closing_) return false;
  const OpeningFollowUp::Leaving leaving(model_.getOpeningFollowUp());
  closing_ = true;
  if (projectSessionTasksPending()) {
    prompts().information(dialogParent_, tr("Cannot Close Tavri Lab"),
                          tr("Cancel all scheduled or working tasks before exit"), QMessageBox::Ok);
    closing_ = false;
    return false;
  }
  if (!mayCloseProject()) {
    closing_ = false;
    return false;
  }
  TaskProcessor::instance().stopThread();
  createAutosaveBookmark();
  model_.clear();
  return true;
}

void ProjectSession::queueProjectFileCheck() {
  if (projectFileCheckQueued_) return;
  projectFileCheckQueued_ = true;
  QMetaObject::invokeMethod(this, &ProjectSession::checkProjectFile, Qt::QueuedConnection);
}

void ProjectSession::checkProjectFile() {
  projectFileCheckQueued_ = false;
  const auto storage = model_.getStorage();
  if (!storage || projectFileGoneTold_ || closing_) return;
  {
    // Not in the middle of an opening or over another dialog: the next write, task or the
    // exit asks then.
    std::unique_lock<std::mutex> lock(openMutex_, std::try_to_lock);
    if (!lock.owns_lock() || QGuiApplication::modalWindow()) return;
  }
  if (storage->isFileAtItsPath()) return;
  projectFileGoneTold_ = true;
  const QString fileName = QString::fromStdString(storage->getFileName());
  projectSessionLog.warning() << "The project file " << fileName.toStdString() << " no longer exists";
  const auto answer = prompts().warning(dialogParent_, tr("Project File Missing"),
                                        projectSessionFileGone(fileName) + "\n\n" +
                                            tr("Save the project to a new file now?"),
                                        QMessageBox::Save | QMessageBox::Ignore, QMessageBox::Save);
  if (answer != QMessageBox::Save) return;
  savedCopy_ = saveProjectCopy();
  savedCopyBehind_ = !savedCopy_.isEmpty() && projectSessionTasksPending();
  afterTask(nullptr, false);
}

bool ProjectSession::mayCloseProject() {
  const auto storage = model_.getStorage();
  if (!storage || storage->isFileAtItsPath()) return true;
  const QString fileName = QString::fromStdString(storage->getFileName());
  projectSessionLog.warning() << "Closing the project whose file " << fileName.toStdString() << " no longer exists";
  const auto answer = prompts().warning(
      dialogParent_, tr("Project File Missing"),
      projectSessionFileGone(fileName) + "\n\n" +
          tr("Unless the file was moved, closing the project now loses it. Save the project to a new file first?"),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Discard) {
    projectSessionLog.warning() << "The user left the project without saving it";
    return true;
  }
  // A save that was cancelled or failed keeps the project open.
  return answer == QMessageBox::Save && !saveProjectCopy().isEmpty();
}

QString ProjectSession::saveProjectCopy() {
  const auto storage = model_.getStorage();
  const QFileInfo open(QString::fromStdString(storage->getFileName()));
  const QString copy = getSaveFileNameWithLastDir(dialogParent_, tr("Save Project As"), open.absolutePath(),
                                                  open.fileName(), tr("Tavri Lab File (*.tvl);;All Files (*.*)"));
  if (copy.isEmpty()) return QString();
  const QString path = QDir::toNativeSeparators(copy);
  return copyProjectTo(path) ? path : QString();
}

bool ProjectSession::copyProjectTo(const QString& path) {
  try {
    model_.getStorage()->saveCopy(path.toStdString());
  } catch (const std::exception& e) {
    projectSessionLog.error() << "Cannot save the project to " << path.toStdString() << ": " << e.what();
    prompts().critical(dialogParent_, tr("Error"),
                       tr("The project could not be saved to %1: %2").arg(path, QString::fromUtf8(e.what())),
                       QMessageBox::Ok);
    // Asked again at the next write.
    projectFileGoneTold_ = false;
    return false;
  }
  projectSessionLog.info() << "Saved the project to " << path.toStdString();
  return true;
}

void ProjectSession::afterTask(const std::shared_ptr<Task>& finished, bool again) {
  if (savedCopy_.isEmpty()) {
    queueProjectFileCheck();
    return;
  }
  if (closing_) return;
  if (projectSessionTasksPending()) {
    // The worker lets go of a task right after telling of its end: once more then. Any other
    // task still works on the project whose file has gone, and its end opens the copy.
    if (again && finished && TaskProcessor::instance().isCurrentTask(finished)) {
      QMetaObject::invokeMethod(this, [this, finished] { afterTask(finished, false); }, Qt::QueuedConnection);
    }
    return;
  }
  // The tasks went on writing to the project after the copy was taken: their results go too.
  if (std::exchange(savedCopyBehind_, false) && !copyProjectTo(savedCopy_)) {
    savedCopy_.clear();
    return;
  }
  // A copy: the open clears the name it is given.
  const QString copy = savedCopy_;
  open(copy);
}
