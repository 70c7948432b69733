#pragma once

#include <QPolygonF>
#include <QTransform>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {
class MetaInformation;
class OpticalImage;
class Region;
}  // namespace tavri::ms

/// One serial section of a 3-D object: a region with its height Z, its thickness and its
/// in-plane placement, all in one 4 × 4 matrix (thickness at (2, 2), Z at (2, 3)). Built from
/// the region's meta group "Registration"; a selected record writes its placement back there
/// when it is destroyed, so every copy that is discarded writes too. Moved-from records write
/// nothing.
class RegionRegistration {
public:
  explicit RegionRegistration(std::shared_ptr<tavri::ms::Region> region);
  RegionRegistration(const RegionRegistration& other) = default;
  RegionRegistration(RegionRegistration&& other) noexcept;
  RegionRegistration& operator=(const RegionRegistration& other) = default;
  RegionRegistration& operator=(RegionRegistration&& other) noexcept;
  /// Storage errors of the write-back are logged, never thrown.
  ~RegionRegistration();

  const std::shared_ptr<tavri::ms::Region>& getRegion() const { return region_; }
  /// The optical images that share a spot with the region.
  const std::vector<std::shared_ptr<tavri::ms::OpticalImage>>& getOpticalImages() const { return opticalImages_; }
  void addOpticalImage(std::shared_ptr<tavri::ms::OpticalImage> image);
  /// The image chosen on a registration page; empty until then.
  const std::shared_ptr<tavri::ms::OpticalImage>& getOpticalImage() const { return opticalImage_; }
  void setOpticalImage(std::shared_ptr<tavri::ms::OpticalImage> image);
  /// Bounding square of the spots in world coordinates: top-left, top-right, bottom-right,
  /// bottom-left, top-left; empty for a region without spots.
  const QPolygonF& getOutline() const { return outline_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

  double getZ() const;
  void setZ(double z);
  double getThickness() const;
  void setThickness(double thickness);
  tavri::ms::TransformMatrix getTransform() const { return transform_; }
  /// The in-plane placement; Z and thickness stay.
  void setTransform(const QTransform& transform);

  /// Selected first, then by ascending Z.
  friend bool operator<(const RegionRegistration& a, const RegionRegistration& b);

  /// Number text of the "Registration" group: six significant digits, whatever the locale.
  static std::string toMetaText(double value);
  /// Reads the key's text as a number of type T into value; a missing or non-numeric text
  /// leaves value as it was and gives false.
  template <typename T>
  static bool readMetaNumber(const tavri::ms::MetaInformation& meta, const std::string& key, T& value);

private:
  void computeOutline();
  void writeBack() const;

  std::shared_ptr<tavri::ms::Region> region_;
  std::vector<std::shared_ptr<tavri::ms::OpticalImage>> opticalImages_;
  std::shared_ptr<tavri::ms::OpticalImage> opticalImage_;
  QPolygonF outline_;
  bool selected_ = false;
  tavri::ms::TransformMatrix transform_;
};
