#pragma once

#include <QString>
#include <QWizardPage>

#include <memory>
#include <vector>

#include "Importer/ImporterModel.h"

class BoxItem;
class PlotItem;
class Spectrum;

namespace Ui {
class BinningPage;
}

/// The wizard's page of the common m/z axis all sources are resampled onto: automatic or
/// custom range, number of data points and axis type, written into the import description at
/// once. Shows every source's range as a bar, and its axis positions and bin widths beside
/// those of the common axis.
class BinningPage : public QWizardPage {
  Q_OBJECT

public:
  BinningPage(std::shared_ptr<ImporterModel> model, QWidget* parent);
  ~BinningPage() override;

  void initializePage() override;
  /// False while the common axis cannot be computed; "Empty common mass axis" for a range
  /// whose minimum lies above its maximum; a box saying why for an axis to resample onto that
  /// has one m/z value only (equal bounds, or a single data point).
  bool validatePage() override;
  /// The baseline page for line spectra; for peak lists the run page, without baseline removal.
  int nextId() const override;

protected:
  void showEvent(QShowEvent* event) override;

private Q_SLOTS:
  void on_minMzSelector_valueChanged(double value);
  void on_maxMzSelector_valueChanged(double value);
  void on_setMinButton_clicked();
  void on_setMaxButton_clicked();
  void on_numberOfDatapointsBox_valueChanged(int value);
  void on_resetNumberOfDatapointsButton_clicked();
  void on_axisTypeComboBox_currentIndexChanged(QString text);
  void on_verticalScrollBar_sliderMoved(int position);
  void on_autoAxisCheckBox_toggled(bool checked);

private:
  /// Hides the sampling-rate warning unless a source has far more or fewer points in the range
  /// than those before it; lowers the number of data points to what every source has there
  /// (with force, sets it).
  void checkSamplingRates(bool force);
  void updateCommonAxisCurves();
  /// The first non-empty spectrum's values when the source has one axis, else its generated axis.
  std::vector<double> sourceMassAxisValues(ImporterModel::SourceId id,
                                           const tavri::ms::importer::ImportedSpectrum& first) const;
  /// Recomputes the common axis; false (warning shown, Auto disabled) when it cannot be.
  bool updateCommonMassAxis();
  void setMinMz(double value);
  void setMaxMz(double value);
  void setDataPoints(std::uint64_t points);
  /// A source's axis curve and bin-width curve (none for fewer than two values).
  struct AxisCurves {
    std::unique_ptr<Spectrum> axis;
    std::unique_ptr<Spectrum> binWidths;
  };
  /// Safe on any thread: the curves are handed to the GUI thread.
  static AxisCurves makeAxisCurves(const std::vector<double>& axis, const QString& name, const QString& color);
  void addAxisCurves(AxisCurves curves, std::vector<std::unique_ptr<PlotItem>>& owner);
  void setCommonBoxText(qint64 points);

  std::unique_ptr<Ui::BinningPage> ui_;
  std::shared_ptr<ImporterModel> model_;

  double commonMinMz_ = 0;
  double commonMaxMz_ = 0;
  bool commonAxisValid_ = true;
  bool axesIdentical_ = true;
  std::vector<std::unique_ptr<PlotItem>> sourceItems_;
  std::unique_ptr<BoxItem> commonAxisBox_;
  std::vector<std::unique_ptr<PlotItem>> commonAxisCurves_;
};
