/*
 * Draws the explained variance of a component analysis as bars with a cumulative curve over them.
 * A change of analysis, line width or wanted visibility ends in the same rebuild, which drops the
 * old plots and, given variances, fills a fresh table and plots it. components_ carries the bar
 * count from the rebuild to the tick labelling; a resize repeats only the labelling, because just
 * the label spacing depends on the width. A count of 0 marks a chart without bars.
 */
#include "src/ViewManager/Views/ScoresLoadingsPlot/VarianceBarPlot.h"

#include <vtkAxis.h>
#include <vtkChartXY.h>
#include <vtkCommand.h>
#include <vtkContextScene.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPlot.h>
#include <vtkPlotPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkStringArray.h>
#include <vtkTable.h>
#include <vtkTextProperty.h>
#include <vtkTextRenderer.h>

#include <QResizeEvent>

#include <QVTKOpenGLNativeWidget.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/TavriLabModel.h"

VarianceBarPlot::VarianceBarPlot(QWidget* parent) : VtkPlotBase(parent), barChart_(vtkSmartPointer<vtkChartXY>::New()) {
  registerChart(barChart_);
  getScene()->AddItem(barChart_);
  // The bars neither zoom, pan nor select.
  for (const unsigned long event :
       {vtkCommand::MouseWheelForwardEvent, vtkCommand::MouseWheelBackwardEvent, vtkCommand::LeftButtonPressEvent,
        vtkCommand::LeftButtonReleaseEvent, vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent,
        vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent}) {
    // This drops the event's observers whoever added them, so it must follow the base constructor;
    // an observer added later would be live again. Mouse moves are not in the list.
    interactor_->RemoveObservers(event);
  }
}

VarianceBarPlot::~VarianceBarPlot() = default;

vtkChartXY& VarianceBarPlot::getBarChart() const {
  return *barChart_;
}

// Connections to the former model are cut first, so setting a model twice does not rebuild twice
// per signal. A null model only detaches and returns before any rebuild.
void VarianceBarPlot::setModel(ComponentAnalysisModel* model) {
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  model_ = model;
  if (!model_) return;
  connections_.push_back(connect(model_, &ComponentAnalysisModel::componentAnalysisChanged, this,
                                 &VarianceBarPlot::onComponentAnalysisChanged));
  TavriLabModel* application = model_->getModel();
  connections_.push_back(
      connect(application, &TavriLabModel::plotterLineWidthChanged, this, &VarianceBarPlot::setLineWidth));
  connections_.push_back(
      connect(application, &TavriLabModel::plotterFontSizeChanged, this, &VarianceBarPlot::setFontSize));
  // Also draws the bars for the new model, since setLineWidth ends in a rebuild.
  setLineWidth(application->getPlotterLineWidth());
}

void VarianceBarPlot::setShown(bool shown) {
  shown_ = shown;
  onComponentAnalysisChanged();
}

// Plots receive their width only when build creates them, so a new width needs a rebuild.
void VarianceBarPlot::setLineWidth(int lineWidth) {
  VtkPlotBase::setLineWidth(lineWidth);
  onComponentAnalysisChanged();
}

void VarianceBarPlot::resizeEvent(QResizeEvent* event) {
  VtkPlotBase::resizeEvent(event);
  if (components_ > 0) {
    labelTicks();
    repaintChart();
  }
}

// components_ goes to 0 before build, which may give up early; a later resize then labels no ticks
// for bars that are gone. Without an analysis the plots are cleared but the visibility stays as it
// was.
void VarianceBarPlot::onComponentAnalysisChanged() {
  barChart_->ClearPlots();
  components_ = 0;
  if (model_ && model_->getComponentAnalysis()) {
    const std::vector<double>& variances = model_->getLatent();
    setVisible(!variances.empty() && shown_);
    if (!variances.empty()) build(variances);
  }
  repaintChart();
}

