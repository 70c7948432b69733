#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavri::test {

/// Writes a small project file of schema 32 straight through HDF5's C interface, with every
/// text a fixed-length, null-terminated string of exactly its length. Each variant is one call:
///   TestProject(file).spots(3, 2).bins(5).withImagesOffsetBy(1000).write();
/// Intensities: spectra[s][b] = 1000 s + b; images[b][s] the same plus the images offset, so
/// a test sees which dataset a read used.
class TestProject {
public:
  explicit TestProject(std::string fileName);

  /// A raster of width × height spots, spot s at column s % width, row s / width.
  TestProject& spots(std::uint64_t width, std::uint64_t height);
  TestProject& bins(std::uint64_t count);
  /// Spot size of every spot (width, height); 50 × 50 unless set.
  TestProject& spotSize(double width, double height);
  /// Spot size of one spot.
  TestProject& spotSizeOf(std::uint64_t spot, double width, double height);
  TestProject& withImagesOffsetBy(float offset);
  /// Moves the raster's pixel grid (its pixel-to-world translation) while the spots stay put.
  TestProject& pixelGridOffsetBy(double x, double y);
  /// The spot lies in no measurement raster (raster index -1).
  TestProject& spotWithoutRaster(std::uint64_t spot);
  /// The measurement raster (0 or above) of one spot; 0 unless set. Raster r's pixel-to-world transform is
  /// that of raster 0 moved by 1000 r along x.
  TestProject& rasterOf(std::uint64_t spot, std::int32_t raster);
  TestProject& version(std::uint64_t version);
  TestProject& withoutVersion();
  /// A region group below the parent path ("Regions" for the root region).
  TestProject& region(const std::string& parentPath, const std::string& id, const std::string& name,
                      const std::vector<std::uint64_t>& spots);
  TestProject& attribute(const std::string& id, const std::string& name, std::int32_t valueType);
  /// The stored flag word ("Flags") of an attribute added before.
  TestProject& attributeFlags(const std::string& id, std::int32_t flags);
  /// A value of the attribute whose members are the regions of the ids; each region of the
  /// fixture among them records the value under "Attributes/" + the attribute's id.
  TestProject& attributeValue(const std::string& attributeId, const std::string& id, const std::string& name,
                              const std::vector<std::string>& regionIds);
  /// A group with a "type" tag below a path ("" for the root).
  TestProject& typedGroup(const std::string& parentPath, const std::string& id, const std::string& type,
                          const std::string& name = "");
  /// Extra tags of the root group.
  TestProject& rootTag(const std::string& name, const std::string& value);

  /// Writes the file and returns its name.
  std::string write() const;

private:
  struct RegionEntry {
    std::string parentPath;
    std::string id;
    std::string name;
    std::vector<std::uint64_t> spots;
  };
  struct AttributeEntry {
    std::string id;
    std::string name;
    std::int32_t valueType;
    std::string flags;
  };
  struct ValueEntry {
    std::string attributeId;
    std::string id;
    std::string name;
    std::vector<std::string> regionIds;
  };
  struct TypedGroupEntry {
    std::string parentPath;
    std::string id;
    std::string type;
    std::string name;
  };

  std::string fileName_;
  std::uint64_t width_ = 3;
  std::uint64_t height_ = 2;
  std::uint64_t bins_ = 5;
  double spotWidth_ = 50.0;
  double spotHeight_ = 50.0;
  std::map<std::uint64_t, std::pair<double, double>> spotSizes_;
  float imagesOffset_ = 0.0f;
  double gridOffsetX_ = 0.0;
  double gridOffsetY_ = 0.0;
  std::vector<std::uint64_t> spotsWithoutRaster_;
  std::map<std::uint64_t, std::int32_t> rasters_;
  bool withVersion_ = true;
  std::uint64_t version_ = 32;
  std::vector<RegionEntry> regions_;
  std::vector<AttributeEntry> attributes_;
  std::vector<ValueEntry> values_;
  std::vector<TypedGroupEntry> typedGroups_;
  std::map<std::string, std::string> rootTags_;
};

}  // namespace tavri::test
