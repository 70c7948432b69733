/*
 * Builds the channel's logger on the first call and returns that same object afterwards.
 */
#include "tavri/ms/storage/hdf5/MigrationLogger.h"

#include "tavri/utils/Logger.h"

namespace tavri::ms::storage::hdf5 {

const utils::Logger& getMigrationLogger() {
  static const utils::Logger logger("Migration");
  return logger;
}

}  // namespace tavri::ms::storage::hdf5
