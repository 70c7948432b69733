/*
 * Draws curves in a chart from copies of the data kept in curves_. Adding a curve or changing the
 * line width goes through updatePlots, which throws away the existing plots, builds the chart
 * again from that list and repaints. Each curve gets one table, read by its line plot and, if
 * asked for, by a second plot of its points. Bookmarks carry the axis ranges and a picture, not
 * the curves' values.
 */
#include "src/VtkExtensions/Plots/LinePlot2D.h"

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCommand.h>
#include <vtkContextMouseEvent.h>
#include <vtkContextScene.h>
#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPlotPoints.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkStringArray.h>
#include <vtkTable.h>

#include "Common/VtkImageFiles.h"
#include "src/VtkExtensions/Plots/ChartAxisRanges.h"
#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"

LinePlot2D::LinePlot2D(QWidget* parent) : VtkPlotBase(parent), lineChart_(vtkSmartPointer<vtkOwnChartXY>::New()) {
  registerChart(lineChart_);
  getScene()->AddItem(lineChart_);
  lineChart_->SetActionToButton(vtkChart::PAN, vtkContextMouseEvent::RIGHT_BUTTON);
  lineChart_->SetActionToButton(vtkChart::SELECT, vtkContextMouseEvent::LEFT_BUTTON);
  lineChart_->SetShowLegend(false);
  // The base constructor has already set the interaction style, which listens on this interactor.
  // With the observers of both events removed, left clicks do not reach the style, so they do not
  // trigger the SELECT action above.
  interactor_->RemoveObservers(vtkCommand::LeftButtonPressEvent);
  interactor_->RemoveObservers(vtkCommand::LeftButtonReleaseEvent);
}

LinePlot2D::~LinePlot2D() = default;

void LinePlot2D::addCurve(const std::vector<double>& x, const std::vector<double>& y, const QString& name,
                          const QColor& color, int showPoints, const QStringList& toolTips) {
  if (x.size() != y.size() || x.empty()) return;
  curves_.push_back({x, y, name, toolTips, color, showPoints});
  updatePlots();
}

void LinePlot2D::clear() {
  lineChart_->ClearPlots();
  curves_.clear();
  repaintChart();
}

void LinePlot2D::setLineWidth(int lineWidth) {
  // The base stores the width first, because updatePlots reads it back through getLineWidth.
  VtkPlotBase::setLineWidth(lineWidth);
  updatePlots();
}

void LinePlot2D::updatePlots() {
  lineChart_->ClearPlots();
  const auto width = static_cast<float>(getLineWidth());
  for (const Curve& curve : curves_) {
    vtkNew<vtkTable> table;
    vtkNew<vtkDoubleArray> x;
    x->SetName("X-Axis");
    vtkNew<vtkDoubleArray> y;
    y->SetName(curve.name.toStdString().c_str());
    table->AddColumn(x);
    table->AddColumn(y);
    // Three points with two tips get none at all; the default empty list never matches, as
    // addCurve lets no empty curve in.
    const bool withToolTips = static_cast<std::size_t>(curve.toolTips.size()) == curve.x.size();
    vtkNew<vtkStringArray> toolTips;
    toolTips->SetName("Tooltips");
    if (withToolTips) table->AddColumn(toolTips);
    // Sizes the columns added so far, so the tool tips must join the table before this; SetValue
    // below allocates nothing.
    table->SetNumberOfRows(static_cast<vtkIdType>(curve.x.size()));
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      const auto row = static_cast<vtkIdType>(i);
      x->SetValue(row, curve.x[i]);
      y->SetValue(row, curve.y[i]);
      if (withToolTips) toolTips->SetValue(row, curve.toolTips[static_cast<int>(i)].toStdString());
    }
    const auto style = [&](vtkPlot* plot) {
      plot->SetInputData(table, 0, 1);
      plot->SetColor(static_cast<unsigned char>(curve.color.red()), static_cast<unsigned char>(curve.color.green()),
                     static_cast<unsigned char>(curve.color.blue()), 255);
      plot->SetWidth(width);
      plot->SetTooltipLabelFormat("%i");
      if (withToolTips) plot->SetIndexedLabels(toolTips);
    };
    style(lineChart_->AddPlot(vtkChart::LINE));
    if (curve.showPoints != 0) {
      vtkPlot* points = lineChart_->AddPlot(vtkChart::POINTS);
      style(points);
      vtkPlotPoints::SafeDownCast(points)->SetMarkerStyle(vtkPlotPoints::CROSS);
    }
  }
  repaintChart();
}

void LinePlot2D::saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  ChartAxisRanges::of(*lineChart_).write(info, "LinePlot2D");
  // The axis ranges are written even without a curve, the picture is not.
  if (curves_.empty()) return;
  const auto image = renderToImage(renderWidget_->width(), renderWidget_->height());
  saveVtkImageToObject(image, bookmark, QStringLiteral("png"));
}

void LinePlot2D::restoreBookmark(tavri::ms::MetaInformation& info) {
  ChartAxisRanges::read(info, "LinePlot2D", "LinePlot2D").applyTo(*lineChart_);
  repaintChart();
}
