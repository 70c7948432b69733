#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleStructureSelection;
}

/// The developer dialog of the structure detection: rates every m/z bin by the spatial structure
/// of its ion image over the checked regions (or by a developer's measure) and stores the
/// ratings as a threshold m/z range.
class ModuleStructureSelection : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Structured m/z values (DEV)");

  ModuleStructureSelection(TavriLabModel* model, QWidget* parent);
  ~ModuleStructureSelection() override;

public Q_SLOTS:
  /// The levels and the interval width only for the structure value.
  void onAlgorithmChanged(QString alg);

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleStructureSelection> ui_;
};
