#include "tavri/ms/storage/hdf5/HDF5File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/FileNotFoundException.h"
#include "tavri/ms/storage/hdf5/HDF5FileImpl.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5FileSupport.h"
#include "tavri/ms/storage/hdf5/InterruptedSaveException.h"
#include "tavri/ms/storage/hdf5/JournalSetAsideException.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"
#include "tavri/ms/storage/hdf5/NotHdf5Exception.h"
#include "tavri/platform/OpenFileAtPath.h"
#include "tavri/platform/ProgramPath.h"
#include "tavri/utils/DiskSpace.h"
#include "tavri/utils/FileLockingTable.h"
#include "tavri/utils/Logger.h"

// The project file's lifecycle and locking, its structure of groups and links, and housekeeping.
// Datasets and typed data are in HDF5FileData.cpp, strings and tags in HDF5FileStrings.cpp.

namespace tavri::ms::storage::hdf5 {
namespace {

const utils::Logger& hdf5FileLogger() {
  static const utils::Logger logger("HDF5File");
  return logger;
}

// A member of a group reached through a hard link: its name, type and address.
struct HDF5FileMember {
  std::string name;
  H5O_type_t type;
  haddr_t address;
};

herr_t hdf5FileCollectChild(hid_t, const char* name, const H5L_info_t* info, void* data) {
  if (info->type == H5L_TYPE_HARD) {
    static_cast<std::vector<HDF5FileMember>*>(data)->push_back({name, H5O_TYPE_UNKNOWN, info->u.address});
  }
  return 0;
}

herr_t hdf5FileCollectLink(hid_t, const char* name, const H5L_info_t* info, void* data) {
  if (info->type == H5L_TYPE_HARD) static_cast<std::vector<Hdf5Id>*>(data)->emplace_back(name);
  return 0;
}

// The hard-linked members of an open group, in name order; a member the caller names a dataset
// is taken for one unread.
std::vector<HDF5FileMember> hdf5FileMembers(hid_t group, const std::string& operation, const Hdf5Path& where,
                                            const std::function<bool(const std::string&)>& knownDataSet = {}) {
  std::vector<HDF5FileMember> members;
  hsize_t index = 0;
  bool listed = H5Literate(group, H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectChild, &members) >= 0;
  for (auto member = members.begin(); listed && member != members.end(); ++member) {
    if (knownDataSet && knownDataSet(member->name)) {
      member->type = H5O_TYPE_DATASET;
      continue;
    }
    // The type from the link's address, which an object reference is: asking by name would
    // look the member up in the group's link index again.
    static_assert(std::is_same_v<hobj_ref_t, haddr_t>, "an object reference is an object's address");
    const hobj_ref_t reference = member->address;
    listed = H5Rget_obj_type2(group, H5R_OBJECT, &reference, &member->type) >= 0;
  }
  if (!listed) throwHdf5Failure("HDF5File::" + operation + " : Cannot list the members of " + where.toString());
  return members;
}

// One group on the walk's way down from where it started, linked to the one above it.
struct HDF5FileWalkStep {
  haddr_t address;
  std::shared_ptr<const HDF5FileWalkStep> above;
};

// A group the walk has still to visit.
struct HDF5FileWalkEntry {
  Hdf5Path path;
  std::shared_ptr<const HDF5FileWalkStep> way;  // the group itself first
};

// The superblock of 1.10's latest format takes 48 bytes; whatever clears the mark of a writer
// must go into place in one write.
constexpr std::uint64_t kHdf5FileMarkSpan = 4096;

// Clears the mark of a writer in the superblock of a file at rest (rolled back to a checkpoint,
// or a copy) through a descriptor open for writing. HDF5 makes the superblock without the mark
// in an opening that holds every change back, so a full disk does not stop it; only the bytes it
// changed then go into their place, in one write. Answers what went wrong; empty when done.
std::string hdf5FileClearWriterMark(const std::string& fileName, int handle) {
  const auto held = std::make_shared<JournalingFileDriver::HeldWrites>();
  const Hdf5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  hbool_t clear = 1;
  bool closed = access.valid() && H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST) >= 0 &&
                JournalingFileDriver::use(access.get()) >= 0 &&
                H5Pset(access.get(), "clear_status_flags", &clear) >= 0;
  if (closed) {
    JournalingFileDriver::holdWritesOfOpening(fileName, held);
    Hdf5Handle opened(H5Fopen(fileName.c_str(), H5F_ACC_RDWR, access.get()), JournalingFileDriver::closeFile);
    JournalingFileDriver::holdWritesOfOpening(fileName, nullptr);
    closed = opened.valid() && opened.close() >= 0;
  }
  if (!closed) return readHdf5ErrorStack().description;
  struct stat status {};
  if (::fstat(handle, &status) != 0) return std::generic_category().message(errno);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::uint64_t begin = UINT64_MAX;
  std::uint64_t end = 0;
  for (const auto& change : held->changes) {
    if (change.cut) {
      if (change.offset != size) return "the opening changes the size of the file";
      continue;
    }
    begin = std::min(begin, change.offset);
    end = std::max<std::uint64_t>(end, change.offset + change.bytes.size());
  }
  if (end == 0) return {};
  if (end > size || end - begin > kHdf5FileMarkSpan) return "the opening changes more than the superblock";
  std::vector<unsigned char> bytes(end - begin);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::pread(handle, bytes.data() + done, bytes.size() - done, static_cast<off_t>(begin + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? std::generic_category().message(errno) : "the file is shorter than it was";
    done += static_cast<std::size_t>(got);
  }
  for (const auto& change : held->changes) {
    if (!change.cut) std::copy(change.bytes.begin(), change.bytes.end(), bytes.begin() + (change.offset - begin));
  }
  for (;;) {
    const ssize_t put = ::pwrite(handle, bytes.data(), bytes.size(), static_cast<off_t>(begin));
    if (put < 0 && errno == EINTR) continue;
    if (put != static_cast<ssize_t>(bytes.size())) {
      return put < 0 ? std::generic_category().message(errno) : "the superblock was written in part";
    }
    return {};
  }
}

}  // namespace

HDF5File::Impl::Impl() : freeSpace(&utils::getFreeDiskSpace) {}

HDF5File::Impl::~Impl() {
  std::lock_guard<std::recursive_mutex> guard(mutex);
  silenceHdf5ErrorPrinting();
  // Closed whole however full the disk is; what it does not take is rolled back (closeFile).
  const JournalingFileDriver::HoldingFailures holding;
  // Only the datasets opened through this file: HDF5 shares one file among all opens of it.
  for (auto& weak : dataSets) {
    if (auto state = weak.lock()) state->close();
  }
  if (file.valid() && !closeFile()) {
    const Hdf5ErrorRecord error = readHdf5ErrorStack();
    hdf5FileLogger().error() << "H5::Exception occurred while closing the file. Detailed message: " << error.description
                             << ", function name: " << error.function;
  }
  // Unlocked only once HDF5 has written everything back and the journal is gone.
  releaseLock();
}

// The journal goes only when HDF5 really closed the file and wrote it whole; otherwise it
// stays, and the next opening rolls back to the last flush.
bool HDF5File::Impl::closeFile() {
  forgetKeptGroups();
  // Opened for reading, a journal left by a killed writer is the file's and stays with it: the
  // next opening for writing still rolls it back.
  if (readOnly && !checked) return file.close() >= 0;
  if (checked) {
    // Never accepted: what HDF5 wrote on opening and closing goes back out of the journal.
    const bool closed = file.close() >= 0;
    try {
      JournaledFile::rollBack(fileName);
    } catch (const std::runtime_error& error) {
      hdf5FileLogger().error() << error.what();
      return false;
    }
    return closed;
  }
  // A last checkpoint: a cut of the file's end that waits for one takes effect.
  const bool flushed = flushAndCheckpoint();
  const std::string flushFailure = flushed ? std::string() : readHdf5ErrorStack().description;
  const bool last = H5Fget_obj_count(file.get(), H5F_OBJ_ALL) == 1;
  JournalingFileDriver::finishSaveOnClose(file.get());
  if (file.close() < 0) return false;
  // A copy of the closed driver's descriptor would keep its lock on the file.
  besideHandle.reset();
  // What the disk did not take of the last flush or of the closing: the file as its last
  // checkpoint left it is whole, the state of the file now may not be.
  const bool whole = flushed && !(held && held->holding);
  if (!last) {
    hdf5FileLogger().warning() << "HDF5 objects of " << fileName << " are still open; its journal stays";
    return true;
  }
  // Taken away from its name while open, the file leaves the name to what lies there now: the
  // journal there is ours only while no other file has the name.
  struct stat named {};
  const bool nameFree = ::lstat(fileName.c_str(), &named) != 0 && errno == ENOENT;
  if (!nameFree && !platform::isOpenFileAtPath(lockHandle, fileName)) {
    hdf5FileLogger().warning() << "Another file has taken the name " << fileName << "; the journal beside it stays";
    return true;
  }
  if (!whole) {
    const std::string failure = !flushed ? flushFailure : held->failure;
    if (!nameFree) {
      restoreCheckpoint(failure);
      return true;
    }
    hdf5FileLogger().error() << "Cannot write the last changes of " << fileName << " (" << failure
                             << "), which is gone from its name; the journal there stays";
    return true;
  }
  try {
    JournaledFile::removeJournal(fileName);
    // Opened and closed without a change, the file keeps its bytes.
    JournaledFile::putSaveMarkBack(lockHandle, fileName, saveMarkAtOpening);
  } catch (const std::runtime_error& error) {
    hdf5FileLogger().error() << error.what();
  }
  return true;
}

void HDF5File::Impl::restoreCheckpoint(const std::string& failure) {
  hdf5FileLogger().error() << "Cannot write the last changes of " << fileName << " (" << failure
                           << "); it goes back to its state when it was last saved";
  try {
    JournaledFile::rollBack(fileName);
  } catch (const std::runtime_error& error) {
    hdf5FileLogger().error() << error.what() << "; the next opening restores the file";
    return;
  }
  // Saved while open for writing, that state carries the mark of a writer, which other programs
  // refuse; this program clears it on opening.
  const std::string refusal = hdf5FileClearWriterMark(fileName, lockHandle);
  if (!refusal.empty()) {
    hdf5FileLogger().warning() << "The mark of a writer stays on " << fileName << ": " << refusal;
  }
  try {
    JournaledFile::putSaveMarkBack(lockHandle, fileName, saveMarkAtOpening);
  } catch (const std::runtime_error& error) {
    hdf5FileLogger().warning() << error.what();
  }
}

void HDF5File::Impl::takeLock(int flags) {
  lockHandle = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
  if (lockHandle < 0 && readOnly && !checked && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A file the user may only read: a read lock, which still keeps every writer out.
    lockHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (lockHandle < 0) {
    const int error = errno;
    if (error == ENOENT) throw FileNotFoundException();
    throw Hdf5Exception("HDF5File : Cannot open file " + fileName +
                        " for reading and writing: " + std::generic_category().message(error));
  }
  const auto table = utils::FileLockingTable::instance().lock();
  try {
    if (!table) throw std::runtime_error("the file locking table is gone");
    lock = table->lock(lockHandle);
  } catch (const std::runtime_error& error) {
    hdf5FileLogger().info() << "Cannot lock " << fileName << ": " << error.what();
    releaseLock();
    throw FileLockedException(fileName);
  }
}

void HDF5File::Impl::releaseLock() {
  if (lockHandle < 0) return;
  if (auto table = utils::FileLockingTable::instance().lock()) table->remove(lockHandle);
  lock.reset();
  ::close(lockHandle);
  lockHandle = -1;
}

// Undoes a failed construction: the lock goes, and so does a file this object created; an
// existing file goes back to how it was found (HDF5 may have written to it before giving up).
void HDF5File::Impl::abandon() {
  forgetKeptGroups();
  file.close();
  // Only while the lock is ours: a journal belongs to the holder of its file's lock.
  if (createdHere) {
    std::error_code ignored;
    std::filesystem::remove(fileName, ignored);
    if (lock) std::filesystem::remove(JournaledFile::getJournalName(fileName), ignored);
  } else if (lock) {
    try {
      JournaledFile::rollBack(fileName);
    } catch (const std::runtime_error& error) {
      hdf5FileLogger().error() << error.what();
    }
  }
  releaseLock();
}

void HDF5File::Impl::throwIfJournalSetAside(const std::string& failure) const {
  if (!setAside) return;
  hdf5FileLogger().error() << "Cannot use " << fileName << " as it is: " << failure;
  throw JournalSetAsideException(fileName, setAside->reason, setAside->keptAs);
}

void HDF5File::Impl::openExisting(hid_t access) {
  // Our lock comes first: HDF5 touches no file that another of our programs holds, and a
  // journal is rolled back only when no one writes the file.
  takeLock(O_RDWR);
  // Only a journal this opening sets aside counts: the rollback or, read-only, HDF5's opening
  // of the file sets it aside.
  JournaledFile::takeSetAside(fileName);
  const auto noteSetAside = [this] {
    if (auto found = JournaledFile::takeSetAside(fileName)) setAside = std::move(found);
  };
  // Opened for reading, the file and its journal stay as they are; writing starts from the
  // last saved state.
  if (checked && std::filesystem::exists(JournaledFile::getJournalName(fileName))) {
    releaseLock();
    throw Hdf5Exception("HDF5File : Cannot check " + fileName + " for writing: a journal lies beside it");
  }
  if (!readOnly) {
    try {
      JournaledFile::rollBack(fileName);
    } catch (const std::runtime_error& error) {
      releaseLock();
      throwHdf5Failure("HDF5File : Cannot restore file " + fileName + " to its last saved state", error);
    }
    noteSetAside();
  }
  if (!readOnly || checked) saveMarkAtOpening = readSaveMarkAtOpening();
  // Before HDF5 reads anything of it: the groups of a file left halfway by a save may hold
  // storage that HDF5 frees without having read it.
  bool interrupted = false;
  try {
    interrupted = JournaledFile::isSaveInterrupted(fileName);
  } catch (const std::runtime_error& error) {
    releaseLock();
    throwHdf5Failure("HDF5File : Cannot open file " + fileName, error);
  }
  if (interrupted) {
    noteSetAside();
    releaseLock();
    hdf5FileLogger().error() << "A save of " << fileName << " was interrupted and its journal is missing";
    const std::string journalName = JournaledFile::getJournalName(fileName);
    if (setAside) throw InterruptedSaveException(fileName, journalName, setAside->reason, setAside->keptAs);
    throw InterruptedSaveException(fileName, journalName);
  }
  const htri_t isHdf5 = H5Fis_hdf5(fileName.c_str());
  if (isHdf5 <= 0) {
    releaseLock();
    if (isHdf5 < 0) throw FileLockedException(fileName);
    throw NotHdf5Exception();
  }
  try {
    file = openFile(access, readOnly && !checked ? H5F_ACC_RDONLY : H5F_ACC_RDWR);
  } catch (const FileLockedException&) {
    abandon();
    throw;
  } catch (const Hdf5Exception& error) {
    noteSetAside();
    abandon();
    throwIfJournalSetAside(error.what());
    throw;
  } catch (...) {
    abandon();
    throw;
  }
  noteSetAside();
  held = JournalingFileDriver::getHeldWrites(file.get());
  if (!readOnly) startWriting();
}

// Opened for writing, HDF5 has marked the file as open for a writer: that is its state from
// now on, so a writer killed before its first change leaves a file that opens without its
// journal (which says the file was changed since its last checkpoint).
std::string HDF5File::Impl::readSaveMarkAtOpening() const {
  try {
    return JournaledFile::readSaveMark(lockHandle, fileName);
  } catch (const std::runtime_error& error) {
    hdf5FileLogger().warning() << error.what();
    return {};
  }
}

void HDF5File::Impl::startWriting() {
  if (flushAndCheckpoint()) return;
  const Hdf5ErrorRecord error = readHdf5ErrorStack();
  abandon();
  if (error.noSpace) throw DiskFullException("HDF5File : Cannot open file " + fileName + ": " + error.description);
  throw Hdf5Exception("HDF5File : Cannot open file " + fileName + ": " + error.description);
}

Hdf5Handle HDF5File::Impl::openFile(hid_t access, unsigned flags) {
  Hdf5Handle opened(H5Fopen(fileName.c_str(), flags, access), JournalingFileDriver::closeFile);
  if (opened.valid()) return opened;
  const Hdf5ErrorRecord refusal = readHdf5ErrorStack();
  if (refusal.lockRefused) throw FileLockedException(fileName);
  if (refusal.noSpace) {
    throw DiskFullException("HDF5File : Cannot open file " + fileName + ": " + refusal.description);
  }
  if (checked) throw Hdf5Exception("HDF5File : Cannot check " + fileName + " for writing: " + refusal.description);
  // A program that died while writing leaves the file marked as open for writing. Nobody
  // holds it now (both locks were free), so clear the mark instead of asking for h5clear.
  // Opened for reading, HDF5 clears it in memory only and the file stays as it was.
  Hdf5Handle clearing(H5Pcopy(access), H5Pclose);
  hbool_t clear = 1;
  if (clearing.valid() && H5Pset(clearing.get(), "clear_status_flags", &clear) >= 0) {
    opened = Hdf5Handle(H5Fopen(fileName.c_str(), flags, clearing.get()), JournalingFileDriver::closeFile);
  }
  if (!opened.valid()) throw Hdf5Exception("HDF5File : Cannot open file " + fileName + ": " + refusal.description);
  hdf5FileLogger().warning() << "File " << fileName
                             << " was not closed by the program that wrote it last; opened it anyway";
  return opened;
}

std::vector<std::shared_ptr<Hdf5DataSet::State>> HDF5File::Impl::closeDataSets() {
  std::vector<std::shared_ptr<Hdf5DataSet::State>> closed;
  for (auto& weak : dataSets) {
    auto state = weak.lock();
    if (!state || state->id.load() < 0) continue;
    state->close();
    closed.push_back(std::move(state));
  }
  return closed;
}

void HDF5File::Impl::reopenDataSets(const std::vector<std::shared_ptr<Hdf5DataSet::State>>& closed) {
  for (const auto& state : closed) {
    const hid_t access = state->access.valid() ? state->access.get() : H5P_DEFAULT;
    const hid_t dataSet = H5Dopen2(id(), state->path.toString().c_str(), access);
    if (dataSet < 0) throwHdf5Failure("HDF5File::reopenForWriting : Cannot open dataset " + state->path.toString());
    state->id.store(dataSet);
  }
}

void HDF5File::Impl::createNew(hid_t access) {
  const int handle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle < 0) {
    const int error = errno;
    if (error == EEXIST) return openExisting(access);  // someone else made it meanwhile
    throw Hdf5Exception("HDF5File : Cannot create file " + fileName + ": " + std::generic_category().message(error));
  }
  createdHere = true;
  try {
    takeLock(O_RDWR);
  } catch (...) {
    ::close(handle);
    abandon();
    throw;
  }
  try {
    // A journal of an earlier file of that name must never be rolled back onto this one.
    JournaledFile::setAsideJournal(fileName);
  } catch (const std::runtime_error& error) {
    ::close(handle);
    abandon();
    throwHdf5Failure("HDF5File : Cannot create file " + fileName, error);
  }
  // The user block holds the stamp that tells the file's journal from another's, also once the
  // file was moved or copied.
  const Hdf5Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
  if (creation.valid() && H5Pset_userblock(creation.get(), JournalingFileDriver::kUserBlockSize) >= 0) {
    file = Hdf5Handle(H5Fcreate(fileName.c_str(), H5F_ACC_TRUNC, creation.get(), access),
                      JournalingFileDriver::closeFile);
  }
  // HDF5 opened the empty file with O_TRUNC, which makes ext4 write back every page of it at
  // the next close of the file (its guard for files truncated and rewritten). Closing our own
  // handle now spends that guard while nothing is written yet; closing the project later does
  // not stall on seconds of writeback.
  ::close(handle);
  if (!file.valid() || H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0 || !JournalingFileDriver::stamp(file.get()) ||
      !JournalingFileDriver::checkpoint(file.get())) {
    const Hdf5ErrorRecord error = readHdf5ErrorStack();
    abandon();
    if (error.lockRefused) throw FileLockedException(fileName);
    if (error.noSpace) throw DiskFullException("HDF5File : Cannot create file " + fileName + ": " + error.description);
    throw Hdf5Exception("HDF5File : Cannot create file " + fileName + ": " + error.description);
  }
  held = JournalingFileDriver::getHeldWrites(file.get());
}

Hdf5Handle HDF5File::Impl::openObject(const Hdf5Path& path) const {
  const MemberLocation member = locate(path);
  return Hdf5Handle(H5Oopen(member.location, member.name.c_str(), H5P_DEFAULT), H5Oclose);
}

HDF5File::Impl::MemberLocation HDF5File::Impl::locate(const Hdf5Path& path) const {
  // A member of the root is found in one step anyway.
  if (path.isRoot() || path.getParent().isRoot()) return {id(), path.toString()};
  const Hdf5Path parent = path.getParent();
  const auto kept = std::find_if(keptGroups.begin(), keptGroups.end(),
                                 [&](const KeptGroup& group) { return group.path == parent; });
  if (kept != keptGroups.end()) {
    std::rotate(keptGroups.begin(), kept, kept + 1);
    return {keptGroups.front().handle.get(), path.getLastId().toString()};
  }
  // From the nearest kept group above: walking a chain of groups level by level opens each
  // from the one before instead of following (and spelling out) its whole path again, which
  // grows with the depth.
  const KeptGroup* nearest = nullptr;
  for (const auto& group : keptGroups) {
    if (!group.path.isRoot() && (!nearest || group.path.getDepth() > nearest->path.getDepth()) &&
        group.path.isPrefixOf(parent)) {
      nearest = &group;
    }
  }
  hid_t from = id();
  std::string relative;
  if (nearest) {
    from = nearest->handle.get();
    std::vector<std::string> below;
    for (Hdf5Path level = parent; level.getDepth() > nearest->path.getDepth(); level = level.getParent()) {
      below.push_back(level.getLastId().toString());
    }
    for (auto id = below.rbegin(); id != below.rend(); ++id) relative += (relative.empty() ? "" : "/") + *id;
  } else {
    relative = parent.toString();
  }
  // Only an existing group is kept; for anything else the whole path tells HDF5's own error.
  Hdf5Handle group;
  H5L_info_t link{};
  if (nearest && H5Lget_info(from, relative.c_str(), &link, H5P_DEFAULT) >= 0 && link.type == H5L_TYPE_HARD) {
    // Opened by its address, the group carries no name of its whole path, which HDF5 would
    // otherwise spell out for it and for everything opened below it.
    group = Hdf5Handle(H5Oopen_by_addr(id(), link.u.address), H5Oclose);
    if (group.valid() && H5Iget_type(group.get()) != H5I_GROUP) group = Hdf5Handle();
  } else {
    group = Hdf5Handle(H5Gopen2(from, relative.c_str(), H5P_DEFAULT), H5Gclose);
  }
  if (!group.valid()) {
    H5Eclear2(H5E_DEFAULT);
    return {id(), path.toString()};
  }
  constexpr std::size_t kKeptGroups = 4;
  if (keptGroups.size() == kKeptGroups) keptGroups.pop_back();
  keptGroups.insert(keptGroups.begin(), KeptGroup{parent, std::move(group)});
  return {keptGroups.front().handle.get(), path.getLastId().toString()};
}

void HDF5File::Impl::forgetKeptGroups() const {
  for (auto& kept : keptGroups) kept.handle.close();
  keptGroups.clear();
}

// Type and hard-link count of the object; both callers report failures in the same words.
H5O_info_t HDF5File::Impl::objectInfo(const Hdf5Path& path) const {
  Hdf5Handle object = openObject(path);
  H5O_info_t info;
  if (!object.valid() || H5Oget_info2(object.get(), &info, H5O_INFO_BASIC) < 0) {
    throw Hdf5Exception("HDF5File::getReferenceCount : Cannot open object " + path.toString());
  }
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getReferenceCount : Cannot close object " + path.toString());
  return info;
}

// Counts a data operation; every 65,536th flushes, also in the middle of a long run of writes.
void HDF5File::Impl::count() {
  if (++operationCounter == 0) {
    hdf5FileLogger().debug() << "Flushing " << fileName << " after 65536 operations";
    flush();
  }
}

void HDF5File::Impl::flush() {
  // Nothing is written before a checked file is accepted.
  if (checked) return;
  if (!flushAndCheckpoint()) throwHdf5Failure("HDF5File::flushAndCollect : Cannot flush " + fileName);
  H5garbage_collect();
}

bool HDF5File::Impl::flushAndCheckpoint() {
  // Thousands of scattered pieces of metadata: marks of the file's state around each would
  // cost a status call apiece, and a read of the old bytes and two writes each. Gathered, they
  // go out in runs at the group's end, their old bytes first.
  Hdf5ErrorRecord failure;
  try {
    WriteGroup group(id(), true);
    if (H5Fflush(id(), H5F_SCOPE_LOCAL) < 0) {
      // Read before the group ends: its calls into HDF5 clear the error stack.
      failure = readHdf5ErrorStack();
      if (failure.description.empty()) failure.description = "HDF5 cannot write its cached data";
    } else {
      group.end();
    }
  } catch (const std::runtime_error& error) {
    failure.description = error.what();
    failure.noSpace = DiskFullException::isCause(error);
  }
  if (failure.description.empty()) {
    // Once HDF5 has written everything, the file as it is becomes what a crash goes back to.
    return JournalingFileDriver::checkpoint(id());
  }
  hdf5FileLogger().error() << failure.description;
  pushHdf5Failure(__func__, failure);
  return false;
}

void HDF5File::Impl::checkFreeSpace(std::uint64_t bytes) const {
  const double needed = static_cast<double>(bytes) * 1.1;
  const std::uint64_t available = freeSpace(fileName);
  if (needed > static_cast<double>(available)) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Disk full, Available: " << available / 1048576 << "MB, Needed: " << needed / 1048576.0 << "MB";
    hdf5FileLogger().error() << text.str();
    throw DiskFullException(text.str());
  }
}

