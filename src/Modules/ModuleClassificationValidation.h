#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog that validates a classifier.
class ModuleClassificationValidation : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Validation");

  ModuleClassificationValidation(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
