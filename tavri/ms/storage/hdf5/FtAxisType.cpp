#include "tavri/ms/storage/hdf5/FtAxisType.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/ms/algorithms/detectMassAxisType.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"

namespace tavri::ms::storage::hdf5 {

namespace {

const char* ftAxisTypeText(algorithms::MassAxisType type) {
  switch (type) {
    case algorithms::LINEAR:
      return "Linear";
    case algorithms::SQUARE:
      return "Square";
    case algorithms::CONSTANT:
      break;
  }
  return "Constant";
}

}  // namespace

ChangeResult FtAxisType::apply(HDF5File& file) {
  const Hdf5Path path = Hdf5Path().append(kSamplePositions).append(kGlobalMassAxis).append(kSamplePositions);
  // One value per bin: a damaged axis is refused before it is read whole.
  const Hdf5Path spectra = Hdf5Path().append(kSpectraGroups).append(kInitialMeasurement).append(kSpectra);
  if (file.hasElement(path) && file.hasElement(spectra)) {
    const std::uint64_t values = file.getNumberOfElements(path);
    const std::uint64_t bins = file.getDimensions(spectra).second;
    if (values != bins) {
      throw Hdf5Exception(path.toString() + " has " + std::to_string(values) + " values, " + spectra.toString() +
                          " has " + std::to_string(bins) + " bins");
    }
  }
  std::vector<double> axis;
  file.readVector(path, axis);
  file.setTag(Hdf5Path(), kAxisType, ftAxisTypeText(algorithms::detectMassAxisType(axis)));
  return {};
}

}  // namespace tavri::ms::storage::hdf5
