#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the normalisation to a peak.
class ModuleNormalization : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Normalization to Peak");

  ModuleNormalization(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
