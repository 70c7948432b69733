#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/SpatialStorageObject.h"

namespace tavri::ms {

class SamplePositions;

/// The measured spectra of a project. Bin and spot ranges are inclusive; a last index of
/// kToEnd reaches the last bin or spot. Blocks hold one row per bin and one column per spot;
/// the storage picks whichever stored copy suits the block, the caller only the layout.
class SpectraGroup : public SpatialStorageObject {
public:
  static constexpr std::uint64_t kToEnd = std::numeric_limits<std::uint64_t>::max();

  SpectraGroup(const std::shared_ptr<IStorage>& storage, const std::string& id);

  /// The project's global mass axis, the same object for every spectra group.
  std::shared_ptr<SamplePositions> getGlobalMassAxis() const;

  void getIntensities(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                      std::uint64_t firstSpot, std::uint64_t lastSpot) const;
  void getIntensities(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                      std::uint64_t firstSpot, std::uint64_t lastSpot) const;
  /// All bins of a spot range.
  void getSpectra(ColumnMajorIntensityBlock& block, std::uint64_t firstSpot, std::uint64_t lastSpot) const;
  void getSpectra(RowMajorIntensityBlock& block, std::uint64_t firstSpot, std::uint64_t lastSpot) const;
  /// One spot over all bins.
  std::vector<float> getSpectrum(std::uint64_t spot) const;
  /// All spots of a bin range.
  void getImages(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin) const;
  /// One bin over all spots.
  std::vector<float> getImage(std::uint64_t bin) const;
};

using SpectraGroupPtr = std::shared_ptr<SpectraGroup>;

}  // namespace tavri::ms
