#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

#include "src/VtkExtensions/Plots/VtkPlotBase.h"

class vtkOwnChartXY;
namespace tavri::ms {
class Bookmark;
class MetaInformation;
}  // namespace tavri::ms

/// A chart of curves: each a line through its points, optionally with cross markers and one
/// tool tip per point. Every change rebuilds the plots of all curves. The right button pans,
/// the left button does nothing, the legend is hidden.
class LinePlot2D : public VtkPlotBase {
  Q_OBJECT

public:
  explicit LinePlot2D(QWidget* parent = nullptr);
  ~LinePlot2D() override;

  /// Ignored unless x and y have the same, non-zero length. Tool tips are shown only when
  /// there is exactly one per point. showPoints 0: the line alone.
  void addCurve(const std::vector<double>& x, const std::vector<double>& y, const QString& name, const QColor& color,
                int showPoints, const QStringList& toolTips = QStringList());
  /// Removes every curve and repaints.
  void clear();
  void updatePlots();
  std::size_t getCurveCount() const { return curves_.size(); }

  /// The group "LinePlot2D" with the axis ranges; with a curve, a PNG picture of the chart at
  /// the widget's size in the bookmark.
  void saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info);
  void restoreBookmark(tavri::ms::MetaInformation& info);

public Q_SLOTS:
  /// Also redraws the curves with the new width.
  void setLineWidth(int lineWidth) override;

private:
  struct Curve {
    std::vector<double> x;
    std::vector<double> y;
    QString name;
    QStringList toolTips;
    QColor color;
    int showPoints = 0;
  };

  std::vector<Curve> curves_;
  vtkSmartPointer<vtkOwnChartXY> lineChart_;
};
