/*
 * Opens a project file for the user and brings it up to date on the way. open repeats tryOpen as
 * long as a pass ends in a conversion, so a converted file goes through the whole opening again.
 * tryOpen checks the file and its drive, opens the storage and has migrate update the content; a
 * wrong schema version leads to convert instead, which works on the closed file. Errors of the
 * file are turned into messages by reportFailure and give no storage, while an exception from the
 * caller's opened call is kept and passed on to the caller.
 */
#include "Storage/StorageOpenAndMigrationAssistant.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <charconv>
#include <exception>
#include <string>

#include "Common/Stylesheet.h"
#include "Common/platform/DriveTypeProbe.h"
#include "Common/platform/WriteProtection.h"
#include "Common/prompts/Prompts.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/FileNotFoundException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/ms/storage/hdf5/IncompleteImportException.h"
#include "tavri/ms/storage/hdf5/InterruptedSaveException.h"
#include "tavri/ms/storage/hdf5/JournalSetAsideException.h"
#include "tavri/ms/storage/hdf5/NotHdf5Exception.h"
#include "tavri/ms/storage/hdf5/NotTavriFormatException.h"
#include "tavri/ms/storage/hdf5/SchemaUpgrade.h"
#include "tavri/ms/storage/hdf5/WrongSchemaVersionException.h"
#include "tavri/ms/storage/migration/StorageMigration.h"
#include "tavri/utils/DiskSpace.h"
#include "tavri/utils/DriveType.h"
#include "tavri/utils/Logger.h"

namespace {

using tavri::ms::storage::hdf5::HDF5File;
using tavri::ms::storage::hdf5::Hdf5Path;

const tavri::utils::Logger storageOpenAndMigrationAssistantLog("StorageOpenAndMigrationAssistant");
// The key under which the count is stored in the project itself. With another key, the counts
// already saved in existing files would no longer be found.
constexpr char kStorageOpenNetworkCount[] = "NetworkOpenedCount";

std::string storageOpenUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

void storageOpenWarning(QWidget* parent, const QString& text) {
  prompts().warning(parent, QObject::tr("Warning"), text, QMessageBox::Ok);
}

// A count that is no number counts as none, as a missing one does.
int storageOpenReadCount(const tavri::ms::MetaInformation& global) {
  if (!global.hasValue(kStorageOpenNetworkCount)) return 0;
  const std::string text = global.getValue(kStorageOpenNetworkCount);
  int count = 0;
  // The whole text must be a number that is not negative: "12" gives 12, while "12x" stops at the
  // x, "-3" is below zero, and an empty or too large text sets the error, so these all count as 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count < 0) {
    storageOpenAndMigrationAssistantLog.warning() << "Ignoring the unreadable " << kStorageOpenNetworkCount << " \""
                                                  << text << "\"";
    return 0;
  }
  return count;
}

// Read-only, so that asking leaves a refused file as it was.
bool storageOpenHasBugTag(const QString& path) {
  const HDF5File file(storageOpenUtf8(path), HDF5File::Access::ReadOnly);
  return file.hasTag(Hdf5Path(), tavri::ms::storage::hdf5::kAffectedByBug);
}

}  // namespace

// The returned pointer is null when the user declines or the file cannot be opened, so callers
// must test it.
std::shared_ptr<tavri::ms::IStorage> StorageOpenAndMigrationAssistant::open(const QString& path, bool autoConvert,
                                                                           bool suppressNetworkWarning,
                                                                           const OpenedCall& opened, UpdateFlush flush) {
  OpenResult result = tryOpen(path, autoConvert, suppressNetworkWarning, OpenState::FIRST_ATTEMPT, opened, flush);
  // Only a finished conversion leads to another pass. Passing CONVERTED on keeps tryOpen from
  // asking about the network drive a second time for the same file.
  while (result.state == OpenState::CONVERTED) {
    result = tryOpen(path, autoConvert, suppressNetworkWarning, OpenState::CONVERTED, opened, flush);
  }
  return result.storage;
}

