#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "src/VtkExtensions/Ellipse.h"
#include "src/VtkExtensions/Plots/VtkPlotBase.h"

class vtkOwnChartXY;

/// A chart that draws confidence ellipses over point clouds. The ellipses are kept in a list
/// and drawn on request over whatever the chart shows; the base of the scatter and score plots.
class EllipsePlot : public VtkPlotBase {
  Q_OBJECT

public:
  /// Ellipse types: 0 none, then the 50 %, 95 % and 99 % confidence ellipses.
  enum EllipseType { NO_ELLIPSE = 0, ELLIPSE_50 = 1, ELLIPSE_95 = 2, ELLIPSE_99 = 3 };

  explicit EllipsePlot(QWidget* parent = nullptr);
  ~EllipsePlot() override;

  /// Appends the confidence ellipse of the cloud (x[i], y[i]) from its sample covariance, named
  /// by the type ("95% error ellipse " + name). Nothing for unequal lengths, fewer than two
  /// points, type 0 (or an unknown one) or a cloud whose spread is no finite number.
  void addErrorEllipse(const std::vector<double>& x, const std::vector<double>& y, int type, const QString& name,
                       const QColor& color);
  /// Empties the list; what is drawn stays until the chart is cleared.
  void clearEllipses();
  /// Adds one closed line plot of 65 points per ellipse, over the chart's other plots.
  void drawEllipses();
  const std::vector<Ellipse>& getEllipses() const { return ellipses_; }

public Q_SLOTS:
  /// Also draws the ellipses again with the new width.
  void setLineWidth(int lineWidth) override;

protected:
  vtkOwnChartXY& chart() const;

private:
  vtkSmartPointer<vtkOwnChartXY> ellipseChart_;
  std::vector<Ellipse> ellipses_;
};
