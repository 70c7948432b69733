#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleROC;
}
class ClassCreationTabWidget;

/// The dialog of the ROC analysis: for every m/z interval, how well its intensity separates
/// the spectra of two classes of regions (the area under the ROC curve), stored as a threshold
/// m/z range.
class ModuleROC : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Discriminative m/z Values (ROC)");

  ModuleROC(TavriLabModel* model, QWidget* parent);
  ~ModuleROC() override;

public Q_SLOTS:
  /// "Subset size" only for "Random subset".
  void onProcessingModeBoxCurrentChanged(int index);
  /// Subsets only of individual spectra.
  void onSingleSpectraRadioButtonChecked(bool b);
  /// A subset holds no more spectra than the smaller class has spots.
  void adjustMaximalNumberOfSpots();

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleROC> ui_;
  ClassCreationTabWidget* classes_;
};
