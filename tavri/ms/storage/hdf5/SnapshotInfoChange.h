#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 26 to 27: each snapshot in "/Snapshots" gets the group "info" with a copy of all its
/// attributes and loses those whose names contain "/" (its stored view state).
class SnapshotInfoChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
