#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

#include "src/VtkExtensions/Plots/EllipsePlot.h"

namespace tavri::ms {
class MetaInformation;
}

/// A scatter of paired values with a colour and a tool tip per point, an optional straight
/// red line and confidence ellipses. Points of one colour form one plot, in the order their
/// colours first appear. The left button selects in a rectangle (or by a click), the right and
/// middle buttons pan.
class ScatterPlot2D : public EllipsePlot {
  Q_OBJECT

public:
  explicit ScatterPlot2D(QWidget* parent = nullptr);
  ~ScatterPlot2D() override;

  /// Ignored unless both have the same, non-zero length; else redraws.
  void setData(const std::vector<double>& x, const std::vector<double>& y);
  /// Ignored unless there is one colour per point; else redraws.
  void setColors(const std::vector<QColor>& colors);
  /// Ignored unless there is one text per point; else redraws.
  void setDescriptions(const std::vector<std::string>& descriptions);
  /// Drops the line; with two points of two coordinates each, stores the new one and redraws.
  void setLine(const std::vector<double>& point1, const std::vector<double>& point2, const QString& name);
  /// Rebuilds the point plots and the line (not the ellipses: draw them afterwards).
  void redraw();
  /// The selected points' indices, colour group by colour group, in selection order within one.
  std::vector<std::size_t> getSelectedIndices() const;
  /// Removes the ellipses, every plot and the points and line they showed.
  void clear();

  std::size_t getPointCount() const { return x_.size(); }
  const std::vector<double>& getX() const { return x_; }
  const std::vector<double>& getY() const { return y_; }
  /// The colour of each group's plot and its points, as the last redraw made them.
  const std::vector<QColor>& getGroupColors() const { return groupColors_; }
  const std::vector<std::vector<std::size_t>>& getGroups() const { return groups_; }

  /// The axis ranges, in the group "ScatterPlot2D".
  void saveToBookmark(tavri::ms::MetaInformation& info);
  void restoreBookmark(tavri::ms::MetaInformation& info);

Q_SIGNALS:
  /// On every release of the left button, after the chart has finished its selection.
  void leftMouseButtonPressed();

public Q_SLOTS:
  /// Axes, then points and line, then the ellipses over them, all with the new width.
  void setLineWidth(int lineWidth) override;
  void onLeftButtonRelease(vtkObject*);

private:
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<QColor> colors_;
  std::vector<std::string> descriptions_;
  std::vector<double> linePoint1_;
  std::vector<double> linePoint2_;
  QString lineName_;
  std::vector<QColor> groupColors_;
  std::vector<std::vector<std::size_t>> groups_;
};
