#pragma once

#include <string>

#include "tavri/TavriException.h"

namespace tavri::ms::storage::hdf5 {

/// Every error the project-file layer raises itself; the HDF5 library's own errors reach
/// callers as this too.
class Hdf5Exception : public TavriException {
public:
  explicit Hdf5Exception(const std::string& message) : TavriException(message) {}
};

}  // namespace tavri::ms::storage::hdf5
