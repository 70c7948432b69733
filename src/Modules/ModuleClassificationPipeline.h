#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleClassificationPipeline;
}
class ClassificationTabWidget;

/// The dialog of the classification pipeline: in one task, discriminating m/z intervals of
/// classes of regions (or a stored m/z range), a classifier trained on them with optional
/// cross-validation, its validation on further regions and the classification of more.
class ModuleClassificationPipeline : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Classification Pipeline");

  ModuleClassificationPipeline(TavriLabModel* model, QWidget* parent);
  ~ModuleClassificationPipeline() override;

public Q_SLOTS:
  /// The parameter's unit for k-fold and random sub-sampling; disabled otherwise.
  void onCrossValidationChanged(int index);
  /// Stored intervals instead of a peak search: the chooser instead of "Max Peaks per Class".
  void onFindPeakMethodChanged(int index);

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleClassificationPipeline> ui_;
  ClassificationTabWidget* classes_;
};
