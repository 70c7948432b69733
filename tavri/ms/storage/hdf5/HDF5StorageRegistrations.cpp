#include <map>
#include <string>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

// Registrations added after the import: sections of spots placed by transforms of their own.

namespace tavri::ms::storage::hdf5 {

std::shared_ptr<Registration> HDF5Storage::doAddRegistration(const std::vector<RegistrationSection>& sections,
                                                             const std::string& name) {
  const auto initial = getRegistration();
  loadRegistration(0);
  const auto initialCoordinates = coordinates_.find(0);
  const auto initialSizes = spotSizes_.find(0);
  if (!initial || initialCoordinates == coordinates_.end() || initialSizes == spotSizes_.end()) {
    throw TavriException("Registration " + name + ": the project has no initial registration");
  }
  const std::size_t spots = initialCoordinates->second.size2();
  const std::size_t registrations = measurementRasterIndices_.size1();
  if (registrations == 0 || measurementRasterIndices_.size2() != spots || initialSizes->second.size2() != spots) {
    throw TavriException("Registration " + name + ": the initial registration does not cover the project's spots");
  }
  // Every section spot must lie on a raster of the initial registration; checked before anything is written.
  for (const auto& section : sections) {
    for (const auto spot : section.spots) {
      if (spot >= spots) {
        throw InvalidParameterException("Registration " + name + ": spot " + std::to_string(spot) +
                                        " is outside the project's " + std::to_string(spots) + " spots");
      }
      if (measurementRasterIndices_(0, spot) < 0) {
        throw InvalidParameterException("Registration " + name + ": spot " + std::to_string(spot) +
                                        " belongs to no measurement raster");
      }
    }
  }

  const Hdf5Path path = createObjectGroup(root_.append(kRegistrations), name, kRegistration, false);
  try {
    file_->setTag(path, kDimensions, "3");
    const std::uint64_t index = registrations;
    file_->writeValue(path.append(kIndex), index);
    HDF5File::DoubleMatrix coordinates = initialCoordinates->second;
    // Width, height and depth, also where the initial sizes lack a row.
    HDF5File::DoubleMatrix sizes(3, spots, 0.0);
    for (std::size_t row = 0; row < std::min<std::size_t>(3, initialSizes->second.size1()); ++row) {
      for (std::size_t spot = 0; spot < spots; ++spot) sizes(row, spot) = initialSizes->second(row, spot);
    }
    HDF5File::IntMatrix rasterIndices(registrations + 1, spots);
    for (std::size_t row = 0; row < registrations; ++row) {
      for (std::size_t spot = 0; spot < spots; ++spot) rasterIndices(row, spot) = measurementRasterIndices_(row, spot);
    }
    for (std::size_t spot = 0; spot < spots; ++spot) rasterIndices(registrations, spot) = -1;

    file_->createGroup(path.append(kRasters));
    std::int32_t rasterCount = 0;
    for (const auto& section : sections) {
      std::map<std::int32_t, std::int32_t> rasters;  // initial raster → raster of this registration
      for (const auto spot : section.spots) {
        const std::int32_t source = measurementRasterIndices_(0, spot);
        auto mapped = rasters.find(source);
        if (mapped == rasters.end()) {
          const Hdf5Path raster = path.append(kRasters).append(std::to_string(rasterCount));
          file_->createGroup(raster);
          const TransformMatrix pixelToWorld =
              multiplyTransforms(section.transform, doGetPixelToWorld(*initial, source));
          file_->writeMatrix(raster.append(kPixelToWorld), HDF5File::DoubleMatrix(pixelToWorld));
          mapped = rasters.emplace(source, rasterCount++).first;
        }
        rasterIndices(registrations, spot) = mapped->second;
        math::HomogeneousPoint point(4);
        for (std::size_t row = 0; row < 4; ++row) point(row) = initialCoordinates->second(row, spot);
        const math::HomogeneousPoint placed = multiplyTransform(section.transform, point);
        for (std::size_t row = 0; row < 4; ++row) coordinates(row, spot) = placed(row);
        sizes(2, spot) = section.transform(2, 2);
      }
    }
    file_->writeMatrix(path.append(kCoordinates), coordinates, HDF5File::FloatStorage::Float);
    file_->writeMatrix(path.append(kSpotSizes), sizes, HDF5File::FloatStorage::Float);
    // The new raster indices take the old ones' name only once they are written whole.
    const Hdf5Path indicesPath = Hdf5Path().append(kMeasurementRasterIndices);
    const Hdf5Path written = Hdf5Path().append(std::string(kMeasurementRasterIndices) + ".new");
    if (file_->hasElement(written)) file_->remove(written);
    file_->writeMatrix(written, rasterIndices);
    file_->remove(indicesPath);
    file_->move(written, indicesPath);
    measurementRasterIndices_ = std::move(rasterIndices);
    coordinates_[index] = std::move(coordinates);
    spotSizes_[index] = std::move(sizes);
    registrationsLoaded_.insert(index);
  } catch (...) {
    // No half-written registration stays behind.
    if (file_->hasElement(path)) file_->remove(path);
    throw;
  }
  registerObject(path);
  return std::dynamic_pointer_cast<Registration>(doGetObject(path.getLastId().toString()));
}

}  // namespace tavri::ms::storage::hdf5
