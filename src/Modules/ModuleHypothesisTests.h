#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleHypothesisTests;
}
class ClassCreationTabWidget;

/// The dialog of the hypothesis tests: for every interval of an m/z range, whether the
/// intensities of classes of regions differ (or, for Anderson-Darling, whether one class's
/// follow the tested distribution); the p-values are stored as a threshold m/z range.
class ModuleHypothesisTests : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Hypothesis Tests");

  ModuleHypothesisTests(TavriLabModel* model, QWidget* parent);
  ~ModuleHypothesisTests() override;

public Q_SLOTS:
  /// The classes the chosen test compares: one, exactly two, or two and more.
  void onAlgorithmChanged();

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleHypothesisTests> ui_;
  ClassCreationTabWidget* classes_;
};
