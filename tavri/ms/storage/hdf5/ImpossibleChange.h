#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Stands for the versions that cannot be converted: always fails with "A file version update
/// is not supported" and leaves the file alone.
class ImpossibleChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
