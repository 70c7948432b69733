#pragma once

#include <cstdint>

namespace tavri::ms::storage::hdf5 {

/// The schema version of project files this storage reads and writes: 32.
std::uint32_t getCurrentSchemaVersion();

}  // namespace tavri::ms::storage::hdf5
