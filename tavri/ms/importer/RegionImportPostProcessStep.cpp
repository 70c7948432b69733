/*
 * Gives the abstract step's virtual destructor its one out-of-line definition.
 */
#include "tavri/ms/importer/RegionImportPostProcessStep.h"

namespace tavri::ms::importer {

RegionImportPostProcessStep::~RegionImportPostProcessStep() = default;

}  // namespace tavri::ms::importer
