#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::test {

/// A project file of a test, opened as a storage; closed before another program looks into it
/// (the open file is locked), reopened to see what a new opening reads.
class StoredResultsFixture : public testing::Test {
protected:
  /// Writes the project of the builder and opens it.
  void open(const TestProject& project) {
    fileName_ = project.write();
    project_ = openProject(fileName_);
  }
  TestProject newProject(const std::string& name = "p.tvl") const { return TestProject(dir_.file(name)); }
  void close() {
    project_.storage.reset();
    project_.file.reset();
  }
  void reopen() {
    close();
    project_ = openProject(fileName_);
  }
  /// Closes the project and runs the h5py program on its file (sys.argv[1]); returns what it printed.
  std::string h5py(const std::string& program) {
    close();
    return runH5py(dir_.path().string(), program, fileName_);
  }
  ms::storage::hdf5::HDF5Storage& storage() { return *project_.storage; }
  ms::storage::hdf5::HDF5File& file() { return *project_.file; }

  TempDir dir_;
  std::string fileName_;
  OpenedProject project_;
};

}  // namespace tavri::test
