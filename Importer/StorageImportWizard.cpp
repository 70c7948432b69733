/*
 * Holds shared ownership of the given storage for as long as the wizard exists.
 */
#include "Importer/StorageImportWizard.h"

#include <utility>

StorageImportWizard::StorageImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), storage_(std::move(storage)) {}

StorageImportWizard::~StorageImportWizard() = default;
