/*
 * Copies each normalisation's target value into its LDA model as text, then records in the
 * project's global meta information that this was done. isNeeded looks for that record and apply
 * writes it as its last step, so an exception among the models leaves the step still needed.
 */
#include "tavri/ms/storage/migration/TargetNormValueMigration.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"

namespace tavri::ms::storage::migration {

namespace {

constexpr char kTargetNormValueKey[] = "TargetNormValue";
constexpr char kTargetNormValueRecord[] = "StorageMigrations";

// The classic locale keeps the decimal point and omits digit grouping whatever the global locale
// is: 1234.5 becomes "1234.500000".
std::string targetNormValueText(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

}  // namespace

TargetNormValueMigration::TargetNormValueMigration(const std::shared_ptr<IStorage>& storage)
    : StorageMigrationStep(storage), name_("TargetNormValueMigration") {}

bool TargetNormValueMigration::apply() {
  for (const auto& model : storage_->getLdaModels()) {
    const auto normalization = model->getNormalization();
    // Existing values are kept, so a repeated pass only fills the gaps.
    if (!normalization || model->hasMetaValue(kTargetNormValueKey)) continue;
    model->setMetaValue(kTargetNormValueKey, targetNormValueText(normalization->getTargetValue()));
  }
  MetaInformation global = storage_->getGlobalMetaInformation();
  global.enterGroup(kTargetNormValueRecord);
  global.setValue(name_, "true");
  // Leaves the group entered above before the edited object is stored back.
  global.setPath("");
  storage_->setGlobalMetaInformation(global);
  return true;
}

bool TargetNormValueMigration::isNeeded() {
  MetaInformation global = storage_->getGlobalMetaInformation();
  global.enterGroup(kTargetNormValueRecord);
  return !global.hasValue(name_);
}

}  // namespace tavri::ms::storage::migration
