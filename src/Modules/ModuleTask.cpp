/*
 * Holds what a module's run needs, split between a snapshot to read from and the storage to write
 * to. Objects chosen in the project are exchanged here for their counterparts in the snapshot.
 */
#include "src/Modules/ModuleTask.h"

#include <utility>

#include "Common/tasks/findInStorage.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"

// The snapshot must be initialised before the pointer is moved away. Members are initialised in
// the order of their declaration, so snapshot_ has to stay declared before storage_ in the header.
// A null storage gives a null snapshot.
ModuleTask::ModuleTask(std::shared_ptr<tavri::ms::IStorage> storage)
    : snapshot_(storage ? storage->createSnapshot() : nullptr), storage_(std::move(storage)) {}

ModuleTask::~ModuleTask() = default;

void ModuleTask::setMetaInformation(const tavri::ms::MetaInformation& metaInformation) {
  metaInformation_ = metaInformation;
}

void ModuleTask::setNormalization(const std::shared_ptr<tavri::ms::StorageObject>& normalization) {
  // The cast leaves the member null when the object found is not a normalisation; setSpectraGroup
  // works the same way.
  normalization_ = std::dynamic_pointer_cast<tavri::ms::Normalization>(findInStorage(snapshot_, normalization));
}

void ModuleTask::setSpectraGroup(const std::shared_ptr<tavri::ms::StorageObject>& spectraGroup) {
  spectraGroup_ = std::dynamic_pointer_cast<tavri::ms::SpectraGroup>(findInStorage(snapshot_, spectraGroup));
}
