/*
 * Runs two reader threads against one writer on a single opened storage and checks that what the
 * readers see stays consistent. The readers loop over regions, graph queries, spectra,
 * registration and metadata until the writer clears a shared flag. The writer adds regions one
 * after another, each given a colour, renamed and linked to one attribute value. After the joins,
 * the numbers of stored regions and of change signals are compared with the writer's loop count.
 */
#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/regiongraph/RegionGraphQuery.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

constexpr int kStorageThreadsWrites = 40;

// Two readers and one writer on one storage; run under ThreadSanitizer to check the locking.
TEST(StorageThreads, TwoReadersAndOneWriterShareOneStorage) {
  test::TempDir dir;
  const auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(4, 4).bins(8).write());
  const std::shared_ptr<IStorage> storage = project.storage;
  std::atomic<bool> writing{true};
  std::atomic<int> changes{0};
  // Connected before the threads start, so that no signal of the writer is missed. Being declared
  // after the counter it updates, it disconnects before that counter goes away.
  const boost::signals2::scoped_connection counter =
      storage->objectChanged.connect([&](const std::string&, const std::string&) { ++changes; });

  const auto reader = [&] {
    const auto spectraGroup = storage->getSpectraGroups();
    // The body runs at least once, even when the writer finishes before a reader gets going.
    do {
      const auto root = storage->getRootRegion();
      for (const auto& region : root->getSubRegions()) {
        EXPECT_EQ(region->getSpots().size(), 2u);
        EXPECT_FALSE(region->getName().toString().empty());
      }
      const regiongraph::RegionGraphQuery query(storage);
      EXPECT_EQ(query.toRegions(query.getChildren(*root), *storage).size(), root->getSubRegions().size());
      EXPECT_EQ(spectraGroup->getImage(3).size(), 16u);
      // Spot 5, bin 7: 1000 * 5 + 7 = 5007. The image above has one value for each of the 4 * 4
      // spots.
      EXPECT_EQ(spectraGroup->getSpectrum(5)[7], 5007.0f);
      // Read from the file by whichever thread asks first.
      const auto point = storage->getRegistration()->getCoordinate(5);
      EXPECT_EQ(std::vector<double>(point.begin(), point.end()), (std::vector<double>{50, 50, 0, 1}));
      EXPECT_EQ(storage->getRegistration()->getSpotSize(5).size(), 3u);
      EXPECT_EQ(storage->getGlobalMetaInformation().getValue("nSpots"), "16");
    } while (writing);
  };

  std::thread first(reader);
  std::thread second(reader);
  std::thread writer([&] {
    const auto attribute = storage->addAttributeRegion(ObjectName("Organ"), 0);
    const auto value = storage->addAttributeValueRegion(*attribute, ObjectName("Kidney"));
    for (int index = 0; index < kStorageThreadsWrites; ++index) {
      // The first spot runs from 0 to 14 and so never equals 15: each region has two distinct
      // spots, which the readers rely on.
      const auto region = storage->addRegion(*storage->getRootRegion(), ObjectName("r" + std::to_string(index)),
                                             {static_cast<std::uint64_t>(index % 15), 15}, PolygonSet());
      region->setMetaValue("Color", "#0000ff");
      region->setName("region " + std::to_string(index));
      storage->addValueRegion(*value, *region);
    }
    writing = false;
  });
  writer.join();
  first.join();
  second.join();

  EXPECT_EQ(storage->getRootRegion()->getSubRegions().size(), static_cast<std::size_t>(kStorageThreadsWrites));
  // Each region: its outline, its colour and its new name.
  EXPECT_EQ(changes.load(), 3 * kStorageThreadsWrites);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
