/*
 * Shows the module frame with its data, parameter and result-name rows hidden, and turns OK away
 * without a message because validate returns false and collectInputs yields nothing.
 */
#include "src/Modules/ModulePlaceholder.h"

#include "src/Modules/ModuleInputs.h"
#include "tavri/Callback.h"

ModulePlaceholder::ModulePlaceholder(const QString& name, TavriLabModel* model, QWidget* parent)
    : ModuleBase(name, model, parent) {
  setDataVisible(false);
  setParametersVisible(false);
  setResultNameVisible(false);
}

ModulePlaceholder::~ModulePlaceholder() = default;

bool ModulePlaceholder::validate(tavri::Callback& reporter) {
  reporter.finished();
  return false;
}

std::unique_ptr<ModuleInputs> ModulePlaceholder::collectInputs() { return nullptr; }