std::vector<Hdf5Id> HDF5File::Impl::children(const Hdf5Path& path, bool groups, bool datasets,
                                             const std::string& operation) const {
  const Hdf5Handle group(H5Gopen2(id(), path.toString().c_str(), H5P_DEFAULT), H5Gclose);
  if (!group.valid()) throwHdf5Failure("HDF5File::" + operation + " : Cannot open group " + path.toString());
  std::vector<Hdf5Id> result;
  for (const auto& member : hdf5FileMembers(group.get(), operation, path)) {
    const H5O_type_t type = member.type;
    if ((groups && type == H5O_TYPE_GROUP) || (datasets && type == H5O_TYPE_DATASET)) result.emplace_back(member.name);
  }
  return result;
}

void HDF5File::Impl::setUpLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // HDF5 keeps its default plug-in folder (where Debian's LZ4 filter lies) and also looks
    // beside the program; the environment variable would replace the default instead.
    const std::string program = platform::getProgramPath();
    if (!program.empty()) {
      const std::string folder = std::filesystem::path(program).parent_path().string();
      if (H5PLappend(folder.c_str()) < 0) {
        hdf5FileLogger().warning() << "Cannot add " << folder << " to the HDF5 plug-in folders";
      }
    }
    if (H5Zfilter_avail(kLz4Filter) <= 0) {
      hdf5FileLogger().error() << "The HDF5 LZ4 filter (32004) is not available: compressed project data can "
                                  "neither be read nor written";
    }
    // Closing a project frees the metadata of every object it loaded, piece by piece; with
    // HDF5's default limits its free lists hand most of it back to malloc at once, which then
    // merges and splits it again for the next project. Kept until flushAndCollect collects.
    if (H5set_free_list_limits(-1, -1, -1, -1, -1, -1) < 0) {
      hdf5FileLogger().warning() << "Cannot lift the limits of HDF5's free lists";
    }
    // Runs before HDF5's own exit handler, registered when the calls above started the library:
    // files still open then close whole however full their disk is.
    std::atexit(&JournalingFileDriver::holdFailuresFromNowOn);
  });
}

