#include "tavri/ms/storage/hdf5/CloseHdf5OnCrash.h"

#include <hdf5.h>

#include <stdexcept>

#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"

namespace tavri::ms::storage::hdf5 {

int closeHdf5OnCrash(void*) {
  // Flushed and made checkpoints first: should the closing die halfway, the files go back to
  // this point. Their journals go once the library has closed them.
  const std::vector<std::string> flushed = JournalingFileDriver::checkpointOpenFiles();
  {
    // A close whose writes fail would leave the library half torn down.
    const JournalingFileDriver::HoldingFailures holding;
    H5close();
  }
  for (const std::string& name : flushed) {
    try {
      JournaledFile::removeJournal(name);
    } catch (const std::runtime_error&) {
      // The next opening rolls back to the checkpoint instead.
    }
  }
  return 1;
}

}  // namespace tavri::ms::storage::hdf5
