#pragma once

#include <memory>
#include <vector>

#include "tavri/ms/storage/migration/StorageMigrationStep.h"

namespace tavri::ms::storage::migration {

/// The object-level updates of an open project, in order: the predefined attributes, the
/// outlines of attribute regions, the target values of LDA models.
class StorageMigration {
public:
  /// An empty storage is the library's null-object assertion.
  explicit StorageMigration(const std::shared_ptr<IStorage>& storage);

  /// True when some step has work to do.
  bool isNeeded();
  /// Applies each step that is needed when its turn comes, so a step sees what the ones before
  /// it added; false at the first step that fails. Errors of the storage pass through.
  bool run();

private:
  std::shared_ptr<IStorage> storage_;
  std::vector<std::shared_ptr<StorageMigrationStep>> steps_;
};

}  // namespace tavri::ms::storage::migration