StorageOpenAndMigrationAssistant::OpenResult StorageOpenAndMigrationAssistant::tryOpen(QString path, bool autoConvert,
                                                                                        bool suppressNetworkWarning,
                                                                                        OpenState previousState,
                                                                                        const OpenedCall& opened,
                                                                                        UpdateFlush flush) {
  QWidget* parent = QApplication::activeWindow();
  storageOpenAndMigrationAssistantLog.info() << "Opening File: " << storageOpenUtf8(path);

  // Tested before anything else, because opening may write to the file: the network count, the
  // update of the content and the conversion all do.
  if (WriteProtection::isWriteProtected(path)) {
    storageOpenAndMigrationAssistantLog.info() << "File is write-protected, cannot work with write-protected files";
    storageOpenWarning(parent, QObject::tr("This file is write-protected, cannot work with write-protected files. "
                                           "Please, unset read-only mode for the file or move move it to a "
                                           "non-read-only media."));
    return {};
  }

  const tavri::utils::DriveType drive = DriveTypeProbe::probe(path);
  storageOpenAndMigrationAssistantLog.info() << "File is located on a " << drive << " drive";
  const bool fromNetworkOrRemovable =
      drive == tavri::utils::DriveType::Network || drive == tavri::utils::DriveType::Removable;
  if (fromNetworkOrRemovable) {
    // The user is asked once for each call of open. When the question is skipped, the log entry
    // below is still written.
    if (previousState != OpenState::CONVERTED && !suppressNetworkWarning) {
      QMessageBox box(QMessageBox::Warning, QObject::tr("Warning"),
                      QObject::tr("Opening files from network or removable drives is not recommended and can cause "
                                  "damage to the file."),
                      QMessageBox::NoButton, parent);
      // Neither button has the reject role: the box has no escape, only the two answers.
      QPushButton* cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::ActionRole);
      QPushButton* openAnyway = box.addButton(QObject::tr("Open anyway"), QMessageBox::AcceptRole);
      // Cancel is the default, so pressing Enter without reading does not open the file.
      box.setDefaultButton(cancel);
      prompts().exec(box);
      // Compared with the one button that agrees, so every other way out of the box counts as a
      // refusal.
      if (box.clickedButton() != openAnyway) return {};
    }
    storageOpenAndMigrationAssistantLog.warning() << "Opening file from network or removable drive";
  }

  // The conversion is only noted in the handler and done after the try block. By then the storage
  // declared inside is released, and an error of the conversion meets its own handler.
  bool convertible = false;
  // The caller's failure is its own, not the file's: it leaves after the project is closed again.
  std::exception_ptr openedFailure;
  // This wrapper lets no exception out, since it may be run by the event loop of the progress
  // dialog, through which an exception must not pass. It is never an empty function itself, so the
  // test for a missing callback has to be made in here.
  const auto callOpened = [&opened, &openedFailure] {
    if (!opened) return;
    try {
      opened();
    } catch (...) {
      openedFailure = std::current_exception();
    }
  };
  try {
    // Declared in here: a failure after the storage was made closes it again.
    std::shared_ptr<tavri::ms::IStorage> storage = tavri::ms::storage::hdf5::HDF5Storage::open(storageOpenUtf8(path));
    // The cast to double comes before the divisions, so fractions survive: 1572864 bytes are
    // logged as 1.5 Megabytes.
    storageOpenAndMigrationAssistantLog.info()
        << "Filesize: " << static_cast<double>(QFileInfo(path).size()) / 1024 / 1024 << " Megabytes";
    storageOpenAndMigrationAssistantLog.info()
        << "Available Diskspace: " << static_cast<double>(tavri::utils::getFreeDiskSpace(storageOpenUtf8(path))) / 1024 / 1024 / 1024
        << " Gigabytes";

    // A local copy: the raised count reaches the project only through setGlobalMetaInformation.
    tavri::ms::MetaInformation global = storage->getGlobalMetaInformation();
    int count = storageOpenReadCount(global);
    // Only network and removable drives raise the count, but a count from before is logged on any
    // drive. A stored "3" becomes 4 when opened from the network; opened later from a local disk
    // it stays 4 and is logged as such.
    if (fromNetworkOrRemovable) {
      ++count;
      global.setValue(kStorageOpenNetworkCount, std::to_string(count));
      storage->setGlobalMetaInformation(global);
    }
    migrate(storage, callOpened, flush);
    // With a failure noted, the storage is not returned. It goes out of scope at the end of the
    // block, and the exception is thrown again after that.
    if (!openedFailure) {
      if (count > 0) {
        storageOpenAndMigrationAssistantLog.info()
            << "File was opened from network or removable drive " << count << " times";
      }
      return {storage, OpenState::OPENED};
    }
  } catch (const tavri::ms::storage::hdf5::WrongSchemaVersionException& e) {
    storageOpenAndMigrationAssistantLog.info() << e.what();
    // Not yet a failure: convert finds out whether this version can be upgraded.
    convertible = true;
  } catch (...) {
    reportFailure(path, parent);
    return {};
  }
  if (openedFailure) std::rethrow_exception(openedFailure);
  if (!convertible) return {};
  try {
    // A declined or failed conversion also passes through here, with a state other than CONVERTED,
    // which ends the loop in open.
    return {nullptr, convert(path, autoConvert, parent)};
  } catch (...) {
    reportFailure(path, parent);
    return {};
  }
}

