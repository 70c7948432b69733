/*
 * Presents a parsed sequence as an import source with its images, regions and descriptive values,
 * and sorts the measured spots into those regions. The constructor parses the file through its
 * sequence member and then copies or shares what it holds; areas come first in the region list,
 * followed by the ROIs. Spots arrive later through a callback that describes them by index. The
 * first valid spot of an area also fixes the transform between the common grid and that area's own
 * raster, which is inverted again when a raster is asked for its world transform.
 */
#include "tavri/ms/importer/dornet/SequenceSource.h"

#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>

#include "tavri/Assert.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::dornet {

namespace {

std::string sequenceSourceStem(const std::string& path) {
  return utils::local8BitToUtf8(std::filesystem::path(utils::utf8ToLocal8Bit(path)).stem().string());
}

// Any mode other than 1 and 2 falls under the default name, matching how the sequence reader maps
// unknown modes to 0.
const char* preparationModeName(int mode) {
  switch (mode) {
    case 1:
      return "Spot micoarrays";
    case 2:
      return "Tissue profiling";
    default:
      return "Arbitrary arrays";
  }
}

}  // namespace

SequenceSource::SequenceSource(const std::string& path)
    : Source(sequenceSourceStem(path)), fileName_(path), sequence_(path) {
  // The main image goes in first, so it has index 0 and the co-registered ones follow in their
  // stored order.
  opticalImages_.push_back(sequence_.getOpticalImage());
  for (const auto& image : sequence_.getCoRegisteredImages()) opticalImages_.push_back(image);
  buildRegions();

  metaInformation_.setPath("Source/");
  metaInformation_.setValue("File", sequence_.getFilePath());
  metaInformation_.setValue("Method", sequence_.getMethod());
  metaInformation_.setValue("BaseGeometry", sequence_.getBaseGeometry());
  metaInformation_.setValue("PulsedriveRunVersion", sequence_.getRunVersion());
  metaInformation_.setValue("ParentMass", formatFixed(sequence_.getParentMass()));
  metaInformation_.setValue("SpotDia", std::to_string(sequence_.getSpotDiameter()));
  metaInformation_.setValue("Preparation Mode", preparationModeName(sequence_.getPreparationMode()));
}

SequenceSource::~SequenceSource() = default;

// ROIs are cut to the measured areas in world coordinates; their pixel outlines stay whole.
void SequenceSource::buildRegions() {
  // The union has to be complete before a ROI is cut, hence two loops: a ROI may span several
  // areas.
  PolygonSet measured;
  for (const auto& area : sequence_.getAreas()) {
    // The cast cannot meet -1, because each region in getAreas() was given an index when it was
    // read.
    setAreaIndex(area, static_cast<std::uint64_t>(sequence_.getAreaIndex(area)));
    setPixelPolygon(area, sequence_.getPixelPolygons(area));
    measured.unite(area->getPolygons());
    regions_.push_back(area);
  }
  for (const auto& roi : sequence_.getRois()) {
    PolygonSet cut = roi->getPolygons();
    cut.intersect(measured);
    // The region object is shared with sequence_, so its getRois() shows the cut outline as well.
    // A ROI outside all areas keeps its place in regions_ with nothing left of its polygons.
    roi->setPolygons(cut);
    setPixelPolygon(roi, sequence_.getPixelPolygons(roi));
    regions_.push_back(roi);
  }
}

