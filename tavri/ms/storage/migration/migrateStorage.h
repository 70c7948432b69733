#pragma once

#include <memory>

namespace tavri {
class Callback;
}

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::storage::migration {

/// Brings an opened project up to date for the newest features (StorageMigration) when it needs
/// it. A failure never stops the opening: it is logged and reported through the callback's error
/// ("Storage migration failed. …"), and the answer is false; the project stays usable as it is
/// and the steps decide again at the next opening. Reports the status "Updating storage for
/// newest features." and finished when the update ran and succeeded.
bool migrateStorage(const std::shared_ptr<IStorage>& storage, Callback& callback);

}  // namespace tavri::ms::storage::migration
