/*
 * Turns the enumerations and parameters of an import project into the objects that do the work:
 * the project file builder, its rebinning and the baseline removal. createStorageBuilder calls
 * createRebinning itself, while the baseline removal is created separately. The Auto settings must
 * have been resolved by then, since nothing is decided here from the data. An empty result stands
 * for a choice that needs no object or has none.
 */
#include "tavri/ms/importproject/createStorageBuilder.h"

#include <stdexcept>
#include <string>

#include "tavri/ms/algorithms/BaselineRemovalConvolution.h"
#include "tavri/ms/algorithms/BaselineRemovalTopHat.h"
#include "tavri/ms/algorithms/InterpolatingRebinning.h"
#include "tavri/ms/algorithms/NearestRebinning.h"
#include "tavri/ms/algorithms/TicPreservingRebinning.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importproject {
namespace {

// A count taken as unsigned: a negative one would mean nearly 2^64 iterations or bins.
std::uint64_t builderCount(const ParameterMap& parameters, const std::string& name, std::int32_t fallback) {
  const auto value = parameters.getInt(name).value_or(fallback);
  // Checked while still signed, since after the cast a negative number could not be told from a
  // large one. Zero passes.
  if (value < 0) {
    throw std::runtime_error("Invalid baseline removal parameter '" + name + "': " + std::to_string(value) + ".");
  }
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::unique_ptr<importer::Builder> createStorageBuilder(const StorageSettings& storage, std::uint64_t spectraCount,
                                                       const std::vector<double>& axis) {
  // Leaves before any builder is constructed, so another type has no effect on the disk.
  if (storage.getType() != StorageBuilderType::HDF5) return {};
  // The file name is converted from UTF-8 to the local encoding, as createSource does for the
  // sources.
  std::unique_ptr<importer::Builder> builder = std::make_unique<storage::hdf5::Hdf5StorageBuilder>(
      utils::utf8ToLocal8Bit(storage.getFileName().string()), axis, spectraCount, "Spectra",
      storage.getCompression() == CompressionMode::ON, true);
  // For None and Auto the builder is handed a null rebinning.
  builder->setRebinning(createRebinning(storage.getRebinningType()));
  return builder;
}

std::unique_ptr<algorithms::Rebinning> createRebinning(RebinningType type) {
  switch (type) {
    case RebinningType::TicPreserving: return std::make_unique<algorithms::TicPreservingRebinning>();
    case RebinningType::Interpolation: return std::make_unique<algorithms::InterpolatingRebinning>();
    case RebinningType::Nearest: return std::make_unique<algorithms::NearestRebinning>();
    default: return {};
  }
}

std::unique_ptr<algorithms::IBaselineRemoval> createBaselineRemoval(const ParameterMap& parameters,
                                                                   BaselineRemovalType type) {
  switch (type) {
    case BaselineRemovalType::Convolution:
      // A missing parameter falls back on its own: with only "sigma" set to 5.0, the removal runs
      // with 5.0 and 20 iterations.
      return std::make_unique<algorithms::BaselineRemovalConvolution>(parameters.getDouble("sigma").value_or(20.0),
                                                                      builderCount(parameters, "iterations", 20));
    case BaselineRemovalType::TopHat:
      return std::make_unique<algorithms::BaselineRemovalTopHat>(builderCount(parameters, "filtersize", 200));
    default: return {};
  }
}

}  // namespace tavri::ms::importproject
