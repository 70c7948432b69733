#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/ms/algorithms/IBaselineRemoval.h"
#include "tavri/ms/algorithms/Rebinning.h"
#include "tavri/ms/importer/Builder.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/importproject/ParameterMap.h"
#include "tavri/ms/importproject/StorageSettings.h"

namespace tavri::ms::importproject {

/// The project file builder of the settings, with its rebinning, for spectraCount spectra on
/// the axis (group "Spectra", compressed exactly when the compression is ON), whose project says
/// it is unfinished until the import run marks it finished; empty for a builder type other
/// than HDF5. The builder's exceptions pass.
std::unique_ptr<importer::Builder> createStorageBuilder(const StorageSettings& storage, std::uint64_t spectraCount,
                                                       const std::vector<double>& axis);

/// Empty for None, Auto and values outside the enumeration.
std::unique_ptr<algorithms::Rebinning> createRebinning(RebinningType type);

/// Convolution with "sigma" (Double, 20.0 when absent) and "iterations" (Integer, 20), Top
/// Hat with "filtersize" (Integer, 200); a parameter of another kind counts as absent. Empty
/// for None. std::runtime_error for a negative number of iterations or filter size.
std::unique_ptr<algorithms::IBaselineRemoval> createBaselineRemoval(const ParameterMap& parameters,
                                                                   BaselineRemovalType type);

}  // namespace tavri::ms::importproject
