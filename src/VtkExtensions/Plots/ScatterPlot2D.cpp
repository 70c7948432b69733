/*
 * Shows points as one plot per colour and translates chart selections back to point indices. x_,
 * y_, colors_ and descriptions_ run in parallel, and setData comes first because colours and
 * descriptions are checked against the number of points. The setters store their input and call
 * redraw, which sorts the point indices into groups_ and adds one plot for each group, then the
 * line. getSelectedIndices relies on that order: plot number g belongs to groups_[g].
 */
#include "src/VtkExtensions/Plots/ScatterPlot2D.h"

#include <vtkCommand.h>
#include <vtkContextInteractorStyle.h>
#include <vtkContextMouseEvent.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPlotPoints.h>
#include <vtkStringArray.h>
#include <vtkTable.h>

#include <unordered_map>

#include "src/VtkExtensions/Plots/ChartAxisRanges.h"
#include "src/VtkExtensions/vtkOwnChartXY.h"

ScatterPlot2D::ScatterPlot2D(QWidget* parent) : EllipsePlot(parent) {
  chart().SetActionToButton(vtkChart::PAN, vtkContextMouseEvent::RIGHT_BUTTON);
  chart().SetActionToButton(vtkChart::SELECT, vtkContextMouseEvent::LEFT_BUTTON);
  // Once the style has this observer it no longer handles the release itself; onLeftButtonRelease
  // has to pass it on.
  connections_->Connect(interactionStyle_, vtkCommand::LeftButtonReleaseEvent, this,
                        SLOT(onLeftButtonRelease(vtkObject*)));
}

ScatterPlot2D::~ScatterPlot2D() = default;

void ScatterPlot2D::setData(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size() || x.empty()) return;
  // With the same number of points as before, the stored colours and descriptions stay in use;
  // with another number, redraw turns all points blue and leaves the descriptions out.
  x_ = x;
  y_ = y;
  redraw();
}

void ScatterPlot2D::setColors(const std::vector<QColor>& colors) {
  if (colors.size() != x_.size() || colors.empty()) return;
  colors_ = colors;
  redraw();
}

void ScatterPlot2D::setDescriptions(const std::vector<std::string>& descriptions) {
  if (descriptions.size() != x_.size() || descriptions.empty()) return;
  descriptions_ = descriptions;
  redraw();
}

void ScatterPlot2D::setLine(const std::vector<double>& point1, const std::vector<double>& point2,
                            const QString& name) {
  // Emptied before the check, so points of the wrong length leave no line stored. Both are filled
  // together, which lets redraw test linePoint1_ alone.
  linePoint1_.clear();
  linePoint2_.clear();
  lineName_ = name;
  if (point1.size() != 2 || point2.size() != 2) return;
  linePoint1_ = point1;
  linePoint2_ = point2;
  redraw();
}