HDF5File::HDF5File(const std::string& fileName, bool create) : HDF5File(fileName, create, Access::ReadWrite) {}

HDF5File::HDF5File(const std::string& fileName, Access access) : HDF5File(fileName, false, access) {}

HDF5File::HDF5File(const std::string& fileName, bool create, Access mode) : impl_(std::make_unique<Impl>()) {
  Hdf5FileCall call(impl_->mutex);
  const bool readOnly = mode == Access::ReadOnly;
  impl_->fileName = fileName;
  impl_->readOnly = mode != Access::ReadWrite;
  impl_->checked = mode == Access::Checked;
  Impl::setUpLibraryOnce();

  // No data sieve: it would read and rewrite 64 KiB around every row piece of a block written
  // into a contiguous dataset, such as a group of columns of the uncompressed ion images.
  const Hdf5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  if (!access.valid() || H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST) < 0 ||
      H5Pset_meta_block_size(access.get(), 0x10000) < 0 ||
      H5Pset_cache(access.get(), 0, 1000003, 64 * 1024 * 1024, 0.0) < 0 ||
      H5Pset_sieve_buf_size(access.get(), 0) < 0 || JournalingFileDriver::use(access.get()) < 0) {
    throwHdf5Failure("HDF5File : Cannot set the access properties of " + fileName);
  }
  // Edits between two flushes (a bulk change writes hundreds of objects) keep their metadata in
  // the cache: HDF5 shrinks it towards 1 MiB while most lookups hit, and then writes dirty
  // entries out, copying their old bytes into the journal, long before the flush.
  H5AC_cache_config_t cache;
  cache.version = H5AC__CURR_CACHE_CONFIG_VERSION;
  if (H5Pget_mdc_config(access.get(), &cache) < 0) {
    throwHdf5Failure("HDF5File : Cannot set the access properties of " + fileName);
  }
  cache.set_initial_size = true;
  cache.initial_size = std::min<std::size_t>(cache.max_size, 16 * 1024 * 1024);
  cache.min_size = cache.initial_size;
  if (H5Pset_mdc_config(access.get(), &cache) < 0) {
    throwHdf5Failure("HDF5File : Cannot set the access properties of " + fileName);
  }

  std::error_code error;
  const auto status = std::filesystem::status(fileName, error);
  const bool exists = !error && status.type() != std::filesystem::file_type::not_found;
  if (exists) {
    if (readOnly) impl_->accessList = Hdf5Handle(H5Pcopy(access.get()), H5Pclose);
    impl_->openExisting(access.get());
  } else {
    if (!create) throw FileNotFoundException();
    impl_->createNew(access.get());
  }
}