// Brings an older file to the current schema, after asking unless autoConvert is set. Returns
// CONVERTED only when the file was really replaced, which makes open try it again; every other
// outcome is FAILED.
StorageOpenAndMigrationAssistant::OpenState StorageOpenAndMigrationAssistant::convert(const QString& path,
                                                                                      bool autoConvert,
                                                                                      QWidget* parent) {
  bool upgradable = false;
  bool hadBugTag = false;
  {
    // The block closes the file again before the user is asked and before the conversion replaces
    // it.
    const HDF5File file(storageOpenUtf8(path), HDF5File::Access::ReadOnly);
    upgradable = tavri::ms::storage::hdf5::needsSchemaUpgrade(file);
    // Remembered from before the conversion, to tell a tag that the conversion sets from one the
    // file already had.
    hadBugTag = file.hasTag(Hdf5Path(), tavri::ms::storage::hdf5::kAffectedByBug);
  }
  if (!upgradable) {
    storageOpenWarning(parent, QObject::tr("This file has an unsupported format version and cannot be converted to a "
                                           "suitable format."));
    return OpenState::FAILED;
  }
  if (!autoConvert) {
    const auto answer = prompts().question(
        parent, QObject::tr("Question"),
        QObject::tr("This file was created with an older version of Tavri Lab and needs to be converted. Attention, "
                    "if you convert the file, you will not be able to open it in older versions of Tavri Lab "
                    "anymore. Convert to the new format?"),
        QMessageBox::Yes | QMessageBox::No);
    // Anything but a clear Yes leaves the file untouched.
    if (answer != QMessageBox::Yes) return OpenState::FAILED;
  }

  tavri::ms::storage::hdf5::ChangeResult result;
  result.success = false;  // stays so when the conversion throws (the dialog shows the error)
  {
    // The block ends the dialog before a notice may be shown. The work writes result by reference,
    // and it is read only after run has returned.
    ProgressReportDialog dialog(parent);
    dialog.disableCancel();
    // On a copy that replaces the file only when every step succeeded: a failure leaves it as it was.
    dialog.run([&] { result = tavri::ms::storage::hdf5::convertProjectFile(storageOpenUtf8(path), dialog.getCallback()); },
               0);
  }
  if (!result.success) {
    storageOpenAndMigrationAssistantLog.info() << "Conversion failed: " << result.message;
    return OpenState::FAILED;
  }
  // The notice is for a tag that is new: absent before and present now shows it, present before
  // does not. In the latter case the file is not even opened again, as the first condition already
  // fails.
  if (!hadBugTag && storageOpenHasBugTag(path)) showConversionNotice();
  return OpenState::CONVERTED;
}

