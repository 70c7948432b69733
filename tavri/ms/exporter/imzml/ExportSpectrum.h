#pragma once

#include <boost/numeric/ublas/vector.hpp>  // the points are members
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"

namespace tavri::ms::exporter::imzml {

/// One spectrum as the imzML writers receive it.
struct ExportSpectrum {
  /// Ascending within each m/z interval, not necessarily across intervals.
  std::vector<double> mzValues;
  /// As many as there are m/z values.
  std::vector<float> intensities;
  /// Column and row in the exported image, 1-based; z is not used.
  math::HomogeneousPoint pixelPosition;
  /// The spot's coordinates in the project's world frame.
  math::HomogeneousPoint worldPosition;
  /// The decimal spot index in the project.
  std::string spotId;
};

}  // namespace tavri::ms::exporter::imzml
