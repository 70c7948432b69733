#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the co-localisation search.
class ModuleCorrelation : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Co-Localized m/z Values");

  ModuleCorrelation(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
