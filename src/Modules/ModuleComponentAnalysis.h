#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the component analyses.
class ModuleComponentAnalysis : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Component Analysis");

  ModuleComponentAnalysis(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