// Calls opened on both paths: directly when nothing is to be done, otherwise through
// updateStorage, which lets it run during the update. Returns false only when an update was needed
// and did not succeed.
bool StorageOpenAndMigrationAssistant::migrate(const std::shared_ptr<tavri::ms::IStorage>& storage,
                                               const OpenedCall& opened, UpdateFlush flush) {
  // One look at the project decides; the update then runs the steps without asking again.
  tavri::ms::storage::migration::StorageMigration migration(storage);
  // Most projects need nothing: no dialog for them.
  if (!migration.isNeeded()) {
    storageOpenAndMigrationAssistantLog.info() << "Storage does not require any migration.";
    if (opened) opened();
    return true;
  }
  storageOpenAndMigrationAssistantLog.info() << "Storage needs migration. Running...";
  if (!updateStorage(migration, storage, opened, flush)) {
    storageOpenAndMigrationAssistantLog.warning() << "Storage migration failed.";
    return false;
  }
  storageOpenAndMigrationAssistantLog.info() << "Storage migration has been done.";
  return true;
}

bool StorageOpenAndMigrationAssistant::updateStorage(tavri::ms::storage::migration::StorageMigration& migration,
                                                     const std::shared_ptr<tavri::ms::IStorage>& storage,
                                                     const OpenedCall& opened, UpdateFlush flush) {
  TAVRI_ASSERT_NOT_NULL(storage);
  // Stays false unless the work gets as far as the result of run, so work that breaks off early
  // counts as not migrated.
  bool migrated = false;
  ProgressReportDialog dialog(QApplication::activeWindow());
  dialog.disableCancel();
  auto& callback = dialog.getCallback();
  const std::string status = QObject::tr("Updating storage for newest features.").toStdString();
  // The GUI thread only waits while the update runs: the caller's work is done meanwhile. Posted
  // before the work starts, it comes before the work's reports, and so before the dialog ends.
  bool openedCalled = false;
  // Reached by two ways, the queued call and the direct one after run, and the flag lets only the
  // first through. Both happen in the dialog's thread, so the flag needs no lock. It is set before
  // the call, so that a call coming in while opened is still running does not start it again.
  const auto callOpened = [&opened, &openedCalled] {
    if (openedCalled) return;
    openedCalled = true;
    if (opened) opened();
  };
  // The dialog is the context of the queued call: if it is destroyed first, the call is dropped,
  // so the references to local variables are not used after this method has ended.
  QMetaObject::invokeMethod(&dialog, callOpened, Qt::QueuedConnection);
  dialog.run(
      [&] {
        // Told from the work: starting the run resets the dialog.
        callback.status(0, 0, status);
        migrated = migration.run();
        // What the update wrote must survive a crash once it is reported done.
        if (migrated && flush == UpdateFlush::NOW) storage->flush();
        callback.finished();
      },
      0);
  // Makes up for a queued call that was not delivered while the dialog ran; otherwise it does
  // nothing.
  callOpened();
  return migrated;
}

// Used for errors the user can do little about. The message is general, and the details are only
// in the log, which the callers write first.
void StorageOpenAndMigrationAssistant::showUnexpectedError() {
  prompts().critical(QApplication::activeWindow(), QObject::tr("Error"),
                        QObject::tr("Unexpected error occurred while accessing the dataset. Please, contact Tavri "
                                    "support to solve the problem."),
                        QMessageBox::Ok);
}

// Two steps: a short notice, and the long explanation only for a user who asks for it with the
// extra button.
void StorageOpenAndMigrationAssistant::showConversionNotice() {
  QMessageBox notice(QMessageBox::Information, "Information",
                     "<p>The file change just performed corrects a software bug of earlier releases of Tavri Lab "
                     "(up to 2016r) which may have affected some of the analysis results in this file.</p>"
                     "<p>Results which may potentially be affected are highlighted in the software.</p>",
                     QMessageBox::NoButton);
  notice.setTextFormat(Qt::RichText);
  // Kept because clickedButton is compared with this pointer after the box has closed.
  QPushButton* more = notice.addButton("Show more information", QMessageBox::RejectRole);
  notice.addButton(QMessageBox::Ok);
  prompts().exec(notice);
  if (notice.clickedButton() != more) return;

  QMessageBox details(QMessageBox::Information, "Information",
                      "<p>Tavri Lab 2017r fixes a bug of the releases up to 2016r that affected the normalization "
                      "options \"Root Mean Square\" and \"Median\".</p>"
                      "<p>The options \"No Normalization\" and \"Total Ion Count\", all results of the tool "
                      "\"Normalization to Peak\" and the release lines 2014 and 2015 are not affected. If you used "
                      "only \"No Normalization\" or \"Total Ion Count\", nothing is to be done.</p>"
                      "<p>Results created with the \"Root Mean Square\" or \"Median\" normalization may be affected. "
                      "They are highlighted in the software with the words \"potentially invalid\" and should be "
                      "re-created or verified.</p>"
                      "<p>If you have questions, please contact the "
                      "<a href=\"mailto:support@tavrilab.example?subject=Normalization%20bug%20fix\">Tavri Lab "
                      "support</a>.</p>",
                      QMessageBox::Ok);
  details.setTextFormat(Qt::RichText);
  details.setStyleSheet(tavrilab::Stylesheet().getStylesheet());
  prompts().exec(details);
}

