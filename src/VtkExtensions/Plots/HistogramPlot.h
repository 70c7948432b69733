#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "src/VtkExtensions/Plots/VtkPlotBase.h"

class vtkOwnChartXY;
namespace tavri::ms {
class MetaInformation;
}

/// A bar histogram of one value vector in 255 bins over its range, which a reference vector
/// can widen (two histograms drawn over one range compare). The chart is its own: the base's
/// line width and font size leave it alone. The left button selects, the right one pans.
class HistogramPlot : public VtkPlotBase {
  Q_OBJECT

public:
  static constexpr int binCount = 255;

  explicit HistogramPlot(QWidget* parent = nullptr);
  ~HistogramPlot() override;

  /// Ignored when empty.
  void setData(const std::vector<double>& data);
  /// Replaces the reference; an empty one is dropped without recounting.
  void setReferenceData(const std::vector<double>& reference);
  /// Counts the values that are numbers into the bins: bin i covers [lo + i w, lo + (i + 1) w)
  /// with w = (hi − lo) / 254, so that the maximum falls into the last bin. Values that are all
  /// equal (w = 0) all count in bin 0.
  void recompute();
  void clear();
  void resetZoom();
  /// axis 0 x, 1 y, as the base's.
  void setAxisTitle(const QString& title, int axis);
  void setTitle(const QString& title);
  /// The left button does nothing in the chart afterwards.
  void disableLeftButton();
  vtkOwnChartXY& getHistogramChart() const;

  /// The axis ranges, in the group "HistogramPlot".
  void saveToBookmark(tavri::ms::MetaInformation& info);
  void restoreBookmark(tavri::ms::MetaInformation& info);

private:
  std::vector<double> data_;
  std::vector<double> reference_;
  QColor color_{0, 0, 255, 255};
  vtkSmartPointer<vtkOwnChartXY> histogramChart_;
};
