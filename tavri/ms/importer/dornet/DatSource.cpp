/*
 * Joins the spots of the ".dat" file to the regions of the sequence. Construction opens the file,
 * refuses overlapping areas and then places the spots; later reads of a spectrum use the area
 * number and transform recorded there. Area numbers per spot and transforms per area are filled in
 * the same loop, so the area of each known spot has a transform.
 */
#include "tavri/ms/importer/dornet/DatSource.h"

#include <stdexcept>

#include <boost/format.hpp>

#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/dornet/makeImportedSpectrum.h"
#include "tavri/ms/importer/dornet/spectrumMassRange.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"

namespace tavri::ms::importer::dornet {

DatSource::DatSource(const std::string& path, Callback& callback) : SequenceSource(path) {
  callback.status(0, 0, "Reading " + path);
  if (!datFile_.open(path)) {
    callback.error("Unable to open dat file ");
    throw std::runtime_error("Unable to open dat file for " + path);
  }
  // Overlaps have to be ruled out first, because placeSpots gives a spot the number of the first
  // area that holds it, which would be arbitrary if two did.
  checkAreasApart(callback);
  placeSpots(callback);

  metaInformation_.setPath("Source/");
  metaInformation_["Name"] = "DatSource";
  metaInformation_["Description"] = "Dornet reduced spectra (.dat)";
  metaInformation_.setValue("Number of spectra in dataset", std::to_string(getNumberOfSpectra()));
  callback.finished();
}

DatSource::~DatSource() = default;

// The file's offsets grow area by area; areas that share spots cannot be told apart.
void DatSource::checkAreasApart(Callback& callback) const {
  const auto& areas = sequence_.getAreas();
  for (std::size_t a = 0; a < areas.size(); ++a) {
    // Starting after a compares each pair once: three areas give the pairs 0-1, 0-2 and 1-2.
    for (std::size_t b = a + 1; b < areas.size(); ++b) {
      if (!polygonSetsIntersect(areas[a]->getPolygons(), areas[b]->getPolygons())) continue;
      const auto text = (boost::format("Measurement areas %1% and %2% intersect, unable to use .dat file") %
                         areas[a]->getName() % areas[b]->getName())
                            .str();
      callback.error(text);
      throw std::runtime_error(text);
    }
  }
}

// Spots are placed by their pixel position against the regions' pixel outlines; the first
// area holding a spot gives its area number and, for the area's first spot, its transform.
void DatSource::placeSpots(Callback& callback) {
  std::vector<PolygonSet> outlines;
  std::vector<bool> isArea;
  for (const auto& region : regions_) {
    // Both vectors run parallel to regions_, so r below means the same region in each. The
    // outlines are built once here and not again for each spot.
    outlines.push_back(getPixelPolygon(region));
    isArea.push_back(hasRegionsToAreaIndex(region));
  }
  std::vector<std::vector<SpotId>> taken(regions_.size());
  const auto count = datFile_.getNumberOfSpectra();
  spotAreas_.assign(count, 0);
  for (SpotId i = 0; i < count; ++i) {
    const auto spot = datFile_.getSpotInfo(i);
    const auto pixel = sequence_.toPixel(spot.x, spot.y);
    const PolygonSet::Point point{static_cast<double>(truncateToInt32(pixel.x)),
                                  static_cast<double>(truncateToInt32(pixel.y))};
    bool areaFound = false;
    bool placed = false;
    for (std::size_t r = 0; r < regions_.size(); ++r) {
      if (!outlines[r].containsPoint(point)) continue;
      // areaFound only keeps a later area from replacing the number. The spot still joins each
      // region that holds it, so one inside an area and two other regions is listed three times.
      if (!areaFound && isArea[r]) {
        spotAreas_[i] = getAreaIndex(regions_[r]);
        areaFound = true;
      }
      taken[r].push_back(i);
      placed = true;
    }
    // This runs for spots without an area too; they share the transform stored under 0, made from
    // the first of them, so getSpectrum finds one for them as well.
    if (spotTransforms_.count(spotAreas_[i]) == 0) {
      spotTransforms_[spotAreas_[i]] = makeSpotTransform(spotAreas_[i], spot.x, spot.y);
    }
    if (!placed) callback.warning("Spot " + std::to_string(i) + " is not contained in any region and will not be imported");
  }
  // One list per region in the order of regions_, empty where a region holds no spot.
  addSpots(taken);
}

ImportedSpectrum DatSource::getSpectrum(SpotId spot) const {
  // An unknown spot falls back to area 0. If no spot was given that number, there is no transform
  // for it and getSpotTransform throws.
  const auto area = spot < spotAreas_.size() ? spotAreas_[spot] : 0;
  return makeImportedSpectrum(datFile_.getSpectrum(spot), datFile_.getSpotInfo(spot), area, getSpotTransform(area));
}

SourceMassAxis DatSource::getSpectrumMassRange(std::uint64_t index) const {
  return spectrumMassRange(datFile_.getSpectrum(index).samplePositions);
}

bool DatSource::hasCommonMassAxis() const { return datFile_.getPointsPerSpectrum() > 0; }

void DatSource::accept(SourceVisitor& visitor) const { visitor.visit(*this); }

TransformMatrix DatSource::getSpotTransform(RasterId raster) const {
  // operator[] would insert a default transform for an unknown area and cannot be used in a const
  // method.
  const auto found = spotTransforms_.find(raster);
  if (found == spotTransforms_.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

}  // namespace tavri::ms::importer::dornet
