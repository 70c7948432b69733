#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog that validates a classifier.
class ModuleClassificationValidation : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Validation");

  ModuleClassificationValidation(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
