#include "tavri/ms/importer/dornet/OxraSource.h"

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tavri/Assert.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"

namespace tavri::ms::importer::dornet {

OxraSource::OxraSource(const std::string& path, Callback& callback) : SequenceSource(path) {
  callback.status(0, 0, "Reading " + path);
  if (!reader_.open(path)) {
    callback.error("Unable to open raw data");
    throw std::runtime_error("Unable to open raw data for " + path);
  }
  reader_.clearPointCount();
  reader_.setUseProcessed(useProcessed_);
  reader_.setAlternateMode(false);
  placeSpots(callback);

  const auto count = reader_.getNumberOfSpectra();
  metaInformation_.setPath("Source/");
  metaInformation_.setValue("Name", "OxraSource");
  metaInformation_.setValue("Description", "Dornet raw data");
  metaInformation_.setValue("Number of spectra in dataset", std::to_string(count));
  metaInformation_.setValue("Single mass axis", hasCommonMassAxis() ? "1" : "0");
  callback.finished();
}

OxraSource::~OxraSource() = default;

// Each spot is visited once and tested against every region: its area by number, the ROIs by
// its world position. The spot sets are filled at the end, in one pass per region.
void OxraSource::placeSpots(Callback& callback) {
  std::vector<std::vector<SpotId>> taken(regions_.size());
  std::vector<std::int64_t> areaNumbers(regions_.size(), -1);
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    if (hasRegionsToAreaIndex(regions_[r])) areaNumbers[r] = static_cast<std::int64_t>(getAreaIndex(regions_[r]));
  }
  const auto areaCount = static_cast<std::int64_t>(sequence_.getAreas().size());
  const auto count = reader_.getNumberOfSpectra();
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto spot = reader_.getSpotInfo(i);
    if (spot.area == -1) {
      callback.warning("Cannot read spot " + std::to_string(i));
      continue;
    }
    // A spot of an area the sequence does not have has no grid to be read on: it is not placed.
    bool placed = false;
    if (spot.area >= 0 && spot.area < areaCount) {
      if (spotTransforms_.count(spot.area) == 0) spotTransforms_[spot.area] = makeSpotTransform(spot.area, spot.x, spot.y);
      const auto world = sequence_.toWorld(spot.x, spot.y);
      const PolygonSet::Point point{static_cast<double>(truncateToInt32(world.x)),
                                    static_cast<double>(truncateToInt32(world.y))};
      for (std::size_t r = 0; r < regions_.size(); ++r) {
        const bool takes = areaNumbers[r] >= 0 ? areaNumbers[r] == spot.area : regions_[r]->getPolygons().containsPoint(point);
        if (takes) {
          taken[r].push_back(i);
          placed = true;
        }
      }
    }
    if (!placed) callback.warning("Spot " + std::to_string(i) + " is not contained in any region and will not be imported");
  }
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    auto spots = regions_[r]->getSpots();
    spots.insert(taken[r].begin(), taken[r].end());
    regions_[r]->setSpots(spots);
  }
}

std::uint64_t OxraSource::getNumberOfSpectra() const { return reader_.getNumberOfSpectra(); }

ImportedSpectrum OxraSource::getSpectrum(SpotId spot) const {
  auto data = reader_.readSpectrum(spot);
  const auto info = reader_.getSpotInfo(spot);
  const auto grid = multiplyTransform(getSpotTransform(static_cast<RasterId>(static_cast<std::int64_t>(info.area))),
                                      math::homogeneousPoint(info.x, info.y, 0.0));
  return ImportedSpectrum(std::move(data.samplePositions), std::move(data.intensities), info.name,
                          static_cast<RasterId>(static_cast<std::int64_t>(info.area)), truncateToUint64(grid(1)),
                          truncateToUint64(grid(0)));
}

SourceMassAxis OxraSource::getSpectrumMassRange(std::uint64_t index) const {
  const auto data = reader_.readSpectrum(index);
  const auto& samplePositions = data.samplePositions;
  TAVRI_ASSERT(!samplePositions.empty(), "Cannot comput min/max of empty sample positions.");
  const auto [low, high] = std::minmax_element(samplePositions.begin(), samplePositions.end());
  return SourceMassAxis(*low, *high, samplePositions.size());
}

bool OxraSource::hasCommonMassAxis() const {
  const auto count = reader_.getNumberOfSpectra();
  if (count < 2) return true;
  const auto first = reader_.readSpectrum(0).samplePositions;
  // A NaN compares unequal, so a spectrum holding one never shares an axis.
  return first == reader_.readSpectrum(count - 1).samplePositions &&
         first == reader_.readSpectrum(count / 2).samplePositions;
}

void OxraSource::accept(SourceVisitor& visitor) const { visitor.visit(*this); }

TransformMatrix OxraSource::getSpotTransform(RasterId raster) const {
  const auto found = spotTransforms_.find(static_cast<std::int64_t>(raster));
  if (found == spotTransforms_.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

void OxraSource::setUseProcessed(bool on) {
  useProcessed_ = on;
  reader_.setUseProcessed(on);
  metaInformation_.setValue("Peakora processing", on ? "on" : "off");
}

}  // namespace tavri::ms::importer::dornet
