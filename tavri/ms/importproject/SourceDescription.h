#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/importproject/ParameterMap.h"
#include "tavri/ms/importproject/RegionDescription.h"

namespace tavri::ms::importer {
class Source;
}

namespace tavri::ms::importproject {

/// One data set of an import project: its file and kind, its placement in the new project,
/// the region choices and the kind's parameters. Copies share one parameter map.
class SourceDescription {
public:
  /// No file, identity transform, no regions, a new empty parameter map.
  SourceDescription(std::string name, SourceType type);
  /// The open source as it stands: name, kind, file and top-level regions; a raw sequence
  /// source records "useProcessed", an imzML source its pixel sizes and representation type
  /// (0 for profile spectra, 1 for peak lists).
  explicit SourceDescription(const importer::Source& source);

  const std::string& getName() const { return name_; }
  SourceType getType() const { return type_; }
  void setType(SourceType type) { type_ = type; }
  const std::filesystem::path& getFile() const { return file_; }
  void setFile(const std::filesystem::path& file) { file_ = file; }
  const TransformMatrix& getTransform() const { return transform_; }
  void setTransform(const TransformMatrix& transform) { transform_ = transform; }
  std::vector<RegionDescription>& getRegions() { return regions_; }
  const std::vector<RegionDescription>& getRegions() const { return regions_; }
  const std::shared_ptr<ParameterMap>& getParameters() const { return parameters_; }
  /// "useProcessed", "pixelSizeX", "pixelSizeY", "representationType": the parameters an
  /// import project file keeps.
  const std::vector<std::string>& getAllowedParameterNames() const;

private:
  std::string name_;
  SourceType type_;
  std::filesystem::path file_;
  TransformMatrix transform_;
  std::vector<RegionDescription> regions_;
  std::shared_ptr<ParameterMap> parameters_;
};

}  // namespace tavri::ms::importproject
