#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The developer dialog of the PCA projection.
class ModuleProjection : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("PCA Projection (DEV)");

  ModuleProjection(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
