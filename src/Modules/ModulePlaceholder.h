#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

/// The dialog of an analysis whose inputs are not offered yet: the frame with its rows hidden;
/// OK schedules nothing.
class ModulePlaceholder : public ModuleBase {
  Q_OBJECT

public:
  ModulePlaceholder(const QString& name, TavriLabModel* model, QWidget* parent);
  ~ModulePlaceholder() override;

protected:
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;
};
