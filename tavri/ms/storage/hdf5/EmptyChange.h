#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// A version that changed nothing in the file: succeeds without touching it.
class EmptyChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
