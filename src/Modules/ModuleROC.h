#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog of the ROC analysis.
class ModuleROC : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Discriminative m/z Values (ROC)");

  ModuleROC(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