HDF5File::~HDF5File() = default;

bool HDF5File::hasElement(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  const Impl::MemberLocation member = impl_->locate(path);
  return H5Lexists(member.location, member.name.c_str(), H5P_DEFAULT) > 0;
}

bool HDF5File::isGroup(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->objectInfo(path).type == H5O_TYPE_GROUP;
}

std::uint32_t HDF5File::getReferenceCount(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->objectInfo(path).rc;
}

void HDF5File::createGroup(const Hdf5Path& path) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteStructureWrite(path);
  const Hdf5Handle group(H5Gcreate2(impl_->id(), path.toString().c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                         H5Gclose);
  if (!group.valid()) throwHdf5Failure("HDF5File::createGroup : Cannot create group " + path.toString());
}

void HDF5File::link(const Hdf5Path& target, const Hdf5Path& linkPath) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteStructureWrite(target);
  impl_->noteStructureWrite(linkPath);
  if (H5Lcreate_hard(impl_->id(), target.toString().c_str(), impl_->id(), linkPath.toString().c_str(), H5P_DEFAULT,
                     H5P_DEFAULT) < 0) {
    throwHdf5Failure("HDF5File::link : Cannot link " + linkPath.toString() + " to " + target.toString());
  }
}

void HDF5File::move(const Hdf5Path& from, const Hdf5Path& to) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteStructureWrite(from);
  impl_->noteStructureWrite(to);
  impl_->forgetKeptGroups();
  if (H5Lmove(impl_->id(), from.toString().c_str(), impl_->id(), to.toString().c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
    throwHdf5Failure("HDF5File::move : Cannot move " + from.toString() + " to " + to.toString());
  }
}

