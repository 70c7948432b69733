#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog of the classification pipeline.
class ModuleClassificationPipeline : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Classification Pipeline");

  ModuleClassificationPipeline(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