// May only be called while an exception is being handled: the bare throw raises that exception
// again to sort it by type, and without one the program would terminate. This way both handlers in
// tryOpen share one list of messages.
void StorageOpenAndMigrationAssistant::reportFailure(const QString& path, QWidget* parent) {
  namespace hdf5 = tavri::ms::storage::hdf5;
  try {
    // The handlers are tried from top to bottom, so a new specific type belongs above
    // Hdf5Exception and std::exception; below a handler for its base class it would never be
    // reached.
    throw;
  } catch (const hdf5::NotHdf5Exception& e) {
    storageOpenAndMigrationAssistantLog.info() << e.what();
    storageOpenWarning(parent, QObject::tr("This file is not HDF5 file."));
  } catch (const hdf5::NotTavriFormatException& e) {
    storageOpenAndMigrationAssistantLog.info() << e.what();
    storageOpenWarning(parent, QObject::tr("This file is not a Tavri Lab file."));
  } catch (const hdf5::FileNotFoundException& e) {
    storageOpenAndMigrationAssistantLog.info() << e.what();
    storageOpenWarning(parent, QObject::tr("File %1 not found.").arg(path));
  } catch (const hdf5::FileLockedException& e) {
    storageOpenAndMigrationAssistantLog.info() << e.what();
    storageOpenWarning(parent, QObject::tr("The file is opened in another instance and cannot be opened twice."));
  } catch (const hdf5::IncompleteImportException& e) {
    // The storage's own words say what happened and what to do.
    storageOpenAndMigrationAssistantLog.info() << e.what();
    // Shown as the exception words it, read as UTF-8 and without translation, unlike the fixed
    // texts above.
    storageOpenWarning(parent, QString::fromUtf8(e.what()));
  } catch (const hdf5::JournalSetAsideException& e) {
    // Also where the journal that might restore the project was kept.
    storageOpenAndMigrationAssistantLog.info() << e.what();
    storageOpenWarning(parent, QString::fromUtf8(e.what()));
  } catch (const hdf5::InterruptedSaveException& e) {
    // Which journal is missing, and what the user can do.
    storageOpenAndMigrationAssistantLog.info() << e.what();
    storageOpenWarning(parent, QString::fromUtf8(e.what()));
  } catch (const hdf5::DiskFullException& e) {
    // The log has the failed write; the user learns what to do and that nothing was lost.
    storageOpenAndMigrationAssistantLog.error() << "Cannot open file, the disk is full: " << e.what();
    prompts().critical(parent, QObject::tr("Error"),
                       QObject::tr("The project cannot be opened: the disk that holds it is full. The project is "
                                   "kept as it was last saved. Free some space on the disk and open it again."),
                       QMessageBox::Ok);
  } catch (const hdf5::Hdf5Exception& e) {
    // From here on the cause is not known more closely: the log gets what the exception tells, and
    // the user gets the general message.
    storageOpenAndMigrationAssistantLog.info() << "Cannot open file, unexpected Hdf5Exception: " << e.what();
    showUnexpectedError();
  } catch (const std::exception& e) {
    storageOpenAndMigrationAssistantLog.info() << "Cannot open file, unexpected std::exception: " << e.what();
    showUnexpectedError();
  } catch (...) {
    // Something that is not a std::exception has no text to log, so only the fact itself is
    // recorded.
    storageOpenAndMigrationAssistantLog.info() << "Cannot open file, unexpected error of unknown type occurred.";
    showUnexpectedError();
  }
}
