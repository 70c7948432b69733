/*
 * Derives confidence ellipses from point clouds and draws them as line plots in its own chart.
 * addErrorEllipse only appends to the list; drawEllipses turns the whole list into plots. It adds
 * plots and removes none, so the lines of earlier calls stay until the chart is cleared.
 */
#include "src/VtkExtensions/Plots/EllipsePlot.h"

#include <vtkContextScene.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPlot.h>
#include <vtkTable.h>

#include <algorithm>
#include <cmath>

#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/math/SampleCovariance.h"
#include "tavri/math/SymmetricEigen2.h"

namespace {

constexpr int ellipsePlotOutlinePoints = 64;

// Near the square roots of the chi-square quantiles of two degrees of freedom, as the plots
// have always drawn them.
struct EllipsePlotScale {
  float factor;
  const char* prefix;
};

// Indexed by type - 1, so the order has to follow EllipseType: ELLIPSE_95 is 2 and takes the entry
// with 2.4477.
const EllipsePlotScale ellipsePlotScales[] = {
    {1.1789f, "50% error ellipse "}, {2.4477f, "95% error ellipse "}, {3.0347f, "99% error ellipse "}};

}  // namespace

EllipsePlot::EllipsePlot(QWidget* parent) : VtkPlotBase(parent), ellipseChart_(vtkSmartPointer<vtkOwnChartXY>::New()) {
  registerChart(ellipseChart_);
  getScene()->AddItem(ellipseChart_);
}

EllipsePlot::~EllipsePlot() = default;

vtkOwnChartXY& EllipsePlot::chart() const {
  return *ellipseChart_;
}

void EllipsePlot::addErrorEllipse(const std::vector<double>& x, const std::vector<double>& y, int type,
                                  const QString& name, const QColor& color) {
  // A sample covariance needs at least two points, and the type limits keep the table index within
  // 0 to 2.
  if (x.size() != y.size() || x.size() < 2 || type < ELLIPSE_50 || type > ELLIPSE_99) return;
  const EllipsePlotScale& scale = ellipsePlotScales[type - 1];
  const auto covariance = tavri::math::SampleCovariance::of(x, y);
  if (!std::isfinite(covariance.xx_) || !std::isfinite(covariance.xy_) || !std::isfinite(covariance.yy_)) return;
  const auto eigen = tavri::math::SymmetricEigen2::of(covariance.xx_, covariance.xy_, covariance.yy_);
  // Index 1 is used as the major axis and index 0 as the minor one, which relies on the
  // eigenvalues coming in ascending order.
  const auto& major = eigen.vectors_[1];
  float angle = static_cast<float>(std::atan2(major[1], major[0]));
  // atan2 returns negative angles for vectors below the x axis; a full turn is added, so (0, -1)
  // gives 4.7124 instead of -1.5708.
  if (angle < 0) angle += 6.28318530718f;
  // A covariance has no negative eigenvalue; rounding may leave a tiny one.
  const float a = std::sqrt(static_cast<float>(std::max(eigen.values_[1], 0.0))) * scale.factor;
  // Each semi-axis is the standard deviation along its eigenvector times the factor: eigenvalues 4
  // and 1 at 95% give a = 4.8954 and b = 2.4477.
  const float b = std::sqrt(static_cast<float>(std::max(eigen.values_[0], 0.0))) * scale.factor;
  Ellipse ellipse(static_cast<float>(covariance.meanX_), static_cast<float>(covariance.meanY_), a, b, angle, color);
  ellipse.setName(scale.prefix + name.toStdString());
  ellipses_.push_back(std::move(ellipse));
}

void EllipsePlot::clearEllipses() {
  ellipses_.clear();
}

void EllipsePlot::drawEllipses() {
  const auto width = static_cast<float>(getLineWidth());
  for (const Ellipse& ellipse : ellipses_) {
    auto points = ellipse.outlinePoints(ellipsePlotOutlinePoints);
    // The outline comes back open, so its first point is repeated to close the line.
    points.push_back(points.front());
    vtkNew<vtkTable> table;
    vtkNew<vtkFloatArray> x;
    x->SetName("Ellipse-X-Axis");
    vtkNew<vtkFloatArray> y;
    y->SetName("Ellipse-Y-Axis");
    table->AddColumn(x);
    table->AddColumn(y);
    // Sizes both columns at once, so it has to follow AddColumn and precede the SetValue calls,
    // which do not grow an array.
    table->SetNumberOfRows(static_cast<vtkIdType>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      x->SetValue(static_cast<vtkIdType>(i), points[i].first);
      y->SetValue(static_cast<vtkIdType>(i), points[i].second);
    }
    vtkPlot* line = ellipseChart_->AddPlot(vtkChart::LINE);
    line->SetInputData(table, 0, 1);
    line->SetTooltipLabelFormat(ellipse.name());
    const QColor& color = ellipse.color();
    line->SetColor(color.redF(), color.greenF(), color.blueF());
    line->SetWidth(width);
  }
  ellipseChart_->SetShowLegend(false);
  repaintChart();
}

void EllipsePlot::setLineWidth(int lineWidth) {
  // The base runs first, because drawEllipses reads the width back through getLineWidth.
  VtkPlotBase::setLineWidth(lineWidth);
  drawEllipses();
}