// The classic locale keeps the decimal point whatever the global locale is: 1046.5 gives
// 1046.500000.
std::string SequenceSource::formatFixed(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

void SequenceSource::addOpticalImage(const SourceOpticalImage& image) { opticalImages_.push_back(image); }

TransformMatrix SequenceSource::getRasterTransform(RasterId raster) const {
  // The inverted spot transform leads from the area's own raster index back to the common grid,
  // and the grid transform goes on to world coordinates without rounding to pixels.
  return multiplyTransforms(sequence_.getGridToWorld(), invertTransform(getSpotTransform(raster)));
}

std::pair<std::uint64_t, std::uint64_t> SequenceSource::getRasterStep(RasterId raster) const {
  const auto step = sequence_.getAreaRaster(raster);
  // Fractions are cut off, so a raster of 50.7 is reported as 50.
  return {truncateToUint64(step.x), truncateToUint64(step.y)};
}

bool SequenceSource::hasRegionsToAreaIndex(const std::shared_ptr<Region>& region) const {
  TAVRI_ASSERT_NOT_NULL(region);
  return regionsToAreaIndex_.count(region) != 0;
}

std::uint64_t SequenceSource::getAreaIndex(const std::shared_ptr<Region>& region) const {
  TAVRI_ASSERT_NOT_NULL(region);
  // A ROI has no area number, so callers should ask hasRegionsToAreaIndex first.
  TAVRI_ASSERT(hasRegionsToAreaIndex( region ), "Require has no area index.");
  return regionsToAreaIndex_.at(region);
}

PolygonSet SequenceSource::getPixelPolygon(const std::shared_ptr<Region>& region) const {
  TAVRI_ASSERT_NOT_NULL(region);
  const auto iter = pxPolygon_.find(region);
  TAVRI_ASSERT(iter != pxPolygon_.end(), "No polygon data for that region");
  return iter->second;
}

void SequenceSource::setAreaIndex(const std::shared_ptr<Region>& region, std::uint64_t index) {
  TAVRI_ASSERT_NOT_NULL(region);
  regionsToAreaIndex_[region] = index;
}

void SequenceSource::setPixelPolygon(const std::shared_ptr<Region>& region, const PolygonSet& polygons) {
  TAVRI_ASSERT_NOT_NULL(region);
  pxPolygon_[region] = polygons;
}

// Maps the common grid to the area's own raster. With raster 100 and step 50, v is 2; a first spot
// at x = 7 has remainder 1, so x becomes (7 - 1) / 2 = 3, and a spot at x = 9 becomes 4. The shift
// is applied before the scale.
TransformMatrix SequenceSource::makeSpotTransform(RasterId area, std::int32_t x, std::int32_t y) const {
  const auto raster = sequence_.getAreaRaster(area);
  const auto step = sequence_.getCommonStep();
  // Both at least 1: the sequence file refuses rasters finer than the common step.
  const auto v = static_cast<std::uint64_t>(raster.x / step.x);
  const auto b = static_cast<std::uint64_t>(raster.y / step.y);
  const auto c = static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) % v;
  const auto d = static_cast<std::uint64_t>(static_cast<std::int64_t>(y)) % b;
  TransformMatrix offset;
  offset(0, 3) = -static_cast<double>(c);
  offset(1, 3) = static_cast<double>(d);
  TransformMatrix scale;
  scale(0, 0) = 1.0 / static_cast<double>(v);
  scale(1, 1) = 1.0 / static_cast<double>(b);
  return multiplyTransforms(scale, offset);
}

// Each spot is visited once and tested against every region: its area by number, the ROIs by
// its world position. The spot sets are filled at the end, in one pass per region.
void SequenceSource::placeSpotsByArea(std::uint64_t count, const std::function<SpotInfo(std::uint64_t)>& spotInfo,
                                      std::map<std::int64_t, TransformMatrix>& spotTransforms, Callback& callback) {
  // Both vectors run parallel to regions_; an area number of -1 marks a ROI.
  std::vector<std::vector<SpotId>> taken(regions_.size());
  std::vector<std::int64_t> areaNumbers(regions_.size(), -1);
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    if (hasRegionsToAreaIndex(regions_[r])) areaNumbers[r] = static_cast<std::int64_t>(getAreaIndex(regions_[r]));
  }
  const auto areaCount = static_cast<std::int64_t>(sequence_.getAreas().size());
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto spot = spotInfo(i);
    if (spot.area == -1) {
      callback.warning("Cannot read spot " + std::to_string(i));
      continue;
    }
    // A spot of an area the sequence does not have has no grid to be read on: it is not placed.
    bool placed = false;
    if (spot.area >= 0 && spot.area < areaCount) {
      // Just the first spot of an area sets its transform, and an entry already in the map is
      // kept.
      if (spotTransforms.count(spot.area) == 0) spotTransforms[spot.area] = makeSpotTransform(spot.area, spot.x, spot.y);
      const auto world = sequence_.toWorld(spot.x, spot.y);
      const PolygonSet::Point point{static_cast<double>(truncateToInt32(world.x)),
                                    static_cast<double>(truncateToInt32(world.y))};
      for (std::size_t r = 0; r < regions_.size(); ++r) {
        // An area takes its spots by number without a look at its outline, while a ROI tests the
        // position. One spot can therefore land in an area and in several ROIs.
        const bool takes = areaNumbers[r] >= 0 ? areaNumbers[r] == spot.area : regions_[r]->getPolygons().containsPoint(point);
        if (takes) {
          taken[r].push_back(i);
          placed = true;
        }
      }
    }
    if (!placed) callback.warning("Spot " + std::to_string(i) + " is not contained in any region and will not be imported");
  }
  addSpots(taken);
}

void SequenceSource::addSpots(const std::vector<std::vector<SpotId>>& taken) {
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    // Works on a copy that is written back once per region. The insert adds to the spots the
    // region already had instead of replacing them.
    auto spots = regions_[r]->getSpots();
    spots.insert(taken[r].begin(), taken[r].end());
    regions_[r]->setSpots(spots);
  }
}

}  // namespace tavri::ms::importer::dornet
