#pragma once

#include <QString>
#include <QWizardPage>

#include <boost/numeric/ublas/vector.hpp>  // for the kept preview spectrum

#include <memory>
#include <vector>

#include "Importer/ImporterModel.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"

class Spectrum;

namespace Ui {
class BaselineRemovalPage;
}

/// The wizard's page of the baseline removal: the algorithm and its peak width, written into
/// the import description at once, previewed on one spectrum of one source resampled onto the
/// import's common axis (above with its baseline, below without it).
class BaselineRemovalPage : public QWizardPage {
  Q_OBJECT

public:
  BaselineRemovalPage(std::shared_ptr<ImporterModel> model, QWidget* parent);
  ~BaselineRemovalPage() override;

  void initializePage() override;
  bool validatePage() override;

private Q_SLOTS:
  void performBaselineRemoval();
  void onOriginalPlotterSelectionChanged();
  void onBaselinePlotterSelectionChanged();
  void on_qsxComboBox_currentIndexChanged(int index);
  void on_spectrumSpinBox_valueChanged(int spectrumIndex);
  void on_baselineRemovalComboBox_currentTextChanged(QString text);
  void on_peakWidthSlider_valueChanged(int value);
  void on_widthSpinBox_valueChanged(int value);
  void on_resetButton_clicked();
  void on_resetZoomButton_clicked();
  void on_zoomToSelection_clicked();

private:
  void fillSourceComboBox();
  void applyAlgorithmDefaults(tavri::ms::importproject::BaselineRemovalType type);
  /// "sigma" and "filtersize" with the width, "iterations" 20, in place of the project's.
  void writeParameters(int width);
  /// The lower intensity bound of the upper plot to 0, the rest kept.
  void setOriginalLowerBoundToZero();

  std::unique_ptr<Ui::BaselineRemovalPage> ui_;
  std::shared_ptr<ImporterModel> model_;

  ImporterModel::SourceId currentSourceId_ = nullptr;
  std::vector<ImporterModel::SpotId> spectrumIndices_;
  tavri::ms::importer::ImportedSpectrum currentSpectrum_;
  /// The shown spectrum on the preview's axis, kept while only the algorithm or width changes.
  std::vector<double> previewAxis_;
  boost::numeric::ublas::vector<double> previewOriginal_;
  bool previewValid_ = false;
  std::unique_ptr<Spectrum> originalItem_;
  std::unique_ptr<Spectrum> processedItem_;
  std::unique_ptr<Spectrum> baselineItem_;
};
