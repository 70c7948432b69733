/*
 * Shares ownership of the storage with derived steps; the parameter is copied, not moved, so the
 * assertion still tests the caller's pointer.
 */
#include "tavri/ms/storage/migration/StorageMigrationStep.h"

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms::storage::migration {

StorageMigrationStep::StorageMigrationStep(std::shared_ptr<IStorage> storage) : storage_(storage) {
  TAVRI_ASSERT_NOT_NULL(storage);
}

StorageMigrationStep::~StorageMigrationStep() = default;

}  // namespace tavri::ms::storage::migration