// Variances 6, 3 and 1 sum to 10, giving bars of 60, 30 and 10 percent and a cumulative curve of
// 60, 90 and 100. A zero sum returns before the division, with components_ still 0.
void VarianceBarPlot::build(const std::vector<double>& variances) {
  setAxisTitle(QStringLiteral("Component"), 0);
  setAxisTitle(QStringLiteral("Percentage Explained"), 1);
  const double sum = std::accumulate(variances.begin(), variances.end(), 0.0);
  // Nothing explains anything of data without variance.
  if (!(sum != 0.0)) return;
  const auto n = static_cast<vtkIdType>(variances.size());
  vtkNew<vtkTable> table;
  vtkNew<vtkIntArray> components;
  components->SetName("Components");
  vtkNew<vtkFloatArray> percentages;
  percentages->SetName("Variances");
  vtkNew<vtkFloatArray> cumulative;
  cumulative->SetName("CumSum");
  table->AddColumn(components);
  table->AddColumn(percentages);
  table->AddColumn(cumulative);
  table->SetNumberOfRows(n);
  double total = 0;
  for (vtkIdType i = 0; i < n; ++i) {
    const double p = variances[static_cast<std::size_t>(i)] / sum * 100;
    total += p;
    components->SetValue(i, static_cast<int>(i + 1));
    percentages->SetValue(i, static_cast<float>(p));
    cumulative->SetValue(i, static_cast<float>(total));
  }
  const auto width = static_cast<float>(getLineWidth());
  const struct {
    int type;
    int column;
    const char* tooltip;
  } plots[] = {{vtkChart::BAR, 1, "Component %x explains %y% of the data"},
               {vtkChart::LINE, 2, " "},
               {vtkChart::POINTS, 2, "The first %x components explain %y% of the data"}};
  for (const auto& p : plots) {
    // A line needs two points.
    if (p.type == vtkChart::LINE && n < 2) continue;
    vtkPlot* plot = barChart_->AddPlot(p.type);
    // Column 0, the component number from 1, is x for each plot; the line and its markers share
    // the cumulative column.
    plot->SetInputData(table, 0, p.column);
    plot->SetColor(0, 0, 255, 255);
    plot->SetTooltipLabelFormat(p.tooltip);
    plot->SetWidth(width);
    if (p.type != vtkChart::LINE) plot->SetTooltipPrecision(4);
    if (p.type == vtkChart::POINTS) vtkPlotPoints::SafeDownCast(plot)->SetMarkerStyle(vtkPlotPoints::CIRCLE);
  }
  vtkAxis* x = barChart_->GetAxis(vtkAxis::BOTTOM);
  components_ = static_cast<int>(n);
  labelTicks();
  x->SetBehavior(vtkAxis::FIXED);
  // One unit is left free at either end so that the outer bars fit: three components give the
  // range 0 to 4.
  x->SetRange(0, static_cast<double>(n + 1));
  barChart_->GetAxis(vtkAxis::LEFT)->SetBehavior(vtkAxis::AUTO);
}

// Picks the smallest step from 1, 2, 5, 10, 20, 50 and so on whose labels fit. With 99 components
// on a 400 pixel axis a tick gets 4 pixels; if a label needs 22, step 5 gives only 20, so step 10
// is taken.
void VarianceBarPlot::labelTicks() {
  // A tick per component; labels only every step-th, so that they never run into each other.
  vtkAxis* x = barChart_->GetAxis(vtkAxis::BOTTOM);
  const int n = components_;
  const std::string widest = std::to_string(n);
  double labelWidth = 0.6 * x->GetLabelProperties()->GetFontSize() * static_cast<double>(widest.size());
  int box[4] = {0, 0, 0, 0};
  vtkTextRenderer* text = vtkTextRenderer::GetInstance();
  const int dpi = getRenderWidget()->renderWindow() ? getRenderWidget()->renderWindow()->GetDPI() : 72;
  if (text && text->GetBoundingBox(x->GetLabelProperties(), widest, box, dpi)) labelWidth = box[1] - box[0] + 1;
  // The axis spans the chart less its borders, the left one with the percentages and their title.
  const double axisLength = 0.8 * getRenderWidget()->width() * getRenderWidget()->devicePixelRatioF();
  const double perTick = axisLength / static_cast<double>(n + 1);
  const double needed = 1.5 * labelWidth + 4;
  int step = 1;
  // The bound on scale ends the search when nothing fits, as with a width of 0. The step may then
  // exceed n, and no tick is labelled.
  for (int scale = 1; step * perTick < needed && scale <= n; scale *= 10) {
    for (const int each : {1, 2, 5}) {
      step = each * scale;
      if (step * perTick >= needed) break;
    }
  }
  vtkNew<vtkDoubleArray> ticks;
  vtkNew<vtkStringArray> labels;
  for (int i = 1; i <= n; ++i) {
    ticks->InsertNextValue(static_cast<double>(i));
    labels->InsertNextValue(step == 1 || i % step == 0 ? std::to_string(i) : std::string());
  }
  x->SetCustomTickPositions(ticks, labels);
}
