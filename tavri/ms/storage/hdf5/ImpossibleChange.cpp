/*
 * Refuses a conversion through the returned result, not an exception, ignoring the file.
 */
#include "tavri/ms/storage/hdf5/ImpossibleChange.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult ImpossibleChange::apply(HDF5File&) { return {false, "A file version update is not supported"}; }

}  // namespace tavri::ms::storage::hdf5
