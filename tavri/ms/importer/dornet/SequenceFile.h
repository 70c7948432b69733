#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavri/math/SampleMatrix.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/SourceOpticalImage.h"

namespace tavri::ms::importer::dornet {

/// A Rastovue acquisition sequence (".qsx"), read once in the constructor: the measurement
/// areas and regions of interest with their outlines, the rasters, the teach points that
/// register the optical images, and the grid geometry that turns spot grid coordinates into
/// image pixels and world coordinates. Never written.
class SequenceFile {
public:
  struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  };

  /// Largest image file taken into a project.
  static constexpr std::uint64_t kMaxImageFileSize = std::uint64_t(1) << 30;

  /// Reads the file at the UTF-8 path (relative to the current folder when not absolute).
  /// Throws TavriException: the XML reader's texts, "Invalid qsx file: ..." for a missing
  /// attribute, "Invalid sequence file: " + element name for a text that does not match its
  /// format or an area whose raster is missing or finer than the common step, "Invalid
  /// sequence file: No area specified", "Invalid sequence file: No registered image
  /// available" for a main image without extension, outside the sequence's folder, not a
  /// regular file or larger than kMaxImageFileSize, "Cannot calculate inverse matrix." for
  /// teach points that register nothing; std::runtime_error "Error reading file: " + path for
  /// a main image that cannot be read.
  explicit SequenceFile(const std::string& path);

  const std::vector<std::shared_ptr<Region>>& getAreas() const { return areas_; }
  const std::vector<std::shared_ptr<Region>>& getRois() const { return rois_; }
  /// The area number (0, 1, ... in file order); -1 for a ROI, a foreign or an empty region.
  std::int64_t getAreaIndex(const std::shared_ptr<Region>& region) const;
  /// The outline as read, in image pixel coordinates; std::out_of_range for a foreign region.
  PolygonSet getPixelPolygons(const std::shared_ptr<Region>& region) const;
  /// The i-th "Raster" of the file; std::out_of_range beyond the last one.
  Point getAreaRaster(std::uint64_t i) const;
  /// Greatest common divisor of all rasters; the raster itself when there is one.
  Point getCommonStep() const { return commonStep_; }
  /// 0 arbitrary arrays, 1 spot microarrays, 2 tissue profiling.
  int getPreparationMode() const { return preparationMode_; }
  const std::string& getFilePath() const { return filePath_; }
  const std::string& getBaseName() const { return baseName_; }
  const std::string& getRunVersion() const { return runVersion_; }
  const std::string& getMethod() const { return method_; }
  const std::string& getBaseGeometry() const { return baseGeometry_; }
  double getParentMass() const { return parentMass_; }
  std::uint64_t getSpotDiameter() const { return spotDiameter_; }
  Point getReferencePoint() const { return referencePoint_; }
  const SourceOpticalImage& getOpticalImage() const { return opticalImage_; }
  const std::vector<SourceOpticalImage>& getCoRegisteredImages() const { return coRegisteredImages_; }

  /// Spot grid to image pixels, each coordinate + 0.5 truncated toward zero to a 32-bit
  /// integer (beyond that range -2147483648).
  Point toPixel(std::int32_t x, std::int32_t y) const;
  /// Image pixels to world coordinates.
  Point pixelToWorld(double px, double py) const;
  /// Spot grid to world coordinates, through the rounded pixel position.
  Point toWorld(std::int32_t x, std::int32_t y) const;
  /// Spot grid to world coordinates without rounding.
  TransformMatrix getGridToWorld() const;

private:
  using ImageKey = std::uint64_t;

  // Reads the elements of the document into the fields; defined beside the XML reading.
  class DocumentReader;
  friend class DocumentReader;

  void checkRasters() const;
  void readOpticalImage();
  void computeCommonStep();
  void computeRasterToPixel();
  void readCoRegisteredImages();
  void transformRegions();

  std::string runVersion_;
  std::string method_;
  std::string baseGeometry_;
  double parentMass_ = 0.0;
  std::uint64_t spotDiameter_ = 0;
  std::string filePath_;
  std::string baseName_;
  std::vector<std::shared_ptr<Region>> areas_;
  std::vector<std::shared_ptr<Region>> rois_;
  std::map<std::shared_ptr<Region>, PolygonSet> pixelPolygons_;
  std::vector<Point> rasters_;
  std::map<std::shared_ptr<Region>, std::uint64_t> areaIndices_;
  std::map<ImageKey, math::SampleMatrix> pixelTeachPoints_;
  std::map<ImageKey, math::SampleMatrix> worldTeachPoints_;
  std::map<ImageKey, std::string> imageFiles_;
  int preparationMode_ = 0;
  Point referencePoint_;
  TransformMatrix rasterToPixel_;
  SourceOpticalImage opticalImage_;
  std::vector<SourceOpticalImage> coRegisteredImages_;
  Point commonStep_;
};

}  // namespace tavri::ms::importer::dornet
