#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The developer dialog that finds m/z values with spatial structure.
class ModuleStructureSelection : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Structured m/z values (DEV)");

  ModuleStructureSelection(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
