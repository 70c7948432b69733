#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog that trains a classifier.
class ModuleClassificationTraining : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Training");

  ModuleClassificationTraining(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
