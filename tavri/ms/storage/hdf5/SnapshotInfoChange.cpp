/*
 * Gives each snapshot group a child group that takes over its attributes. Names without a slash
 * end up in both places, the others only in the child.
 */
#include "tavri/ms/storage/hdf5/SnapshotInfoChange.h"

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult SnapshotInfoChange::apply(HDF5File& file) {
  const Hdf5Path snapshots = Hdf5Path().append(kLegacySnapshots);
  for (const auto& child : file.getChildGroups(snapshots)) {
    const Hdf5Path snapshot = snapshots.append(child);
    const Hdf5Path info = snapshot.append(kInfo);
    file.createGroup(info);
    for (const auto& name : file.getTags(snapshot)) {
      // The copy comes first, since the value is read from the snapshot's own attribute, which may
      // be removed next.
      file.setTag(info, name, file.getTag(snapshot, name));
      if (name.find('/') != std::string::npos) file.removeTag(snapshot, name);
    }
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