void HDF5File::copy(const Hdf5Path& from, const Hdf5Path& to) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteStructureWrite(to);
  // The copy writes the data of each small dataset on its own, thousands in a snapshot: held
  // until the copy ends, they go out in runs, their old bytes first, as a flush's pieces do.
  // Killed among them, the file still goes back to the last flush.
  Impl::WriteGroup group(impl_->id(), true);
  // A failed copy must not pass unnoticed: snapshots rely on it.
  if (H5Ocopy(impl_->id(), from.toString().c_str(), impl_->id(), to.toString().c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
    throwHdf5Failure("HDF5File::copy : Cannot copy " + from.toString() + " to " + to.toString());
  }
  group.end();
}

void HDF5File::remove(const Hdf5Path& path) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteStructureWrite(path);
  // Asked first, so that a missing element is named as such.
  impl_->objectInfo(path);
  impl_->forgetKeptGroups();
  // The last link to an object takes it and its links to its members with it, in one pass of
  // the library; a member linked from elsewhere too stays for the other names.
  if (H5Ldelete(impl_->id(), path.toString().c_str(), H5P_DEFAULT) < 0) {
    throwHdf5Failure("HDF5File::remove : Cannot remove " + path.toString());
  }
}

std::vector<Hdf5Id> HDF5File::getChildElements(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->children(path, true, true, "getChildElements");
}

