#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"

namespace tavri::test {

/// A built project of six spots (spot k at pixel (k, 0), spot size 50 × 50) for exchange files,
/// with one optical image of 100 bytes (two Base64 lines) of type ".png" and the identity as its
/// world-to-pixel transform.
class RegionExchangeProject {
public:
  explicit RegionExchangeProject(const std::string& fileName);

  /// A sub-region with the outline given as (x, y) pairs, one polygon per list.
  std::shared_ptr<ms::Region> addRegion(const ms::Region& parent, const std::string& name,
                                        const std::vector<std::uint64_t>& spots,
                                        const std::vector<std::vector<ms::PolygonSet::Point>>& outline = {});

  /// Adds "Organ" (text, flags REGION_VISIBLE and INHERITABLE only, colour "#ff0000"), "pH 7.5"
  /// (number, no flags), "Fixed" (true / false) and "Sampled" (date and time) and gives the
  /// region the values "Kidney", 7.5, true and 2017-03-15 10:22:33.
  void addValuesOfAllTypes(const std::shared_ptr<ms::Region>& region);

  std::shared_ptr<ms::IStorage> storage;
  std::shared_ptr<ms::Region> root;
  std::shared_ptr<ms::OpticalImage> image;
};

/// What python3 printed for the program; the file is sys.argv[1]; base64, json, struct and zlib
/// are imported.
/// Throws std::runtime_error with the output when python3 fails.
std::string runPython(const std::string& folder, const std::string& program, const std::string& file);

std::string readWholeFile(const std::string& fileName);
void writeWholeFile(const std::string& fileName, const std::string& content);

}  // namespace tavri::test
