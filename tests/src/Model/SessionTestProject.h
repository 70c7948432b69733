#pragma once

// Projects as the open road meets them, written by the project builder, and what a test reads
// back of them once the program has let go.

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

/// What the open road reads of a project besides its spectra.
struct SessionProjectKind {
  std::string spectraType;
  std::string axisType;
  bool opticalImage = false;
};

/// Three spectra on the bins 100 and 200, with the kind's global values and optical image.
inline QString writeSessionProject(const std::string& file, const SessionProjectKind& kind = {}) {
  auto storage = buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
  ms::MetaInformation global;
  if (!kind.spectraType.empty()) global.setValue("SpectraType", kind.spectraType);
  if (!kind.axisType.empty()) global.setValue("AxisType", kind.axisType);
  if (!global.getValues().empty()) storage->setGlobalMetaInformation(global);
  if (kind.opticalImage) {
    storage->addOpticalImage(ms::ObjectName("Slide"), ms::ImageRecord{{'x'}, ".png"}, ms::TransformMatrix(),
                             ms::TransformMatrix(), {0, 1, 2});
  }
  storage->flush();
  return QString::fromStdString(file);
}

/// The project file as it is on disk once the program has let go of it.
inline std::shared_ptr<ms::IStorage> reopenSessionProject(const QString& path) {
  return ms::storage::hdf5::HDF5Storage::open(path.toStdString());
}

/// The ids of the bookmarks marked as the autosave bookmark.
inline std::vector<std::string> autosaveIds(ms::IStorage& storage) {
  std::vector<std::string> ids;
  for (const auto& bookmark : storage.getBookmarks()) {
    if (bookmark->getMetaValue("Autosave") == "true") ids.push_back(bookmark->getId());
  }
  return ids;
}

/// An autosave bookmark written into the project file, as an earlier session left it; its id.
inline std::string addAutosaveBookmark(const QString& path) {
  auto storage = reopenSessionProject(path);
  auto bookmark = storage->addBookmark(ms::ObjectName("Autosave"), {}, {});
  bookmark->setMetaValue("Autosave", "true");
  return bookmark->getId();
}

/// The names of the user's own bookmarks in the project file.
inline std::vector<std::string> bookmarkNames(const QString& file) {
  std::vector<std::string> names;
  const auto storage = reopenSessionProject(file);
  for (const auto& bookmark : storage->getBookmarks()) {
    if (bookmark->getMetaValue("Autosave") != "true") names.push_back(storage->getName(*bookmark).toString());
  }
  return names;
}

}  // namespace tavri::test
