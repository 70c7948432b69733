#include "tavri/ms/storage/hdf5/CloseHdf5OnCrash.h"

#include <hdf5.h>

namespace tavri::ms::storage::hdf5 {

int closeHdf5OnCrash(void*) {
  H5close();
  return 1;
}

}  // namespace tavri::ms::storage::hdf5
