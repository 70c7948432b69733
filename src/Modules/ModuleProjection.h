#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The developer dialog of the PCA projection.
class ModuleProjection : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("PCA Projection (DEV)");

  ModuleProjection(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
