#pragma once

#include <QString>

#include "src/Modules/ModulePlaceholder.h"

/// The dialog of the peak finding.
class ModuleFindPeaks : public ModulePlaceholder {
public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Peaks");

  ModuleFindPeaks(TavriLabModel* model, QWidget* parent) : ModulePlaceholder(Name, model, parent) {}
};