std::vector<Hdf5Id> HDF5File::getChildGroups(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->children(path, true, false, "getChildGroups");
}

std::vector<Hdf5Id> HDF5File::getChildDatasets(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->children(path, false, true, "getChildDatasets");
}

std::vector<Hdf5Id> HDF5File::getChildLinks(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle group(H5Gopen2(impl_->id(), path.toString().c_str(), H5P_DEFAULT), H5Gclose);
  if (!group.valid()) throwHdf5Failure("HDF5File::getChildLinks : Cannot open group " + path.toString());
  std::vector<Hdf5Id> names;
  hsize_t index = 0;
  if (H5Literate(group.get(), H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectLink, &names) < 0) {
    throwHdf5Failure("HDF5File::getChildLinks : Cannot list the members of " + path.toString());
  }
  return names;
}

void HDF5File::walkGroups(const Hdf5Path& path, const std::function<bool(GroupVisit&)>& visit,
                          const KnownTags& knownTags, const PassOver& passOver,
                          const KnownDataSets& knownDataSets) const {
  Hdf5FileCall call(impl_->mutex);
  std::deque<HDF5FileWalkEntry> pending;
  {
    const Hdf5Handle start(H5Gopen2(impl_->id(), path.toString().c_str(), H5P_DEFAULT), H5Gclose);
    H5O_info_t info;
    if (!start.valid() || H5Oget_info2(start.get(), &info, H5O_INFO_BASIC) < 0) {
      throwHdf5Failure("HDF5File::walkGroups : Cannot open group " + path.toString());
    }
    pending.push_back({path, std::make_shared<const HDF5FileWalkStep>(HDF5FileWalkStep{info.addr, nullptr})});
  }
  while (!pending.empty()) {
    HDF5FileWalkEntry entry = std::move(pending.front());
    pending.pop_front();
    // From its address: opening by path would walk down every level again. The path's text
    // too costs as much as the path is deep, so it is made only for an error.
    const Hdf5Path& where = entry.path;
    if (passOver && passOver(where)) continue;
    Hdf5Handle group(H5Oopen_by_addr(impl_->id(), entry.way->address), H5Oclose);
    H5O_info_t info;
    if (!group.valid() || H5Oget_info2(group.get(), &info, H5O_INFO_BASIC) < 0) {
      throwHdf5Failure("HDF5File::walkGroups : Cannot open group " + where.toString());
    }
    GroupVisit visited;
    visited.links = info.rc;
    // Apart: a choice between the known tags and the read ones would copy the read ones too.
    if (const auto* known = knownTags ? knownTags(where) : nullptr) {
      visited.tags = *known;
    } else {
      visited.tags = readTagValues(group, "walkGroups", where);
    }
    std::function<bool(const std::string&)> knownDataSet;
    if (knownDataSets) {
      knownDataSet = [&knownDataSets, &visited](const std::string& member) {
        return knownDataSets(visited.tags, member);
      };
    }
    const std::vector<HDF5FileMember> members = hdf5FileMembers(group.get(), "walkGroups", where, knownDataSet);
    if (group.close() < 0) throwHdf5Failure("HDF5File::walkGroups : Cannot close group " + where.toString());

    std::vector<HDF5FileWalkEntry> below;
    for (const auto& member : members) {
      if (member.type == H5O_TYPE_DATASET) visited.childDataSets.emplace_back(member.name);
      if (member.type != H5O_TYPE_GROUP) continue;
      Hdf5Path memberPath = entry.path.append(Hdf5Id(member.name));
      std::size_t levelsUp = 0;
      for (auto step = entry.way; step; step = step->above, ++levelsUp) {
        if (step->address != member.address) continue;
        Hdf5Path ancestor = entry.path;
        for (std::size_t level = 0; level < levelsUp; ++level) ancestor = ancestor.getParent();
        throw Hdf5Exception("HDF5File::walkGroups : " + memberPath.toString() + " links back to " +
                            ancestor.toString());
      }
      visited.childGroups.emplace_back(member.name);
      auto step = std::make_shared<const HDF5FileWalkStep>(HDF5FileWalkStep{member.address, entry.way});
      below.push_back({std::move(memberPath), std::move(step)});
    }
    visited.path = std::move(entry.path);
    if (!visit(visited)) continue;
    for (auto& next : below) pending.push_back(std::move(next));
  }
}

