#pragma once

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

/// Another process, or another open in this process, holds the project file.
class FileLockedException : public Hdf5Exception {
public:
  /// The path exactly as the caller gave it.
  explicit FileLockedException(const std::string& path) : Hdf5Exception("File is locked: " + path) {}
};

}  // namespace tavri::ms::storage::hdf5
