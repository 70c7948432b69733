#include "tavri/ms/storage/hdf5/FtAxisType.h"

#include <vector>

#include "tavri/ms/algorithms/detectMassAxisType.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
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
  std::vector<double> axis;
  file.readVector(Hdf5Path().append(kSamplePositions).append(kGlobalMassAxis).append(kSamplePositions), axis);
  file.setTag(Hdf5Path(), kAxisType, ftAxisTypeText(algorithms::detectMassAxisType(axis)));
  return {};
}

}  // namespace tavri::ms::storage::hdf5
