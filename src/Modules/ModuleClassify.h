#pragma once

#include <QString>

#include "src/Modules/ModuleBase.h"

/// The dialog that classifies spectra with a trained classifier.
class ModuleClassify : public ModuleBase {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Classification");

  ModuleClassify(TavriLabModel* model, QWidget* parent) : ModuleBase(Name, model, parent) {}
};