void HDF5File::checkFreeSpace(std::uint64_t bytes) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->checkFreeSpace(bytes);
}

void HDF5File::countOperation() {
  Hdf5FileCall call(impl_->mutex);
  impl_->count();
}

void HDF5File::flushAndCollect() {
  Hdf5FileCall call(impl_->mutex);
  impl_->flush();
}

std::string HDF5File::getFileName() const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->fileName;
}

std::uint64_t HDF5File::getFileSize() const {
  Hdf5FileCall call(impl_->mutex);
  hsize_t size = 0;
  if (H5Fget_filesize(impl_->id(), &size) < 0) {
    hdf5FileLogger().error() << "Error obtaining the file size";
    return 0;
  }
  return size;
}

void HDF5File::throwIfJournalSetAside(const std::string& failure) const {
  Hdf5FileCall call(impl_->mutex);
  impl_->throwIfJournalSetAside(failure);
}

bool HDF5File::isAtItsPath() const {
  Hdf5FileCall call(impl_->mutex);
  return platform::isOpenFileAtPath(impl_->lockHandle, impl_->fileName);
}

void HDF5File::saveCopy(const std::string& copyName) {
  Hdf5FileCall call(impl_->mutex);
  const std::string failure = "HDF5File::saveCopy : Cannot copy " + impl_->fileName + " to " + copyName;
  if (impl_->readOnly) throw Hdf5Exception(failure + ": the file is open read-only");
  if (platform::isOpenFileAtPath(impl_->lockHandle, copyName)) throw Hdf5Exception(failure + ": it is that file");
  impl_->flush();
  hsize_t size = 0;
  if (H5Fget_filesize(impl_->id(), &size) < 0) throwHdf5Failure(failure);
  try {
    // A journal beside the new name must never be rolled back onto the copy. Under the file's
    // own name, which it has lost, the journal there is this file's own.
    if (copyName == impl_->fileName) {
      JournaledFile::removeJournal(copyName);
    } else {
      JournaledFile::setAsideJournal(copyName);
    }
  } catch (const std::runtime_error& error) {
    throw Hdf5Exception(failure + ": " + error.what());
  }
  const int target = ::open(copyName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (target < 0) throw Hdf5Exception(failure + ": " + std::generic_category().message(errno));
  const auto fail = [&](int error) {
    ::close(target);
    std::error_code ignored;
    std::filesystem::remove(copyName, ignored);
    throwHdf5Failure(failure, std::system_error(error, std::generic_category()));
  };
  // The bytes below HDF5's end of file; past the end on disk they are zeros, which the final
  // size gives.
  std::vector<char> buffer(std::size_t{1} << 20);
  for (std::uint64_t offset = 0; offset < size;) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
    const ssize_t got = ::pread(impl_->lockHandle, buffer.data(), wanted, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(target, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) fail(errno);
      written += put;
    }
    offset += static_cast<std::uint64_t>(got);
  }
  if (::ftruncate(target, static_cast<off_t>(size)) != 0 || ::fsync(target) != 0) fail(errno);
  if (::close(target) != 0) {
    const int error = errno;
    std::error_code ignored;
    std::filesystem::remove(copyName, ignored);
    throw Hdf5Exception(failure + ": " + std::generic_category().message(error));
  }
  // The copy carries this open's writer's mark: without it, it opens as if closed cleanly.
  const int copy = ::open(copyName.c_str(), O_RDWR | O_CLOEXEC);
  const std::string refusal =
      copy < 0 ? std::generic_category().message(errno) : hdf5FileClearWriterMark(copyName, copy);
  if (copy >= 0) ::close(copy);
  if (!refusal.empty()) {
    std::error_code ignored;
    std::filesystem::remove(copyName, ignored);
    throw Hdf5Exception(failure + ": " + refusal);
  }
}

