#pragma once

#include <QString>

#include <memory>

#include "src/Modules/ModuleBase.h"

namespace Ui {
class ModuleFindPeaks;
}

/// The dialog of the peak finding: picks peaks in every n-th spectrum of the checked regions
/// (stored as a threshold m/z range of how often peaks occur), or in the mean or skyline
/// spectrum of one region (stored as a peak list), by orthogonal matching pursuit or by their
/// signal to noise.
class ModuleFindPeaks : public ModuleBase {
  Q_OBJECT

public:
  /// The analysis's name: its Tools entry and its dialog title.
  inline static const QString Name = QStringLiteral("Find Peaks");
  /// Above this many m/z bins, picking on all spectra asks first.
  static constexpr std::size_t kManyBins = 100000;

  ModuleFindPeaks(TavriLabModel* model, QWidget* parent);
  ~ModuleFindPeaks() override;

public Q_SLOTS:
  /// Only all individual spectra are strided.
  void onUsedSpectraChecked();
  /// The rows of the chosen algorithm's parameters.
  void onAlgorithmChanged();

protected:
  void refreshInputs() override;
  bool validate(tavri::Callback& reporter) override;
  std::unique_ptr<ModuleInputs> collectInputs() override;

private:
  std::unique_ptr<Ui::ModuleFindPeaks> ui_;
};
