#pragma once

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

/// An HDF5 file without the schema version of a project.
class NotTavriFormatException : public Hdf5Exception {
public:
  NotTavriFormatException() : Hdf5Exception("Not a Tavri file") {}
};

}  // namespace tavri::ms::storage::hdf5
