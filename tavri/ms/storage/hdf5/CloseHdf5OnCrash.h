#pragma once

namespace tavri::ms::storage::hdf5 {

/// Crash hook: closes the HDF5 library, which flushes and closes every open HDF5 object and
/// file, so open project files are intact before the crash report is made. The crash
/// information is not looked at. Always returns 1.
int closeHdf5OnCrash(void* crashInformation);

}  // namespace tavri::ms::storage::hdf5
