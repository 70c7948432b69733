#include "Importer/RegionImport/RegionImportWizard.h"

#include <utility>

RegionImportWizard::RegionImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizard(parent), storage_(std::move(storage)) {}

RegionImportWizard::~RegionImportWizard() = default;
