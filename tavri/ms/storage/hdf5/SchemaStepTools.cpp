#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

#include <algorithm>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

namespace tavri::ms::storage::hdf5 {

Hdf5Path getLegacyNormalizationsPath() {
  return Hdf5Path().append(kSpectraGroups).append(kInitialMeasurement).append(kNormalizations);
}

std::string getLastPathComponent(const std::string& text) {
  const auto slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string getTypeTag(const HDF5File& file, const Hdf5Path& path) { return file.getTag(path, kType); }

std::optional<std::uint64_t> getLegacySpotCount(const HDF5File& file) {
  if (!file.hasTag(Hdf5Path(), kNSpots)) return std::nullopt;
  const std::string text = file.getTag(Hdf5Path(), kNSpots);
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

void checkLegacyRegionSpots(const HDF5File& file) {
  const auto spotCount = getLegacySpotCount(file);
  const Hdf5Path regions = Hdf5Path().append(kRegions);
  if (!spotCount || !file.hasElement(regions)) return;
  std::vector<std::uint64_t> spots;
  file.walkGroups(regions, [&](const HDF5File::GroupVisit& group) {
    const auto& dataSets = group.childDataSets;
    const bool listed = std::any_of(dataSets.begin(), dataSets.end(),
                                    [](const Hdf5Id& member) { return member.toString() == kSpotList; });
    if (!listed) return true;
    file.readVector(group.path.append(kSpotList), spots);
    const auto beyond = std::find_if(spots.begin(), spots.end(), [&](std::uint64_t spot) { return spot >= *spotCount; });
    if (beyond != spots.end()) {
      throw Hdf5Exception("Region " + group.path.toString() + " holds spot " + std::to_string(*beyond) +
                          ", beyond the project's " + std::to_string(*spotCount) + " spots");
    }
    return true;
  });
}

}  // namespace tavri::ms::storage::hdf5
