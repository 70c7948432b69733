#pragma once

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

class FileNotFoundException : public Hdf5Exception {
public:
  FileNotFoundException() : Hdf5Exception("File not found") {}
};

}  // namespace tavri::ms::storage::hdf5
