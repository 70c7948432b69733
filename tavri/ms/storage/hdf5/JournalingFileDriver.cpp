#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/Hdf5FileSupport.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"

// A driver of our own rather than a wrapper around HDF5's sec2 driver: calling HDF5's public
// driver functions from inside a driver callback re-enters the library, also while H5close()
// closes files after a crash. Plain POSIX calls keep the driver out of HDF5's state.

namespace tavri::ms::storage::hdf5 {
namespace {

// HDF5 sees the first member; the rest is ours.
struct JournalingFileDriverFile {
  H5FD_t base;
  JournaledFile* file;
  haddr_t allocated;  // HDF5's end of address space
  dev_t device;
  ino_t inode;
  std::string name;
  std::shared_ptr<JournalingFileDriver::HeldWrites> held;
  // A change that failed outside HoldingFailures: HDF5 may close the file all the same.
  bool failed;
  // The owner closes the file to keep what HDF5 writes (see finishSaveOnClose).
  bool finishOnClose;
};

constexpr haddr_t kJournalingFileDriverMaxAddress = (haddr_t(1) << (8 * sizeof(off_t) - 1)) - 1;

JournalingFileDriverFile* journalingFileDriverOf(H5FD_t* file) { return reinterpret_cast<JournalingFileDriverFile*>(file); }

const JournalingFileDriverFile* journalingFileDriverOf(const H5FD_t* file) {
  return reinterpret_cast<const JournalingFileDriverFile*>(file);
}

// The files open through this driver: a file's handle is checked against them instead of asking
// HDF5 for a copy of the file's whole access list on every flush. Never destroyed: HDF5's exit
// handler closes files left open after the destructors of statics have run.
std::mutex& journalingFileDriverOpenFilesMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::set<const JournalingFileDriverFile*>& journalingFileDriverOpenFiles() {
  static auto* files = new std::set<const JournalingFileDriverFile*>;
  return *files;
}

// Openings that hold every change, by file name (holdWritesOfOpening); under the mutex above.
std::map<std::string, std::shared_ptr<JournalingFileDriver::HeldWrites>>& journalingFileDriverHeldOpenings() {
  static auto* openings = new std::map<std::string, std::shared_ptr<JournalingFileDriver::HeldWrites>>;
  return *openings;
}

// HoldingFailures alive on this thread: the driver's callbacks run on the thread of the HDF5 call.
thread_local int journalingFileDriverHolding = 0;

void journalingFileDriverPush(const char* function, hid_t minor, const std::string& text) {
  H5Epush2(H5E_DEFAULT, __FILE__, function, __LINE__, H5E_ERR_CLS, H5E_VFL, minor, "%s", text.c_str());
}

// The file's end as HDF5 sees it, held cuts and writes included.
std::uint64_t journalingFileDriverEnd(const JournalingFileDriverFile& opened) {
  std::uint64_t end = opened.file->getSize();
  if (!opened.held->holding) return end;
  for (const auto& change : opened.held->changes) {
    end = change.cut ? change.offset : std::max<std::uint64_t>(end, change.offset + change.bytes.size());
  }
  return end;
}

// Puts the held changes over what was read of the range.
void journalingFileDriverOverlay(const JournalingFileDriver::HeldWrites& held, std::uint64_t offset, std::uint64_t size,
                                 unsigned char* target) {
  const std::uint64_t stop = offset + size;
  for (const auto& change : held.changes) {
    if (change.cut) {
      if (change.offset < stop) std::fill(target + (std::max(change.offset, offset) - offset), target + size, 0);
      continue;
    }
    const std::uint64_t begin = std::max(offset, change.offset);
    const std::uint64_t end = std::min<std::uint64_t>(stop, change.offset + change.bytes.size());
    if (begin < end) std::memcpy(target + (begin - offset), change.bytes.data() + (begin - change.offset), end - begin);
  }
}

// Writes the bytes, or cuts the file at the offset, or holds the change back (see HeldWrites);
// false, with the failure pushed, where it fails.
bool journalingFileDriverChange(JournalingFileDriverFile& opened, const char* function, std::uint64_t offset,
                                std::uint64_t size, const void* bytes, bool cut) {
  JournalingFileDriver::HeldWrites& held = *opened.held;
  if (!held.holding) {
    try {
      if (cut) {
        opened.file->truncate(offset);
      } else {
        opened.file->write(offset, size, bytes);
      }
      return true;
    } catch (const std::exception& error) {
      if (journalingFileDriverHolding == 0) {
        opened.failed = true;
        pushDriverError(function, error, H5E_WRITEERROR);
        return false;
      }
      held.holding = true;
      held.diskFull = DiskFullException::isCause(error);
      held.failure = error.what();
    }
  } else if (journalingFileDriverHolding == 0 && !held.failure.empty()) {
    // What reaches the disk now would land beside changes that never will.
    journalingFileDriverPush(function, held.diskFull ? H5E_NOSPACE : H5E_WRITEERROR,
                             "Cannot write " + opened.name + ": it holds back what it could not write (" +
                                 held.failure + ")");
    return false;
  }
  const auto* first = static_cast<const unsigned char*>(bytes);
  held.changes.push_back({offset, cut ? std::vector<unsigned char>() : std::vector<unsigned char>(first, first + size), cut});
  return true;
}

H5FD_t* journalingFileDriverOpen(const char* name, unsigned flags, hid_t, haddr_t maxAddress) {
  if (name == nullptr || *name == '\0' || maxAddress == 0 || maxAddress > kJournalingFileDriverMaxAddress) {
    journalingFileDriverPush(__func__, H5E_CANTOPENFILE, "invalid file name or address space");
    return nullptr;
  }
  int openFlags = (flags & H5F_ACC_RDWR) ? O_RDWR : O_RDONLY;
  if (flags & H5F_ACC_TRUNC) openFlags |= O_TRUNC;
  if (flags & H5F_ACC_CREAT) openFlags |= O_CREAT;
  if (flags & H5F_ACC_EXCL) openFlags |= O_EXCL;
  try {
    auto file = std::make_unique<JournaledFile>(name, openFlags);
    struct stat status {};
    if (::fstat(file->getHandle(), &status) != 0) {
      throw std::runtime_error(std::string("Cannot read the status of ") + name);
    }
    auto* opened = new JournalingFileDriverFile{};
    opened->name = name;
    {
      const std::lock_guard<std::mutex> guard(journalingFileDriverOpenFilesMutex());
      journalingFileDriverOpenFiles().insert(opened);
      auto& openings = journalingFileDriverHeldOpenings();
      const auto held = openings.find(name);
      if (held != openings.end()) {
        opened->held = held->second;
        opened->held->holding = true;
      }
    }
    if (!opened->held) opened->held = std::make_shared<JournalingFileDriver::HeldWrites>();
    opened->file = file.release();
    opened->allocated = 0;
    opened->device = status.st_dev;
    opened->inode = status.st_ino;
    return &opened->base;
  } catch (const std::exception& error) {
    pushDriverError(__func__, error, H5E_CANTOPENFILE);
    return nullptr;
  }
}

herr_t journalingFileDriverClose(H5FD_t* file) {
  JournalingFileDriverFile* opened = journalingFileDriverOf(file);
  {
    const std::lock_guard<std::mutex> guard(journalingFileDriverOpenFilesMutex());
    journalingFileDriverOpenFiles().erase(opened);
  }
  // HDF5 wrote its last bytes: the file is whole, as its save mark then says. One that failed
  // to take them keeps saying a save is under way; its journal stays.
  herr_t result = 0;
  if (opened->finishOnClose && !opened->held->holding && !opened->failed) {
    try {
      opened->file->finishSave();
    } catch (const std::exception& error) {
      pushDriverError(__func__, error, H5E_CANTCLOSEFILE);
      result = -1;
    }
  }
  delete opened->file;
  delete opened;
  return result;
}

int journalingFileDriverCompare(const H5FD_t* first, const H5FD_t* second) {
  const JournalingFileDriverFile* one = journalingFileDriverOf(first);
  const JournalingFileDriverFile* other = journalingFileDriverOf(second);
  if (one->device != other->device) return one->device < other->device ? -1 : 1;
  if (one->inode != other->inode) return one->inode < other->inode ? -1 : 1;
  return 0;
}

herr_t journalingFileDriverQuery(const H5FD_t*, unsigned long* flags) {
  if (flags != nullptr) {
    *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
             H5FD_FEAT_AGGREGATE_SMALLDATA;
  }
  return 0;
}

haddr_t journalingFileDriverGetAllocated(const H5FD_t* file, H5FD_mem_t) {
  return journalingFileDriverOf(file)->allocated;
}

herr_t journalingFileDriverSetAllocated(H5FD_t* file, H5FD_mem_t, haddr_t address) {
  journalingFileDriverOf(file)->allocated = address;
  return 0;
}

haddr_t journalingFileDriverGetEnd(const H5FD_t* file, H5FD_mem_t) {
  return journalingFileDriverEnd(*journalingFileDriverOf(file));
}

// The driver's own file: checkpoint() finds it here.
herr_t journalingFileDriverGetHandle(H5FD_t* file, hid_t, void** handle) {
  *handle = journalingFileDriverOf(file);
  return 0;
}

herr_t journalingFileDriverRead(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* buffer) {
  const JournalingFileDriverFile* opened = journalingFileDriverOf(file);
  try {
    opened->file->read(address, size, buffer);
    if (opened->held->holding) journalingFileDriverOverlay(*opened->held, address, size, static_cast<unsigned char*>(buffer));
    return 0;
  } catch (const std::exception& error) {
    pushDriverError(__func__, error, H5E_READERROR);
    return -1;
  }
}

herr_t journalingFileDriverWrite(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t address, size_t size, const void* buffer) {
  return journalingFileDriverChange(*journalingFileDriverOf(file), __func__, address, size, buffer, false) ? 0 : -1;
}

herr_t journalingFileDriverFlush(H5FD_t*, hid_t, hbool_t) { return 0; }

// As sec2: the file ends where HDF5's address space ends.
herr_t journalingFileDriverTruncate(H5FD_t* file, hid_t, hbool_t) {
  JournalingFileDriverFile* opened = journalingFileDriverOf(file);
  if (opened->allocated == journalingFileDriverEnd(*opened)) return 0;
  return journalingFileDriverChange(*opened, __func__, opened->allocated, 0, nullptr, true) ? 0 : -1;
}

herr_t journalingFileDriverLock(H5FD_t* file, hbool_t write) {
  if (::flock(journalingFileDriverOf(file)->file->getHandle(), (write ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
  journalingFileDriverPush(__func__, H5E_CANTLOCKFILE,
                           "unable to lock the file: " + std::generic_category().message(errno));
  return -1;
}

herr_t journalingFileDriverUnlock(H5FD_t* file) {
  if (::flock(journalingFileDriverOf(file)->file->getHandle(), LOCK_UN) == 0) return 0;
  journalingFileDriverPush(__func__, H5E_CANTUNLOCKFILE,
                           "unable to unlock the file: " + std::generic_category().message(errno));
  return -1;
}

const H5FD_class_t journalingFileDriverClass = {
    "tavri_journal",
    kJournalingFileDriverMaxAddress,
    H5F_CLOSE_WEAK,
    nullptr,  // terminate
    nullptr,  // sb_size
    nullptr,  // sb_encode
    nullptr,  // sb_decode
    0,        // fapl_size
    nullptr,  // fapl_get
    nullptr,  // fapl_copy
    nullptr,  // fapl_free
    0,        // dxpl_size
    nullptr,  // dxpl_copy
    nullptr,  // dxpl_free
    &journalingFileDriverOpen,
    &journalingFileDriverClose,
    &journalingFileDriverCompare,
    &journalingFileDriverQuery,
    nullptr,  // get_type_map
    nullptr,  // alloc
    nullptr,  // free
    &journalingFileDriverGetAllocated,
    &journalingFileDriverSetAllocated,
    &journalingFileDriverGetEnd,
    &journalingFileDriverGetHandle,
    &journalingFileDriverRead,
    &journalingFileDriverWrite,
    &journalingFileDriverFlush,
    &journalingFileDriverTruncate,
    &journalingFileDriverLock,
    &journalingFileDriverUnlock,
    H5FD_FLMAP_DICHOTOMY,
};

// The driver's identifier; registered again when H5close() has dropped every identifier.
hid_t journalingFileDriverId() {
  static std::mutex mutex;
  static hid_t id = H5I_INVALID_HID;
  std::lock_guard<std::mutex> guard(mutex);
  if (id < 0 || H5Iget_type(id) != H5I_VFL) id = H5FDregister(&journalingFileDriverClass);
  return id;
}

// The driver's file under an open HDF5 file; nullptr for another driver.
JournalingFileDriverFile* journalingFileDriverFileOf(hid_t file) {
  // The handle of another driver (a descriptor, a member file) is never one of ours.
  void* handle = nullptr;
  if (H5Fget_vfd_handle(file, H5P_FILE_ACCESS_DEFAULT, &handle) < 0) return nullptr;
  const std::lock_guard<std::mutex> guard(journalingFileDriverOpenFilesMutex());
  const auto& files = journalingFileDriverOpenFiles();
  if (files.find(static_cast<const JournalingFileDriverFile*>(handle)) == files.end()) return nullptr;
  return static_cast<JournalingFileDriverFile*>(handle);
}

// The journaled file under an open HDF5 file that writes to its disk; nullptr for another driver
// and for a file that holds its changes back.
JournaledFile* journalingFileDriverJournaledFile(hid_t file) {
  JournalingFileDriverFile* opened = journalingFileDriverFileOf(file);
  return opened != nullptr && !opened->held->holding ? opened->file : nullptr;
}

// Runs the action on the journaled file under the open file; false, with an HDF5 error pushed,
// for a file of another driver and when the action fails.
bool journalingFileDriverRun(const char* function, hid_t minor, hid_t file, void (JournaledFile::*action)()) {
  JournaledFile* journaled = journalingFileDriverJournaledFile(file);
  if (journaled == nullptr) {
    journalingFileDriverPush(function, minor, "the file has no journal");
    return false;
  }
  try {
    (journaled->*action)();
    return true;
  } catch (const std::exception& error) {
    // A full disk keeps its own code.
    pushDriverError(function, error, minor);
    return false;
  }
}

}  // namespace

herr_t JournalingFileDriver::use(hid_t fileAccess) {
  const hid_t id = journalingFileDriverId();
  if (id < 0) return -1;
  return H5Pset_driver(fileAccess, id, nullptr);
}

bool JournalingFileDriver::stamp(hid_t file) {
  return journalingFileDriverRun(__func__, H5E_WRITEERROR, file, &JournaledFile::stamp);
}

bool JournalingFileDriver::checkpoint(hid_t file) {
  const JournalingFileDriverFile* opened = journalingFileDriverFileOf(file);
  if (opened != nullptr && opened->held->holding) {
    // What the disk holds is not what HDF5 wrote.
    journalingFileDriverPush(__func__, opened->held->diskFull ? H5E_NOSPACE : H5E_CANTFLUSH,
                             "Cannot save " + opened->name + ": it holds back what it could not write (" +
                                 opened->held->failure + ")");
    return false;
  }
  return journalingFileDriverRun(__func__, H5E_CANTFLUSH, file, &JournaledFile::checkpoint);
}

std::optional<JournalingFileDriver::StoredRange> JournalingFileDriver::findStoredRange(hid_t file, std::uint64_t offset,
                                                                                     std::uint64_t size) {
  const JournaledFile* journaled = journalingFileDriverJournaledFile(file);
  if (journaled == nullptr || !journaled->readsAsStored(offset, size)) return std::nullopt;
  return StoredRange{journaled->getHandle(), journaled->getChangeCount(), journaled};
}

void JournalingFileDriver::beginGroup(hid_t file, bool gather) {
  if (JournaledFile* journaled = journalingFileDriverJournaledFile(file)) journaled->beginGroup(gather);
}

// Throws what the group's closing mark met (the file's status unreadable).
void JournalingFileDriver::endGroup(hid_t file) {
  if (JournaledFile* journaled = journalingFileDriverJournaledFile(file)) journaled->endGroup();
}

void JournalingFileDriver::reserve(hid_t file, std::uint64_t offset, std::uint64_t size) {
  if (JournaledFile* journaled = journalingFileDriverJournaledFile(file)) journaled->reserve(offset, size);
}

void JournalingFileDriver::write(hid_t file, std::uint64_t offset, std::uint64_t size, const void* buffer) {
  JournalingFileDriverFile* opened = journalingFileDriverFileOf(file);
  if (opened == nullptr) throw std::runtime_error("the file has no journal");
  if (opened->held->holding) {
    const std::string text = "it holds back what it could not write (" + opened->held->failure + ")";
    if (opened->held->diskFull) throw std::system_error(ENOSPC, std::generic_category(), text);
    throw std::runtime_error(text);
  }
  try {
    opened->file->write(offset, size, buffer);
  } catch (...) {
    opened->failed = true;
    throw;
  }
}

void JournalingFileDriver::finishSaveOnClose(hid_t file) {
  if (JournalingFileDriverFile* opened = journalingFileDriverFileOf(file)) opened->finishOnClose = true;
}

std::vector<std::string> JournalingFileDriver::checkpointOpenFiles() {
  std::vector<std::string> names;
  const ssize_t count = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
  if (count <= 0) return names;
  std::vector<hid_t> files(static_cast<std::size_t>(count));
  const ssize_t listed = H5Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_FILE, files.size(), files.data());
  for (ssize_t i = 0; i < listed; ++i) {
    const hid_t file = files[static_cast<std::size_t>(i)];
    if (H5Fflush(file, H5F_SCOPE_LOCAL) < 0 || !checkpoint(file)) continue;
    finishSaveOnClose(file);
    const ssize_t length = H5Fget_name(file, nullptr, 0);
    if (length <= 0) continue;
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    H5Fget_name(file, name.data(), name.size());
    name.resize(static_cast<std::size_t>(length));
    names.push_back(std::move(name));
  }
  return names;
}

JournalingFileDriver::HoldingFailures::HoldingFailures() { ++journalingFileDriverHolding; }

JournalingFileDriver::HoldingFailures::~HoldingFailures() { --journalingFileDriverHolding; }

std::shared_ptr<JournalingFileDriver::HeldWrites> JournalingFileDriver::getHeldWrites(hid_t file) {
  const JournalingFileDriverFile* opened = journalingFileDriverFileOf(file);
  return opened != nullptr ? opened->held : nullptr;
}

void JournalingFileDriver::holdWritesOfOpening(const std::string& fileName, std::shared_ptr<HeldWrites> held) {
  const std::lock_guard<std::mutex> guard(journalingFileDriverOpenFilesMutex());
  if (held) {
    journalingFileDriverHeldOpenings()[fileName] = std::move(held);
  } else {
    journalingFileDriverHeldOpenings().erase(fileName);
  }
}

herr_t JournalingFileDriver::closeDataSet(hid_t dataSet) {
  const HoldingFailures holding;
  return H5Dclose(dataSet);
}

herr_t JournalingFileDriver::closeFile(hid_t file) {
  const HoldingFailures holding;
  return H5Fclose(file);
}

void JournalingFileDriver::holdFailuresFromNowOn() { ++journalingFileDriverHolding; }

}  // namespace tavri::ms::storage::hdf5
