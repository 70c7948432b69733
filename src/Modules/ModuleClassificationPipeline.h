#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the classification pipeline.
class ModuleClassificationPipeline : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Classification Pipeline");

  ModuleClassificationPipeline(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
