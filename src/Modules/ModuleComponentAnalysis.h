#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleComponentAnalysis;
}

/// The dialog of the component analyses: factorises the spectra of the checked regions (each
/// spot's, or one mean or skyline spectrum per region) on the intervals of an m/z range into
/// components, by pLSA, PCA or a developer NMF, and stores the analysis with its sample positions.
class ModuleComponentAnalysis : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Component Analysis");

  ModuleComponentAnalysis(TavriLabModel* model, QWidget* parent);
  ~ModuleComponentAnalysis() override;

public Q_SLOTS:
  /// PCA chooses "Unit variance" and lets the user change the scaling; the others scale by none.
  void onAlgorithmChanged();
  /// Mean and skyline spectra are not denoised.
  void onSpectrumModeChanged();

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleComponentAnalysis> ui_;
};
