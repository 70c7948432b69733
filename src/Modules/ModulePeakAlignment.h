#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModulePeakAlignment;
}

/// The dialog of the peak alignment: moves the intervals of an m/z range onto the local maxima
/// of one region's mean or skyline spectrum and stores them as a new m/z range.
class ModulePeakAlignment : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Move Peaks to Local Max");

  ModulePeakAlignment(TavriLabModel* model, QWidget* parent);
  ~ModulePeakAlignment() override;

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModulePeakAlignment> ui_;
};
