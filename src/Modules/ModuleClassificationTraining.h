#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog that trains a classifier.
class ModuleClassificationTraining : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Training");

  ModuleClassificationTraining(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
