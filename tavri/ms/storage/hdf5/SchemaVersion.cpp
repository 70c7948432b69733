/*
 * Fixes the schema version; the change list needs one entry for each version below it.
 */
#include "tavri/ms/storage/hdf5/SchemaVersion.h"

namespace tavri::ms::storage::hdf5 {

std::uint32_t getCurrentSchemaVersion() { return 32; }

}  // namespace tavri::ms::storage::hdf5
