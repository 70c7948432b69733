// The benchmarks' project of many regions, free of Qt so that storage and GUI benchmarks share it.
#pragma once

#include <cstdint>
#include <string>

#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::bench {

/// A new project of width × height spots and 10^4 regions (100 below the root with 99
/// sub-regions each), as the import writes it: no attributes, no mean spectra. Returns its file.
inline std::string writeRegionTreeBenchProject(const std::string& file, std::uint64_t width, std::uint64_t height,
                                               std::uint64_t bins) {
  test::TestProject project(file);
  project.spots(width, height).bins(bins);
  for (int parent = 0; parent < 100; ++parent) {
    const std::string parentId = "p" + std::to_string(parent);
    project.region("/Regions", parentId, "Parent " + std::to_string(parent), {0, 1, 2});
    for (int child = 0; child < 99; ++child) {
      project.region("/Regions/" + parentId, parentId + "c" + std::to_string(child), "Child", {1});
    }
  }
  return project.write();
}

/// The window benchmarks' project: 10^5 spots (1000 × 100) and the 10^4 regions above.
inline std::string writeWindowBenchProject(const std::string& file, std::uint64_t bins) {
  return writeRegionTreeBenchProject(file, 1000, 100, bins);
}

}  // namespace tavri::bench
