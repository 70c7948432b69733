#pragma once

#include <memory>

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::storage::migration {

/// One object-level update of an open project: decides from the project itself whether it has
/// work to do, and does it through the storage's ordinary operations.
class StorageMigrationStep {
public:
  /// An empty storage is the library's null-object assertion.
  explicit StorageMigrationStep(std::shared_ptr<IStorage> storage);
  virtual ~StorageMigrationStep();
  StorageMigrationStep(const StorageMigrationStep&) = delete;
  StorageMigrationStep& operator=(const StorageMigrationStep&) = delete;

  /// True when the step did its work.
  virtual bool apply() = 0;
  virtual bool isNeeded() = 0;

protected:
  std::shared_ptr<IStorage> storage_;
};

}  // namespace tavri::ms::storage::migration
