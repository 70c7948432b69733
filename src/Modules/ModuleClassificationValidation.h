#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleClassificationValidation;
}
class ClassCreationTabWidget;

/// The dialog of the classifier validation: a stored model and, per class of the model, the
/// regions whose spectra belong to it. The task classifies those spectra with the model and
/// records how many it got right as a new run in the model's own record.
class ModuleClassificationValidation : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Validation");
  /// Class indexes above this in a model's keys are ignored: a damaged key must not make a
  /// tab per number up to it.
  static constexpr int kMaximalClassIndex = 1000;

  ModuleClassificationValidation(TavriLabModel* model, QWidget* parent);
  ~ModuleClassificationValidation() override;

public Q_SLOTS:
  /// One tab per class of the chosen model, named and coloured from it.
  void onClassificationModelChanged();

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleClassificationValidation> ui_;
  ClassCreationTabWidget* classes_;
};