void HDF5File::setCompression(bool on) {
  Hdf5FileCall call(impl_->mutex);
  impl_->compression = on;
}

void HDF5File::setChunkRows(std::uint64_t rows) {
  Hdf5FileCall call(impl_->mutex);
  impl_->chunkRows = rows;
}

void HDF5File::setChunkColumns(std::uint64_t columns) {
  Hdf5FileCall call(impl_->mutex);
  impl_->chunkColumns = columns;
}

void HDF5File::setFreeSpaceProvider(FreeSpaceProvider provider) {
  Hdf5FileCall call(impl_->mutex);
  impl_->freeSpace = std::move(provider);
}

std::recursive_mutex& HDF5File::getMutex() const { return impl_->mutex; }

bool HDF5File::isReadOnly() const {
  Hdf5FileCall call(impl_->mutex);
  return impl_->readOnly;
}

void HDF5File::reopenForWriting() {
  Hdf5FileCall call(impl_->mutex);
  if (!impl_->readOnly) return;
  if (impl_->checked) {
    // Opened for writing already, and nothing written: accepted as it is.
    impl_->checked = false;
    impl_->readOnly = false;
    if (!impl_->flushAndCheckpoint()) throwHdf5Failure("HDF5File::reopenForWriting : Cannot flush " + impl_->fileName);
    return;
  }
  if ((::fcntl(impl_->lockHandle, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    // Locked for reading only because the user may not write it.
    throw Hdf5Exception("HDF5File : Cannot open file " + impl_->fileName +
                        " for reading and writing: " + std::generic_category().message(EACCES));
  }
  // HDF5 opens a file once per process: its datasets close with it and open again after.
  const auto dataSets = impl_->closeDataSets();
  impl_->forgetKeptGroups();
  if (impl_->file.close() < 0) throwHdf5Failure("HDF5File::reopenForWriting : Cannot close " + impl_->fileName);
  try {
    try {
      JournaledFile::rollBack(impl_->fileName);
    } catch (const std::runtime_error& error) {
      throwHdf5Failure("HDF5File : Cannot restore file " + impl_->fileName + " to its last saved state", error);
    }
    impl_->saveMarkAtOpening = impl_->readSaveMarkAtOpening();
    impl_->file = impl_->openFile(impl_->accessList.get(), H5F_ACC_RDWR);
  } catch (...) {
    impl_->file = impl_->openFile(impl_->accessList.get(), H5F_ACC_RDONLY);
    impl_->reopenDataSets(dataSets);
    throw;
  }
  impl_->readOnly = false;
  impl_->held = JournalingFileDriver::getHeldWrites(impl_->file.get());
  impl_->reopenDataSets(dataSets);
  if (!impl_->flushAndCheckpoint()) throwHdf5Failure("HDF5File::reopenForWriting : Cannot flush " + impl_->fileName);
}

}  // namespace tavri::ms::storage::hdf5
