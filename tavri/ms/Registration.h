#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {

/// The placement of the measured spots in world coordinates: spot coordinates, spot sizes, the
/// measurement raster of each spot and each raster's pixel-to-world transform. Registration 0
/// is the project's initial one.
class Registration : public StorageObject {
public:
  Registration(const std::shared_ptr<IStorage>& storage, const std::string& id, std::uint64_t index);

  /// The registration's number in the project.
  std::uint64_t getIndex() const { return index_; }
  /// World coordinates of the spot, (x, y, z, 1).
  math::HomogeneousPoint getCoordinate(std::uint64_t spot) const;
  /// Size of the spot's raster cell (width, height, depth).
  std::vector<double> getSpotSize(std::uint64_t spot) const;
  /// Number of the spot's measurement raster; -1 for a spot in none.
  std::int32_t getMeasurementRasterIndex(std::uint64_t spot) const;
  TransformMatrix getPixelToWorld(std::int32_t raster) const;
  /// The pixel-to-world transform of the spot's raster.
  TransformMatrix getSpotPixelToWorld(std::uint64_t spot) const;

private:
  std::uint64_t index_;
};

using RegistrationPtr = std::shared_ptr<Registration>;

}  // namespace tavri::ms
