/*
 * Runs the pending project updates and turns each outcome into a log entry, a callback report and
 * a bool. Control goes from the need check through the run to a flush; a false result or an
 * exception goes to migrateStorageFailed instead. True therefore means either nothing to do or
 * updated and flushed.
 */
#include "tavri/ms/storage/migration/migrateStorage.h"

#include <exception>
#include <string>

#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/storage/hdf5/MigrationLogger.h"
#include "tavri/ms/storage/migration/StorageMigration.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::storage::migration {

namespace {

// Returns false so that callers can report and leave in one statement. An empty reason, as passed
// when run() merely answers false, drops the error detail from both log and message.
bool migrateStorageFailed(Callback& callback, const std::string& reason) {
  hdf5::getMigrationLogger().warning() << "Storage migration failed.";
  std::string text = "Storage migration failed. The project is opened without the updates for the newest features.";
  if (!reason.empty()) {
    hdf5::getMigrationLogger().warning() << "Storage migration error: " << reason;
    text += " Error message: " + reason;
  }
  callback.error(text);
  return false;
}

}  // namespace

bool migrateStorage(const std::shared_ptr<IStorage>& storage, Callback& callback) {
  try {
    StorageMigration migration(storage);
    if (!migration.isNeeded()) {
      hdf5::getMigrationLogger().info() << "Storage does not require any migration.";
      // Nothing was started, so neither a status nor finished is reported.
      return true;
    }
    hdf5::getMigrationLogger().info() << "Storage needs migration. Running...";
    callback.status(0, 0, "Updating storage for newest features.");
    if (!migration.run()) return migrateStorageFailed(callback, "");
    // Reported done below: what the update wrote must survive a crash from then on.
    storage->flush();
  } catch (const std::exception& error) {
    return migrateStorageFailed(callback, error.what());
  } catch (...) {
    return migrateStorageFailed(callback, "unknown error");
  }
  hdf5::getMigrationLogger().info() << "Storage migration has been done.";
  callback.finished();
  return true;
}

}  // namespace tavri::ms::storage::migration