void ScatterPlot2D::redraw() {
  const std::size_t n = x_.size();
  // Without points nothing is drawn, a stored line included.
  if (n == 0) return;
  if (colors_.size() != n) colors_.assign(n, QColor(0, 0, 255, 255));
  groupColors_.clear();
  groups_.clear();
  std::unordered_map<QRgb, std::size_t> groupOfColor;
  for (std::size_t i = 0; i < n; ++i) {
    const QRgb key = colors_[i].rgba();
    // emplace offers the next free group number and keeps the old one if the colour is known: red,
    // blue, red gives groups {0, 2} and {1}. The key includes alpha, so colours that differ only
    // there form separate groups although both are drawn opaque.
    const auto [place, added] = groupOfColor.emplace(key, groups_.size());
    if (added) {
      groupColors_.push_back(colors_[i]);
      groups_.emplace_back();
    }
    groups_[place->second].push_back(i);
  }
  const bool described = descriptions_.size() == n;
  const auto width = static_cast<float>(getLineWidth());

  chart().ClearPlots();
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const auto& members = groups_[g];
    vtkNew<vtkTable> table;
    vtkNew<vtkFloatArray> x;
    x->SetName("X-Axis");
    vtkNew<vtkFloatArray> y;
    y->SetName("Points");
    vtkNew<vtkStringArray> descriptions;
    descriptions->SetName("Desc");
    table->AddColumn(x);
    table->AddColumn(y);
    if (described) table->AddColumn(descriptions);
    table->SetNumberOfRows(static_cast<vtkIdType>(members.size()));
    for (std::size_t row = 0; row < members.size(); ++row) {
      const auto r = static_cast<vtkIdType>(row);
      // Narrowed to float for the chart only; getX and getY still return the doubles.
      x->SetValue(r, static_cast<float>(x_[members[row]]));
      y->SetValue(r, static_cast<float>(y_[members[row]]));
      if (described) descriptions->SetValue(r, descriptions_[members[row]]);
    }
    vtkPlot* points = chart().AddPlot(vtkChart::POINTS);
    points->SetInputData(table, 0, 1);
    if (described) points->SetIndexedLabels(descriptions);
    points->SetTooltipLabelFormat("%i");
    const QColor& color = groupColors_[g];
    points->SetColor(static_cast<unsigned char>(color.red()), static_cast<unsigned char>(color.green()),
                     static_cast<unsigned char>(color.blue()), 255);
    points->SetWidth(width);
    vtkPlotPoints::SafeDownCast(points)->SetMarkerStyle(vtkPlotPoints::CROSS);
  }

  // Added after the groups, so that their plots keep the numbers from 0 on.
  if (linePoint1_.size() == 2) {
    vtkNew<vtkTable> table;
    vtkNew<vtkFloatArray> x;
    x->SetName("X-Axis");
    vtkNew<vtkFloatArray> y;
    y->SetName(lineName_.toStdString().c_str());
    vtkNew<vtkStringArray> descriptions;
    descriptions->SetName("Desc");
    table->AddColumn(x);
    table->AddColumn(y);
    table->AddColumn(descriptions);
    table->SetNumberOfRows(2);
    for (vtkIdType row = 0; row < 2; ++row) {
      const auto& point = row == 0 ? linePoint1_ : linePoint2_;
      x->SetValue(row, static_cast<float>(point[0]));
      y->SetValue(row, static_cast<float>(point[1]));
      descriptions->SetValue(row, lineName_.toStdString());
    }
    vtkPlot* line = chart().AddPlot(vtkChart::LINE);
    line->SetInputData(table, 0, 1);
    line->SetTooltipLabelFormat("%i");
    line->SetIndexedLabels(descriptions);
    line->SetColor(255, 0, 0, 255);
    line->SetWidth(width);
    chart().SetShowLegend(false);
  }
  repaintChart();
}

std::vector<std::size_t> ScatterPlot2D::getSelectedIndices() const {
  std::vector<std::size_t> indices;
  // Leaves out the plots after the groups, such as the line, whose rows do not stand for points.
  const std::size_t plots = std::min(static_cast<std::size_t>(chart().GetNumberOfPlots()), groups_.size());
  for (std::size_t p = 0; p < plots; ++p) {
    vtkIdTypeArray* selection = chart().GetPlot(static_cast<vtkIdType>(p))->GetSelection();
    if (!selection) continue;
    const auto& members = groups_[p];
    for (vtkIdType k = 0; k < selection->GetNumberOfTuples(); ++k) {
      const vtkIdType row = selection->GetValue(k);
      // A row counts within its group: with groups {0, 2} and {1}, row 1 of plot 0 is point 2.
      if (row >= 0 && static_cast<std::size_t>(row) < members.size()) indices.push_back(members[static_cast<std::size_t>(row)]);
    }
  }
  return indices;
}

void ScatterPlot2D::clear() {
  clearEllipses();
  // The points go as well: a later redraw (a new line width) must not bring them back.
  x_.clear();
  y_.clear();
  colors_.clear();
  descriptions_.clear();
  linePoint1_.clear();
  linePoint2_.clear();
  // redraw returns early without points and would leave the old groups standing.
  groupColors_.clear();
  groups_.clear();
  chart().ClearPlots();
  repaintChart();
}

void ScatterPlot2D::setLineWidth(int lineWidth) {
  // The width is stored before redraw reads it, and the ellipses come last because redraw empties
  // the chart without putting them back.
  VtkPlotBase::setLineWidth(lineWidth);
  redraw();
  drawEllipses();
}

void ScatterPlot2D::onLeftButtonRelease(vtkObject*) {
  // Ends the selection before the signal goes out, so a slot calling getSelectedIndices gets the
  // new one.
  interactionStyle_->OnLeftButtonUp();
  Q_EMIT leftMouseButtonPressed();
}

void ScatterPlot2D::saveToBookmark(tavri::ms::MetaInformation& info) {
  ChartAxisRanges::of(chart()).write(info, "ScatterPlot2D");
}

void ScatterPlot2D::restoreBookmark(tavri::ms::MetaInformation& info) {
  ChartAxisRanges::read(info, "ScatterPlot2D", "ScatterPlot2D").applyTo(chart());
  repaintChart();
}
