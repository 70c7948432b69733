#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog of the normalisation to a peak.
class ModuleNormalization : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Normalization to Peak");

  ModuleNormalization(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
