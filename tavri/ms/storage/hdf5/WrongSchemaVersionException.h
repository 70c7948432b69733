#pragma once

#include <cstdint>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

class WrongSchemaVersionException : public Hdf5Exception {
public:
  /// The file's version whole: a damaged one may not fit 32 bits.
  WrongSchemaVersionException(std::uint64_t fileVersion, std::uint32_t expectedVersion)
      : Hdf5Exception("Wrong schema version, file has version " + std::to_string(fileVersion) +
                      " expected is version " + std::to_string(expectedVersion)) {}
};

}  // namespace tavri::ms::storage::hdf5
