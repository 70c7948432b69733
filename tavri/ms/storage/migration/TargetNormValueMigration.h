#pragma once

#include <memory>
#include <string>

#include "tavri/ms/storage/migration/StorageMigrationStep.h"

namespace tavri::ms::storage::migration {

/// Gives every LDA model that has a normalisation the meta value "TargetNormValue" (the
/// normalisation's target value, six decimals), once per project: the step records itself as
/// "StorageMigrations/TargetNormValueMigration" = "true" in the global meta information.
class TargetNormValueMigration : public StorageMigrationStep {
public:
  explicit TargetNormValueMigration(const std::shared_ptr<IStorage>& storage);

  bool apply() override;
  /// True until the project records the step, whatever value it recorded.
  bool isNeeded() override;

private:
  std::string name_;
};

}  // namespace tavri::ms::storage::migration
