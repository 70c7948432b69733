/*
 * Builds a small project file for tests of the region tree and turns its state into plain strings
 * that tests can compare. The constructor writes the file and opens it, the member functions look
 * objects up by id through the storage, and the free functions flatten region lists and signal
 * logs.
 */
#include "tests/tavri/ms/storage/hdf5/RegionTreeFixture.h"

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::test {

// Members initialise in the order of their declaration: dir_ supplies the path, project_ opens the
// file written there, and storage_ shares its storage. Spot 5 of the six is listed in no region
// here.
RegionTreeFixture::RegionTreeFixture()
    : project_(openProject(TestProject(dir_.file("p.tvl"))
                               .spots(3, 2)
                               .region("/Regions", "a", "A", {0, 1})
                               .region("/Regions/a", "a1", "A1", {0})
                               .region("/Regions/a/a1", "a11", "A11", {0})
                               .region("/Regions", "b", "B", {2, 3})
                               .region("/Regions", "c", "C", {4})
                               .attribute("organ", "Organ", 0)
                               .attribute("stage", "Stage", 1)
                               .attributeFlags("stage", ms::kDefaultAttributeFlags & ~ms::INHERITABLE)
                               .attributeValue("organ", "kidney", "Kidney", {"a"})
                               .attributeValue("organ", "liver", "Liver", {"b"})
                               .attributeValue("stage", "two", "2", {"a"})
                               .write())),
      storage_(project_.storage) {}

std::string RegionTreeFixture::organOf(const std::string& regionId, bool inherit) const {
  // The region must exist, as its pointer is dereferenced unchecked.
  const auto value = get<ms::AttributeRegion>("organ")->getValueOfRegion(*get(regionId), inherit);
  return value ? value->getId() : "none";
}

std::vector<std::string> RegionTreeFixture::childrenOf(const std::string& regionId) const {
  return idsOf(get(regionId)->getSubRegions());
}

std::vector<std::string> idsOf(const std::vector<std::shared_ptr<ms::Region>>& regions) {
  std::vector<std::string> ids;
  for (const auto& region : regions) ids.push_back(region ? region->getId() : "(gone)");
  return ids;
}

std::vector<std::string> structuralSignals(const SignalLog& signals) {
  std::vector<std::string> kept;
  for (const auto& entry : signals.entries()) {
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    if (entry.rfind("changed ", 0) != 0) kept.push_back(entry);
  }
  return kept;
}

}  // namespace tavri::test
