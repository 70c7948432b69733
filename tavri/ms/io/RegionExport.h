#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/OpticalImage.h"

namespace tavri::ms::io {

/// Writes a region exchange file (".tvx"): a region tree with outlines, meta information and
/// attribute values, the project's attribute definitions and one optical image with its
/// world-to-pixel transform, as JSON text, plain or as one zlib stream.
class RegionExport {
public:
  /// A null image is the library's null-object assertion.
  RegionExport(std::shared_ptr<AbstractRegion> region, std::shared_ptr<OpticalImage> image);

  /// Regions left out (compared by identity); their exported descendants take their place.
  void setExcludedRegions(const std::vector<std::shared_ptr<AbstractRegion>>& regions);
  void setCompress(bool compress);

  /// Builds the document from the project's current state, then writes it into a temporary
  /// file beside the target and renames it onto the target. On any failure no new file is left
  /// and an existing target is unchanged; the texts are "RegionExport: Unable to open file for
  /// export" and "RegionExport: Unable to write file for export", other errors pass unchanged.
  void write(const std::string& fileName) const;

private:
  /// The document's text, as a plain file holds it.
  std::string toJson() const;
  bool isExcluded(const std::shared_ptr<AbstractRegion>& region) const;

  std::vector<std::shared_ptr<AbstractRegion>> excludedRegions_;
  std::shared_ptr<AbstractRegion> region_;
  std::shared_ptr<OpticalImage> image_;
  bool compress_ = false;
};

}  // namespace tavri::ms::io
