#pragma once

#include <QString>

#include <memory>
#include <string>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleClassificationTraining;
}
class ClassCreationTabWidget;
class QDoubleSpinBox;

/// The dialog of the classifier training: classes of regions, the features (the intervals of
/// an m/z range, or a projection onto a stored PCA or NMF), LDA or SVM and a cross-validation;
/// the task stores the trained model with the classes' names and colours.
class ModuleClassificationTraining : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Training");

  ModuleClassificationTraining(TavriLabModel* model, QWidget* parent);
  ~ModuleClassificationTraining() override;

  /// Why a cross-validation cannot run with this parameter (the cross-validation modes' values),
  /// or empty: k-fold needs 2 folds or more, random sub-sampling a percentage inside (0, 100),
  /// a stratified mode an attribute.
  static QString crossValidationRefusal(int mode, double parameter, bool hasAttribute);
  /// The parameter box as the mode wants it: folds ("-fold", whole numbers) or a percentage
  /// ("%", 2 decimals), enabled; disabled for modes without parameter, its unit kept.
  static void adjustCrossValidationParameter(QDoubleSpinBox& box, int mode);

public Q_SLOTS:
  /// The parameter's unit and the stratification row of the chosen cross-validation.
  void onCrossValidationChanged(int index);
  /// A projection replaces the intervals, and with them normalisation and width.
  void onProjectionComponentAnalysisChanged(tavri::ms::StorageObjectPtr obj);

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleClassificationTraining> ui_;
  ClassCreationTabWidget* classes_;
};
