#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/SourceOpticalImage.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/dornet/SequenceFile.h"
#include "tavri/ms/importer/dornet/SpotInfo.h"

namespace tavri::ms::importer::dornet {

/// The import source of one Rastovue acquisition sequence: its areas (then its ROIs, cut to
/// the areas) as regions, its optical images, its meta information under "Source/", and the
/// geometry that does not depend on where the spectra come from. The concrete sources read
/// the spectra and place the spots.
class SequenceSource : public Source {
public:
  /// Reads the sequence file; its exceptions leave unchanged.
  explicit SequenceSource(const std::string& path);
  ~SequenceSource() override;

  const std::vector<std::shared_ptr<Region>>& getRegions() const override { return regions_; }
  std::vector<std::shared_ptr<Region>>& getRegions() override { return regions_; }
  const std::vector<SourceOpticalImage>& getOpticalImages() const override { return opticalImages_; }
  std::vector<SourceOpticalImage>& getOpticalImages() override { return opticalImages_; }
  void addOpticalImage(const SourceOpticalImage& image) override;
  /// From the spot grid of area raster, as delivered in the spectra's x and y, to world coordinates.
  TransformMatrix getRasterTransform(RasterId raster) const override;
  /// The area's raster, each coordinate truncated to an unsigned integer.
  std::pair<std::uint64_t, std::uint64_t> getRasterStep(RasterId raster) const override;
  /// The path given to the constructor.
  std::string getFileName() const override { return fileName_; }

  /// Maps the grid coordinates of a spot of the area, as the back end names them, to the
  /// area's own grid; std::out_of_range ("invalid map<K, T> key") for an area without spots.
  virtual TransformMatrix getSpotTransform(RasterId raster) const = 0;

  // The region maps; an empty region is an assertion failure in each.
  bool hasRegionsToAreaIndex(const std::shared_ptr<Region>& region) const;
  /// Assertion failure for a region that is not an area.
  std::uint64_t getAreaIndex(const std::shared_ptr<Region>& region) const;
  /// The outline in image pixels, not cut; assertion failure for a foreign region.
  PolygonSet getPixelPolygon(const std::shared_ptr<Region>& region) const;
  void setAreaIndex(const std::shared_ptr<Region>& region, std::uint64_t index);
  void setPixelPolygon(const std::shared_ptr<Region>& region, const PolygonSet& polygons);

  const SequenceFile& getSequence() const { return sequence_; }

protected:
  /// The spot transform of the area whose first spot met has the grid position (x, y): the
  /// area's raster in units of the common step (v, b) and the offset of that spot on the
  /// coarser grid (c, d) give (X, Y) -> ((X - c) / v, (Y + d) / b).
  TransformMatrix makeSpotTransform(RasterId area, std::int32_t x, std::int32_t y) const;
  /// Places the spots 0 .. count - 1 whose back end names their area: an area takes the spots
  /// that name it, a ROI those whose world position its outline holds. The first spot met of an
  /// area fixes the area's spot transform. A spot without an area ("Cannot read spot i"), or
  /// of an area the sequence does not have and in no ROI, is a warning.
  void placeSpotsByArea(std::uint64_t count, const std::function<SpotInfo(std::uint64_t)>& spotInfo,
                        std::map<std::int64_t, TransformMatrix>& spotTransforms, Callback& callback);
  /// Six decimals in fixed notation, whatever the process locale.
  static std::string formatFixed(double value);
  /// Adds the spots taken by each region, in the order of regions_.
  void addSpots(const std::vector<std::vector<SpotId>>& taken);

  std::string fileName_;
  SequenceFile sequence_;
  std::vector<std::shared_ptr<Region>> regions_;
  std::vector<SourceOpticalImage> opticalImages_;
  std::map<std::shared_ptr<Region>, PolygonSet> pxPolygon_;
  std::map<std::shared_ptr<Region>, std::uint64_t> regionsToAreaIndex_;

private:
  void buildRegions();
};

}  // namespace tavri::ms::importer::dornet
