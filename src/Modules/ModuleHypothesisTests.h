#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the hypothesis tests.
class ModuleHypothesisTests : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Hypothesis Tests");

  ModuleHypothesisTests(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
