#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"

namespace tavri::ms::storage::hdf5 {

void HDF5Storage::doMoveRegion(const Region& newParent, const Region& region) {
  const Hdf5Path oldPath = getPath(region);
  const Hdf5Path newPath = getPath(newParent).append(Hdf5Id(region.getId()));
  // Linked twice for a moment, so removing the old link keeps the group and all inside it.
  file_->link(oldPath, newPath);
  try {
    file_->remove(oldPath);
  } catch (...) {
    // Back to one link at the old place, so the region is not in the file twice.
    file_->remove(newPath);
    throw;
  }
  // Sub-regions and every other object inside the group move with it.
  objects_.replacePathPrefix(oldPath, newPath);
}

}  // namespace tavri::ms::storage::hdf5
