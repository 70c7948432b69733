// The project and application of the GUI benchmarks over stored objects: a project written
// once per process into a temporary folder, opened, and filled by the benchmark in one bulk
// change; the application is made when none exists yet.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/RegionTreeBenchProject.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::bench {

/// What every benchmark project holds; a benchmark derives its own to keep what it made.
struct GuiBenchProject {
  int argc = 1;
  char name[16] = "tavri_gui_bench";
  char* argv[1] = {name};
  std::unique_ptr<QApplication> application;
  QTemporaryDir folder;
  std::shared_ptr<ms::IStorage> storage;
};

/// The benchmark's project, made on the first call: a raster of width × height spots in the
/// file, then `fill` adds the benchmark's objects to the open project.
template <typename Project, typename Fill>
Project& guiBenchProject(const char* fileName, std::uint64_t width, std::uint64_t height, Fill fill) {
  static const std::unique_ptr<Project> project = [&] {
    auto owned = std::make_unique<Project>();
    Project& made = *owned;
    if (QApplication::instance() == nullptr) made.application = std::make_unique<QApplication>(made.argc, made.argv);
    const std::string file = made.folder.filePath(fileName).toStdString();
    test::TestProject(file).spots(width, height).write();
    made.storage = ms::storage::hdf5::HDF5Storage::open(file);
    made.storage->setBulkChange(true);
    fill(made);
    made.storage->setBulkChange(false);
    return owned;
  }();
  return *project;
}

/// Regions "Group <g>" below the root, each holding "Region <g>.<m>": group g takes spots
/// 100 g and 100 g + 1, member m spot 100 g + m. Answers the groups.
inline std::vector<ms::RegionPtr> addGuiBenchRegionGroups(const ms::RegionPtr& root, int groups, int members) {
  std::vector<ms::RegionPtr> made;
  for (int g = 0; g < groups; ++g) {
    const std::uint64_t first = static_cast<std::uint64_t>(g) * 100;
    auto group = root->createSubRegion("Group " + std::to_string(g), {first, first + 1});
    for (int m = 0; m < members; ++m) {
      group->createSubRegion("Region " + std::to_string(g) + "." + std::to_string(m),
                             {first + static_cast<std::uint64_t>(m)});
    }
    made.push_back(group);
  }
  return made;
}

}  // namespace tavri::bench
