#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

// What the file says about the sizes of the spectra, the mass axis and the registrations must
// agree before any of them is read whole: a damaged file is refused at opening instead of making
// the program allocate what it claims, or serve values of the wrong spot or bin later.

namespace tavri::ms::storage::hdf5 {

namespace {

[[noreturn]] void hdf5StorageLayoutDisagree(const Hdf5Path& path, std::uint64_t count, const char* unit,
                                            const std::string& other, std::uint64_t otherCount) {
  throw Hdf5Exception(path.toString() + " has " + std::to_string(count) + " " + unit + ", " + other + " has " +
                      std::to_string(otherCount));
}

constexpr char kSpotCountSource[] = "tag \"nSpots\" of /";

[[noreturn]] void hdf5StorageLayoutMissing(const std::string& what) { throw Hdf5Exception("Missing " + what); }

// Rows of a matrix whose columns are the spots, between least and most.
void hdf5StorageLayoutRows(const Hdf5Path& path, std::uint64_t rows, std::uint64_t least, std::uint64_t most,
                           const char* what) {
  if (rows >= least && rows <= most) return;
  throw Hdf5Exception(path.toString() + " has " + std::to_string(rows) + " rows, " + what + " have " +
                      std::to_string(least) + (most > least ? " or " + std::to_string(most) : std::string()));
}

std::string hdf5StorageLayoutNumber(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

// The text of "nSpots" as an unsigned decimal number; nothing else, no sign, no blanks.
bool hdf5StorageLayoutParseCount(const std::string& text, std::uint64_t& count) {
  if (text.empty() || text.size() > 19) return false;
  count = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    count = 10 * count + static_cast<std::uint64_t>(digit - '0');
  }
  return true;
}

}  // namespace

HDF5Storage::SpectraExtent HDF5Storage::checkSpectraLayout() {
  const Hdf5Path groups = root_.append(kSpectraGroups);
  if (!file_->hasElement(groups)) hdf5StorageLayoutMissing("spectra group in " + groups.toString());
  const auto spectraGroup = getSpectraGroups();
  if (!spectraGroup) hdf5StorageLayoutMissing("spectra group in " + groups.toString());
  const Hdf5Path& group = getPath(*spectraGroup);

  // The spot count lives at the top of the file, also for a snapshot rooted further down.
  const std::string spotText = file_->getTag(Hdf5Path(), kNSpots);
  std::uint64_t spotCount = 0;
  if (!hdf5StorageLayoutParseCount(spotText, spotCount)) {
    throw Hdf5Exception(std::string("Tag \"") + kNSpots + "\" of / is not a number of spots: \"" + spotText + "\"");
  }

  // A build that received fewer spectra than it announced leaves rows of "spectra" unwritten
  // beyond "nSpots"; the per-spot datasets cover exactly "nSpots".
  const Hdf5Path spectra = group.append(kSpectra);
  const auto [spots, bins] = file_->getDimensions(spectra);
  if (spots < spotCount) hdf5StorageLayoutDisagree(spectra, spots, "spots", kSpotCountSource, spotCount);
  const Hdf5Path images = group.append(kImages);
  const auto [imageBins, imageSpots] = file_->getDimensions(images);
  if (imageSpots != spots) hdf5StorageLayoutDisagree(images, imageSpots, "spots", spectra.toString(), spots);
  if (imageBins != bins) hdf5StorageLayoutDisagree(images, imageBins, "bins", spectra.toString(), bins);

  if (!objects_.contains(kGlobalMassAxis)) {
    hdf5StorageLayoutMissing(std::string("mass axis ") + root_.append(kSamplePositions).append(kGlobalMassAxis).toString());
  }
  const auto& axisEntry = objects_.get(kGlobalMassAxis);
  if (!std::dynamic_pointer_cast<SamplePositions>(axisEntry.object)) {
    throw Hdf5Exception(axisEntry.path.toString() + " has the type \"" + axisEntry.object->getType() +
                        "\", a mass axis has the type \"" + kSamplePositions + "\"");
  }
  const Hdf5Path axis = axisEntry.path.append(kSamplePositions);
  const std::uint64_t axisBins = file_->getNumberOfElements(axis);
  if (axisBins != bins) hdf5StorageLayoutDisagree(axis, axisBins, "bins", spectra.toString(), bins);
  std::vector<double> masses;
  file_->readVector(axis, masses);
  for (std::size_t bin = 0; bin < masses.size(); ++bin) {
    if (!std::isfinite(masses[bin])) {
      throw Hdf5Exception(axis.toString() + " has a value that is not finite at bin " + std::to_string(bin));
    }
    // Equal neighbours may come from doubles stored as floats; only a step back is damage.
    if (bin > 0 && masses[bin] < masses[bin - 1]) {
      throw Hdf5Exception(axis.toString() + " is not ascending at bin " + std::to_string(bin));
    }
  }
  return {bins, spotCount};
}

void HDF5Storage::checkRegistrationLayout(const Registration& registration, std::uint64_t spots) {
  const Hdf5Path& path = getPath(registration);
  const Hdf5Path coordinates = path.append(kCoordinates);
  const auto [coordinateRows, coordinateSpots] = file_->getDimensions(coordinates);
  if (coordinateSpots != spots) hdf5StorageLayoutDisagree(coordinates, coordinateSpots, "spots", kSpotCountSource, spots);
  // x, y, z; a registration added later keeps the row of ones too.
  hdf5StorageLayoutRows(coordinates, coordinateRows, 3, 4, "spot coordinates");
  const Hdf5Path sizes = path.append(kSpotSizes);
  const auto [sizeRows, sizeSpots] = file_->getDimensions(sizes);
  if (sizeSpots != spots) hdf5StorageLayoutDisagree(sizes, sizeSpots, "spots", kSpotCountSource, spots);
  hdf5StorageLayoutRows(sizes, sizeRows, 2, 3, "spot sizes");

  const Hdf5Path rasters = path.append(kRasters);
  if (!file_->hasElement(rasters)) return;
  for (const auto& raster : file_->getChildGroups(rasters)) {
    const Hdf5Path pixelToWorld = rasters.append(raster).append(kPixelToWorld);
    if (!file_->hasElement(pixelToWorld)) continue;
    const auto [rows, columns] = file_->getDimensions(pixelToWorld);
    if (rows != 4 || columns != 4) {
      throw Hdf5Exception(pixelToWorld.toString() + " is " + std::to_string(rows) + " x " + std::to_string(columns) +
                          ", a pixel-to-world transform is 4 x 4");
    }
    // Sixteen values: every position of the raster goes through them.
    HDF5File::DoubleMatrix transform;
    file_->readMatrix(pixelToWorld, transform);
    for (std::size_t row = 0; row < 4; ++row) {
      for (std::size_t column = 0; column < 4; ++column) {
        if (!std::isfinite(transform(row, column))) {
          throw Hdf5Exception(pixelToWorld.toString() + " holds " + hdf5StorageLayoutNumber(transform(row, column)) +
                              " at row " + std::to_string(row) + ", column " + std::to_string(column) +
                              ", which is not finite");
        }
      }
    }
  }
}

void HDF5Storage::checkSpotValues(const Hdf5Path& path) {
  const std::uint64_t count = file_->getNumberOfElements(path);
  const std::uint64_t spots = getSpectraExtent().second;
  if (count > spots) hdf5StorageLayoutDisagree(path, count, "values", "the project", spots);
}

void HDF5Storage::checkBinValues(const Hdf5Path& path) {
  const std::uint64_t count = file_->getNumberOfElements(path);
  const std::uint64_t bins = getSpectraExtent().first;
  if (count != bins) hdf5StorageLayoutDisagree(path, count, "values", "the project", bins);
}

void HDF5Storage::readMeasurementRasterIndices(std::uint64_t spots) {
  // Always the file's own, also for a snapshot.
  const Hdf5Path path = Hdf5Path().append(kMeasurementRasterIndices);
  const auto [rows, columns] = file_->getDimensions(path);
  if (columns != spots) hdf5StorageLayoutDisagree(path, columns, "spots", kSpotCountSource, spots);
  for (const auto& registration : getRegistrations()) {
    // One row per registration index.
    if (registration->getIndex() >= rows) {
      throw Hdf5Exception(path.toString() + " has " + std::to_string(rows) + " rows, " +
                          getPath(*registration).append(kIndex).toString() + " needs row " +
                          std::to_string(registration->getIndex()));
    }
  }
  file_->readMatrix(path, measurementRasterIndices_);
  // -1 marks a spot in no raster; anything below names no raster at all.
  const auto& indices = measurementRasterIndices_;
  for (std::size_t row = 0; row < indices.size1(); ++row) {
    for (std::size_t spot = 0; spot < indices.size2(); ++spot) {
      if (indices(row, spot) < -1) {
        throw Hdf5Exception(path.toString() + " holds the raster index " + std::to_string(indices(row, spot)) +
                            " for spot " + std::to_string(spot) + " in row " + std::to_string(row) +
                            ", a raster index is 0 or more, or -1 for a spot in no raster");
      }
    }
  }
}

void HDF5Storage::checkSpotsOfList(const Hdf5Path& path, const std::vector<std::uint64_t>& spots) const {
  const std::uint64_t count = extent_.spots;
  const auto beyond = std::find_if(spots.begin(), spots.end(), [count](std::uint64_t spot) { return spot >= count; });
  if (beyond != spots.end()) {
    throw Hdf5Exception(path.toString() + " holds the spot " + std::to_string(*beyond) + ", the project has " +
                        std::to_string(count) + " spots");
  }
}

}  // namespace tavri::ms::storage::hdf5
