#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class MzImageModel;
class QShowEvent;
class TavriLabModel;
namespace tavri::ms {
class Bookmark;
class MetaInformation;
}  // namespace tavri::ms
namespace Ui {
class RocPlot;
}

/// The "ROC Plot" tab: how well the current m/z image's intensity separates two regions
/// chosen in the tool bar (the first the positives), as a ROC curve over 100 thresholds with
/// its area. Every condition that gives no curve is said on a hint page. Computes only while
/// visible; showing recomputes and picks the first pair of regions that gives a curve.
class RocPlot : public QWidget {
  Q_OBJECT

public:
  explicit RocPlot(QWidget* parent = nullptr);
  ~RocPlot() override;

  /// Called once: follows the model's regions, spectra group, current m/z image and plotter
  /// settings.
  void setModel(TavriLabModel* model);
  /// With a curve shown: the group "RocPlot" with the chart's ranges and both regions' model
  /// names, and a PNG picture of the chart in the bookmark. Nothing on the hint page.
  void saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info);
  void restoreBookmark(tavri::ms::MetaInformation& info);

public Q_SLOTS:
  void on_actionReset_Zoom_triggered();
  void on_actionSave_screenshot_triggered();
  void on_actionCopy_to_clipboard_triggered();
  void onRegionModelAdded(int idx);
  void onRegionModelDestroyed(QObject* model);
  void onEndBulkChange();
  void onModelRegionChanged();
  void onCurrentMzImageModelChanged();
  void onCurrentDestroyed();
  void onModelPlotterLineWidthChanged(int width);
  void onModelFontSizeChanged(int size);
  void calculateRocCurve(bool forceOnInvisible);
  void calculateRocCurve();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void fillRegionBoxes();
  void removeRegionItems(QObject* model);
  /// The first pair of regions that gives a curve, unless a curve is shown.
  void choosePair();
  /// The hint page with the text; the chart keeps only the diagonal and no title.
  void showHint(const QString& text);
  void resetChart();

  std::unique_ptr<Ui::RocPlot> ui_;
  QComboBox* regionBox1_ = nullptr;
  QComboBox* regionBox2_ = nullptr;
  TavriLabModel* model_ = nullptr;
  MzImageModel* currentImage_ = nullptr;
  // The chart holds more than the diagonal (or nothing yet): the hint page must reset it.
  bool chartDirty_ = true;
};
