#pragma once

namespace tavri::utils {
class Logger;
}

namespace tavri::ms::storage::hdf5 {

/// The log channel "Migration", shared by the schema chain, its steps and the object-level
/// updates of opened projects.
const utils::Logger& getMigrationLogger();

}  // namespace tavri::ms::storage::hdf5
