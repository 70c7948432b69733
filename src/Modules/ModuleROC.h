#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the ROC analysis.
class ModuleROC : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Discriminative m/z Values (ROC)");

  ModuleROC(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
