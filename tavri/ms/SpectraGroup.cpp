#include "tavri/ms/SpectraGroup.h"

#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/SamplePositions.h"

namespace tavri::ms {

SpectraGroup::SpectraGroup(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : SpatialStorageObject(storage, id) {
  setType("SpectraGroup");
}

std::shared_ptr<SamplePositions> SpectraGroup::getGlobalMassAxis() const {
  return requireStorage()->getGlobalMassAxis(*this);
}

void SpectraGroup::getIntensities(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                  std::uint64_t firstSpot, std::uint64_t lastSpot) const {
  requireStorage()->getIntensityBlock(block, firstBin, lastBin, firstSpot, lastSpot);
}

void SpectraGroup::getIntensities(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                  std::uint64_t firstSpot, std::uint64_t lastSpot) const {
  requireStorage()->getIntensityBlock(block, firstBin, lastBin, firstSpot, lastSpot);
}

void SpectraGroup::getSpectra(ColumnMajorIntensityBlock& block, std::uint64_t firstSpot, std::uint64_t lastSpot) const {
  getIntensities(block, 0, kToEnd, firstSpot, lastSpot);
}

void SpectraGroup::getSpectra(RowMajorIntensityBlock& block, std::uint64_t firstSpot, std::uint64_t lastSpot) const {
  getIntensities(block, 0, kToEnd, firstSpot, lastSpot);
}

std::vector<float> SpectraGroup::getSpectrum(std::uint64_t spot) const {
  ColumnMajorIntensityBlock block;
  getIntensities(block, 0, kToEnd, spot, spot);
  // Column-major: the single column is contiguous.
  return std::vector<float>(block.data().begin(), block.data().end());
}

void SpectraGroup::getImages(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin) const {
  getIntensities(block, firstBin, lastBin, 0, kToEnd);
}

std::vector<float> SpectraGroup::getImage(std::uint64_t bin) const {
  RowMajorIntensityBlock block;
  getIntensities(block, bin, bin, 0, kToEnd);
  return std::vector<float>(block.data().begin(), block.data().end());
}

}  // namespace tavri::ms
