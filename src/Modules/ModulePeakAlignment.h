#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog that moves peaks to their local maxima.
class ModulePeakAlignment : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Move Peaks to Local Max");

  ModulePeakAlignment(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
