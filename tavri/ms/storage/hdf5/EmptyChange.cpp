#include "tavri/ms/storage/hdf5/EmptyChange.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult EmptyChange::apply(HDF5File&) { return {}; }

}  // namespace tavri::ms::storage::hdf5
