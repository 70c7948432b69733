#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/importer/SourceOpticalImage.h"
#include "tavri/ms/importproject/BaselineRemovalSettings.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/ms/importproject/SourceDescription.h"
#include "tavri/ms/importproject/StorageSettings.h"

namespace tavri::ms::importproject {

/// Everything one import needs: the sources, the kind of project, the target m/z axis, the
/// baseline removal, the project file to create and the meta information of the new project.
/// A value type; copies share the parameter maps of their sources and baseline removal.
class ImportProject {
public:
  using Sources = std::map<std::string, SourceDescription>;

  /// Relative source files resolve against the process's working directory.
  explicit ImportProject(std::string name);
  ImportProject(std::string name, std::filesystem::path basePath);

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  const std::filesystem::path& getBasePath() const { return basePath_; }
  void setBasePath(const std::filesystem::path& basePath) { basePath_ = basePath; }
  ProjectType getType() const { return type_; }
  void setType(ProjectType type) { type_ = type; }
  /// A definition with no data points is derived from the sources by the run.
  const algorithms::MassAxisDefinition& getMassAxis() const { return massAxis_; }
  void setMassAxis(const algorithms::MassAxisDefinition& massAxis) { massAxis_ = massAxis; }
  const importer::SourceOpticalImage& getOverviewImage() const { return overviewImage_; }
  void setOverviewImage(const importer::SourceOpticalImage& image) { overviewImage_ = image; }
  const MetaInformation& getGlobalMetaInformation() const { return globalMetaInformation_; }
  void setGlobalMetaInformation(const MetaInformation& metaInformation) { globalMetaInformation_ = metaInformation; }
  const MetaInformation& getDefaultMetaInformation() const { return defaultMetaInformation_; }
  void setDefaultMetaInformation(const MetaInformation& metaInformation) { defaultMetaInformation_ = metaInformation; }
  StorageSettings& getStorage() { return storage_; }
  const StorageSettings& getStorage() const { return storage_; }
  BaselineRemovalSettings& getBaselineRemoval() { return baselineRemoval_; }
  const BaselineRemovalSettings& getBaselineRemoval() const { return baselineRemoval_; }

  /// std::runtime_error "Source '<key>' already added." when the key is taken; nothing changes.
  void addSource(const std::string& key, const SourceDescription& source);
  /// std::runtime_error "Source '<key>' has not been added before." for an unknown key.
  void removeSource(const std::string& key);
  /// std::runtime_error "Unknown source key name: <key>" for an unknown key.
  SourceDescription& getSource(const std::string& key);
  const SourceDescription& getSource(const std::string& key) const;
  bool hasSource(const std::string& key) const;
  void clearSources() { sources_.clear(); }
  /// In byte-wise key order.
  const Sources& getSources() const { return sources_; }

private:
  std::string name_;
  std::filesystem::path basePath_;
  ProjectType type_ = ProjectType::TOF_PROJECT;
  Sources sources_;
  StorageSettings storage_;
  algorithms::MassAxisDefinition massAxis_;
  BaselineRemovalSettings baselineRemoval_;
  importer::SourceOpticalImage overviewImage_;
  MetaInformation globalMetaInformation_;
  MetaInformation defaultMetaInformation_;
};

}  // namespace tavri::ms::importproject
