/*
 * Opens a project file as a storage together with its file handle, and turns a storage's signals
 * into lines of text that a test can compare.
 */
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

#include <boost/signals2/connection.hpp>

namespace tavri::test {

OpenedProject openProject(const std::string& fileName) {
  OpenedProject project;
  project.storage = ms::storage::hdf5::HDF5Storage::open(fileName);
  // The handle is the one the storage itself holds, so a look into the file needs no second
  // opening.
  project.file = ms::storage::hdf5::HDF5StorageTestAccess::getFile(*project.storage);
  return project;
}

SignalLog::SignalLog(ms::IStorage& storage) {
  // The returned slot copies what, since the parameter is gone when a signal fires later; a
  // removed object of type T with id r becomes "removed T r".
  const auto object = [this](const std::string& what) {
    return [this, what](const std::string& id, const std::string& type) { entries_.push_back(what + " " + type + " " + id); };
  };
  const auto link = [this](const std::string& what) {
    return [this, what](const std::string& id, const std::string& type, const std::string& parentId,
                        const std::string& parentType) {
      entries_.push_back(what + " " + type + " " + id + " to " + parentType + " " + parentId);
    };
  };
  connections_.emplace_back(storage.objectAdded.connect(object("added")));
  connections_.emplace_back(storage.objectRemoved.connect(object("removed")));
  connections_.emplace_back(storage.objectChanged.connect(object("changed")));
  connections_.emplace_back(storage.objectLinked.connect(link("linked")));
  connections_.emplace_back(storage.objectUnlinked.connect(link("unlinked")));
  connections_.emplace_back(storage.globalChange.connect([this] { entries_.push_back("global"); }));
}

}  // namespace tavri::test
