#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog that classifies spectra with a trained classifier.
class ModuleClassify : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Classification");

  ModuleClassify(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
