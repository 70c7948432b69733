#include "tavri/ms/storage/hdf5/SchemaUpgrade.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tavri/Callback.h"
#include "tavri/ms/storage/hdf5/AddRegionPolygonsChange.h"
#include "tavri/ms/storage/hdf5/Change2015b.h"
#include "tavri/ms/storage/hdf5/Change2015bBugFix.h"
#include "tavri/ms/storage/hdf5/ComponentAnalysisTypesChange.h"
#include "tavri/ms/storage/hdf5/EmptyChange.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/FileNotFoundException.h"
#include "tavri/ms/storage/hdf5/FtAxisType.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/ImpossibleChange.h"
#include "tavri/ms/storage/hdf5/JoinConsecutiveChange.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/LessHardLinksChange.h"
#include "tavri/ms/storage/hdf5/NormalizationBugfixChange.h"
#include "tavri/ms/storage/hdf5/NormalizationTargetValuesChange.h"
#include "tavri/ms/storage/hdf5/RenamePropertyToAttributeChange.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"
#include "tavri/ms/storage/hdf5/SchemaVersion.h"
#include "tavri/ms/storage/hdf5/SeparateIdFromPathChange.h"
#include "tavri/ms/storage/hdf5/SnapshotInfoChange.h"
#include "tavri/ms/storage/hdf5/TagToPropertyRegionChange.h"
#include "tavri/platform/WholeFileLock.h"
#include "tavri/ms/storage/hdf5/MigrationLogger.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::storage::hdf5 {

namespace {

constexpr char kSchemaUpgradeCopySuffix[] = ".converting";
constexpr std::uint64_t kSchemaUpgradeFirstConvertible = 16;

// Keeps every other opening of a project file away while a copy of it is converted, without
// opening it with HDF5 (which would mark it as open in the bytes that are copied). The file is
// open only for reading, so the conversion cannot change a byte of it, killed or not: the read
// lock keeps every HDF5File out (they take write locks), and an exclusive flock, which works on
// a read-only descriptor, keeps a second conversion out.
class SchemaUpgradeFileLock {
public:
  explicit SchemaUpgradeFileLock(const std::string& fileName) {
    handle_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) {
      const int error = errno;
      if (error == ENOENT) throw FileNotFoundException();
      throw Hdf5Exception("Cannot open file " + fileName + " for converting it: " +
                          std::generic_category().message(error));
    }
    if (platform::lockWholeFile(handle_) != 0 || ::flock(handle_, LOCK_EX | LOCK_NB) != 0) {
      ::close(handle_);
      throw FileLockedException(fileName);
    }
  }
  ~SchemaUpgradeFileLock() {
    platform::unlockWholeFile(handle_);
    ::close(handle_);
  }
  SchemaUpgradeFileLock(const SchemaUpgradeFileLock&) = delete;
  SchemaUpgradeFileLock& operator=(const SchemaUpgradeFileLock&) = delete;

private:
  int handle_ = -1;
};

void schemaUpgradeRemoveCopy(const std::string& copyName) {
  std::error_code error;
  std::filesystem::remove(copyName, error);
  if (error) getMigrationLogger().error() << "Cannot remove " << copyName << ": " << error.message();
}

// The converted copy reaches the disk before it takes the file's name.
void schemaUpgradeSync(const std::string& fileName) {
  const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = handle >= 0 && ::fsync(handle) == 0;
  const int error = errno;
  if (handle >= 0) ::close(handle);
  if (!synced) {
    throw Hdf5Exception("Cannot write the converted file " + fileName + " to disk: " +
                        std::generic_category().message(error));
  }
}

}  // namespace

