#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The developer dialog that finds m/z values with spatial structure.
class ModuleStructureSelection : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Structured m/z values (DEV)");

  ModuleStructureSelection(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
