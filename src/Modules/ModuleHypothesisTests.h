#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog of the hypothesis tests.
class ModuleHypothesisTests : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Hypothesis Tests");

  ModuleHypothesisTests(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