ChangeList createChangeList() {
  ChangeList changes;
  for (std::uint64_t version = 0; version < kSchemaUpgradeFirstConvertible; ++version) {
    changes.push_back(std::make_shared<ImpossibleChange>());
  }
  changes.push_back(std::make_shared<Change2015b>());                       // 16
  changes.push_back(std::make_shared<EmptyChange>());                       // 17
  changes.push_back(std::make_shared<Change2015bBugFix>());                 // 18
  changes.push_back(std::make_shared<NormalizationBugfixChange>());         // 19
  changes.push_back(std::make_shared<NormalizationTargetValuesChange>());   // 20
  changes.push_back(std::make_shared<AddRegionPolygonsChange>());           // 21
  changes.push_back(std::make_shared<EmptyChange>());                       // 22
  changes.push_back(std::make_shared<ComponentAnalysisTypesChange>());      // 23
  changes.push_back(std::make_shared<JoinConsecutiveChange>());             // 24
  changes.push_back(std::make_shared<FtAxisType>());                        // 25
  changes.push_back(std::make_shared<SnapshotInfoChange>());                // 26
  changes.push_back(std::make_shared<EmptyChange>());                       // 27
  changes.push_back(std::make_shared<TagToPropertyRegionChange>());         // 28
  changes.push_back(std::make_shared<SeparateIdFromPathChange>());          // 29
  changes.push_back(std::make_shared<RenamePropertyToAttributeChange>());   // 30
  changes.push_back(std::make_shared<LessHardLinksChange>());               // 31
  return changes;
}

std::uint64_t readSchemaVersion(const HDF5File& file) {
  std::uint64_t version = 0;
  file.readValue(Hdf5Path().append(kVersion), version);
  return version;
}

void writeSchemaVersion(HDF5File& file, std::uint64_t version) { file.writeValue(Hdf5Path().append(kVersion), version); }

bool needsSchemaUpgrade(const HDF5File& file) { return readSchemaVersion(file) < getCurrentSchemaVersion(); }

ChangeResult runChanges(const ChangeList& changes, HDF5File& file, Callback& callback) {
  const std::uint64_t stored = readSchemaVersion(file);
  const std::uint64_t count = changes.size();
  // The steps walk the groups down recursively: a group that is its own descendant through a
  // hard link would never let them end. The walk refuses it before any step changes the file.
  if (stored < count) file.walkGroups(Hdf5Path(), [](const HDF5File::GroupVisit&) { return true; });
  // A region naming a spot the project does not have would be refused only when first read,
  // after the converted copy had replaced the original.
  if (stored < count) checkLegacyRegionSpots(file);
  for (std::uint64_t version = stored; version < count; ++version) {
    const std::string target = std::to_string(version + 1);
    callback.status(version - stored, count - stored, "Converting into version " + target);
    const ChangeResult result = changes[version]->apply(file);
    if (!result.success) {
      if (version > stored) file.flushAndCollect();  // the versions reached are kept
      getMigrationLogger().error() << "Change to version " << target << " -- Failed. Error message: " << result.message;
      callback.error("Change to version " + target + " failed. Error message: " + result.message);
      return result;
    }
    writeSchemaVersion(file, version + 1);
    getMigrationLogger().info() << "Change to version " << target << " -- Ok";
  }
  // Reported done below: the converted file must survive a crash from then on.
  if (stored < count) file.flushAndCollect();
  callback.finished();
  return {};
}

ChangeResult convertProjectFile(const std::string& fileName, Callback& callback) {
  const SchemaUpgradeFileLock lock(fileName);
  const std::string copyName = fileName + kSchemaUpgradeCopySuffix;
  try {
    // The last saved state is what is converted; a journal beside an old copy belongs to no file.
    JournaledFile::rollBack(fileName);
    JournaledFile::removeJournal(copyName);
  } catch (const std::runtime_error& error) {
    throw Hdf5Exception("Cannot convert " + fileName + ": " + error.what());
  }
  try {
    // The converted project gets the stamp of a new one: its journals find it wherever it goes.
    JournaledFile::copyStamped(fileName, copyName);
  } catch (const std::system_error& error) {
    schemaUpgradeRemoveCopy(copyName);
    throw Hdf5Exception("Cannot copy " + fileName + " for converting it: " + error.code().message());
  }
  try {
    const ChangeList changes = createChangeList();
    ChangeResult result;
    bool converted = false;
    {
      HDF5File copy(copyName, false);
      const std::uint64_t stored = readSchemaVersion(copy);
      result = runChanges(changes, copy, callback);
      converted = result.success && stored < changes.size();
    }
    if (!converted) {
      schemaUpgradeRemoveCopy(copyName);
      return result;
    }
    schemaUpgradeSync(copyName);
    std::error_code renameError;
    std::filesystem::rename(copyName, fileName, renameError);
    if (renameError) {
      throw Hdf5Exception("Cannot replace " + fileName + " by its converted copy: " + renameError.message());
    }
    return result;
  } catch (...) {
    schemaUpgradeRemoveCopy(copyName);
    throw;
  }
}

}  // namespace tavri::ms::storage::hdf5
