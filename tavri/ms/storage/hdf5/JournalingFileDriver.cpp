#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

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
};

constexpr haddr_t kJournalingFileDriverMaxAddress = (haddr_t(1) << (8 * sizeof(off_t) - 1)) - 1;

JournalingFileDriverFile* journalingFileDriverOf(H5FD_t* file) { return reinterpret_cast<JournalingFileDriverFile*>(file); }

const JournalingFileDriverFile* journalingFileDriverOf(const H5FD_t* file) {
  return reinterpret_cast<const JournalingFileDriverFile*>(file);
}

// The journaled files open through this driver: a file's handle is checked against them instead
// of asking HDF5 for a copy of the file's whole access list on every flush.
std::mutex& journalingFileDriverOpenFilesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<const JournaledFile*>& journalingFileDriverOpenFiles() {
  static std::set<const JournaledFile*> files;
  return files;
}

void journalingFileDriverPush(const char* function, hid_t minor, const std::string& text) {
  H5Epush2(H5E_DEFAULT, __FILE__, function, __LINE__, H5E_ERR_CLS, H5E_VFL, minor, "%s", text.c_str());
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
    {
      const std::lock_guard<std::mutex> guard(journalingFileDriverOpenFilesMutex());
      journalingFileDriverOpenFiles().insert(file.get());
    }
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
    journalingFileDriverOpenFiles().erase(opened->file);
  }
  delete opened->file;
  delete opened;
  return 0;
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

haddr_t journalingFileDriverGetEnd(const H5FD_t* file, H5FD_mem_t) { return journalingFileDriverOf(file)->file->getSize(); }

// The journaled file itself: checkpoint() finds it here.
herr_t journalingFileDriverGetHandle(H5FD_t* file, hid_t, void** handle) {
  *handle = journalingFileDriverOf(file)->file;
  return 0;
}

herr_t journalingFileDriverRead(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t address, size_t size, void* buffer) {
  try {
    journalingFileDriverOf(file)->file->read(address, size, buffer);
    return 0;
  } catch (const std::exception& error) {
    pushDriverError(__func__, error, H5E_READERROR);
    return -1;
  }
}

herr_t journalingFileDriverWrite(H5FD_t* file, H5FD_mem_t, hid_t, haddr_t address, size_t size, const void* buffer) {
  try {
    journalingFileDriverOf(file)->file->write(address, size, buffer);
    return 0;
  } catch (const std::exception& error) {
    pushDriverError(__func__, error, H5E_WRITEERROR);
    return -1;
  }
}

herr_t journalingFileDriverFlush(H5FD_t*, hid_t, hbool_t) { return 0; }

// As sec2: the file ends where HDF5's address space ends.
herr_t journalingFileDriverTruncate(H5FD_t* file, hid_t, hbool_t) {
  JournalingFileDriverFile* opened = journalingFileDriverOf(file);
  if (opened->allocated == opened->file->getSize()) return 0;
  try {
    opened->file->truncate(opened->allocated);
    return 0;
  } catch (const std::exception& error) {
    pushDriverError(__func__, error, H5E_WRITEERROR);
    return -1;
  }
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

// The journaled file under an open HDF5 file; nullptr for another driver.
JournaledFile* journalingFileDriverJournaledFile(hid_t file) {
  // The handle of another driver (a descriptor, a member file) is never one of ours.
  void* handle = nullptr;
  if (H5Fget_vfd_handle(file, H5P_FILE_ACCESS_DEFAULT, &handle) < 0) return nullptr;
  const std::lock_guard<std::mutex> guard(journalingFileDriverOpenFilesMutex());
  const auto& files = journalingFileDriverOpenFiles();
  if (files.find(static_cast<const JournaledFile*>(handle)) == files.end()) return nullptr;
  return static_cast<JournaledFile*>(handle);
}

}  // namespace

herr_t JournalingFileDriver::use(hid_t fileAccess) {
  const hid_t id = journalingFileDriverId();
  if (id < 0) return -1;
  return H5Pset_driver(fileAccess, id, nullptr);
}

bool JournalingFileDriver::checkpoint(hid_t file) {
  JournaledFile* journaled = journalingFileDriverJournaledFile(file);
  if (journaled == nullptr) {
    journalingFileDriverPush(__func__, H5E_CANTFLUSH, "the file has no journal");
    return false;
  }
  try {
    journaled->checkpoint();
    return true;
  } catch (const std::exception& error) {
    pushDriverError(__func__, error, H5E_CANTFLUSH);
    return false;
  }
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
  JournaledFile* journaled = journalingFileDriverJournaledFile(file);
  if (journaled == nullptr) throw std::runtime_error("the file has no journal");
  journaled->write(offset, size, buffer);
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
    const ssize_t length = H5Fget_name(file, nullptr, 0);
    if (length <= 0) continue;
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    H5Fget_name(file, name.data(), name.size());
    name.resize(static_cast<std::size_t>(length));
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tavri::ms::storage::hdf5
