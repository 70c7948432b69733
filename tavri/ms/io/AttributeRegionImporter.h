#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/io/AttributeRegionImport.h"
#include "tavri/ms/io/AttributeRegionImportConflict.h"
#include "tavri/ms/io/RegionImportData.h"

namespace tavri::ms::io {

/// Merges attribute definitions into a project: finds the definitions whose name the project
/// already uses (in any letter case, as the storage compares attribute names) for another value
/// type, and creates the definitions the project lacks, with colour and flags. Assigns no values.
class AttributeRegionImporter {
public:
  /// The first definition of a name wins. Null storage or definition: the null-object assertion.
  AttributeRegionImporter(std::shared_ptr<IStorage> targetStorage, const std::vector<AttributeRegionImportPtr>& imports);
  /// The definitions of the import data.
  AttributeRegionImporter(std::shared_ptr<IStorage> targetStorage, const RegionImportDataPtr& importData);

  /// The conflicts found at construction, in the order of the definitions.
  std::vector<AttributeRegionImportConflict> getConflicts() const { return conflicts_; }

  /// Creates every definition that is no conflict and that the project does not have in any
  /// letter case; a second call changes nothing.
  void importAttributes();

private:
  void index(const std::vector<AttributeRegionImportPtr>& imports);
  void findConflicts();
  bool isConflict(const std::string& name) const;

  std::shared_ptr<IStorage> targetStorage_;
  std::unordered_map<std::string, AttributeRegionImportPtr> importData_;
  // The names in first-seen order, so conflicts and creation follow the given list.
  std::vector<std::string> names_;
  std::vector<AttributeRegionImportConflict> conflicts_;
};

}  // namespace tavri::ms::io
