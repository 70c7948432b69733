#pragma once

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

class NotHdf5Exception : public Hdf5Exception {
public:
  NotHdf5Exception() : Hdf5Exception("Not a HDF5 file") {}
};

}  // namespace tavri::ms::storage::hdf5
