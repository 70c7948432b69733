# Third-party packages, all from Debian 12. Never use pkg-config for HDF5: libvtk9-dev
# brings the MPI build and makes `pkg-config hdf5` point at it.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS log log_setup iostreams filesystem system thread serialization
  program_options)
find_package(HDF5 REQUIRED COMPONENTS C CXX)   # HDF5::HDF5, the serial build
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(XercesC REQUIRED)                 # XercesC::XercesC
find_package(OpenMP REQUIRED)
find_package(dlib REQUIRED)
set(BLA_VENDOR OpenBLAS)
find_package(BLAS REQUIRED)
find_package(LAPACK REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(LAPACKE REQUIRED IMPORTED_TARGET lapacke)
pkg_check_modules(CLIPPER REQUIRED IMPORTED_TARGET polyclipping)   # no version constraint: its .pc has none

if(TAVRI_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TAVRI_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
