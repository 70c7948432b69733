/*
 * Counts one value vector into bins and shows them as a bar plot, with a reference vector that
 * takes part in the range but not in the counts. Both setters store their values and call
 * recompute, which rebuilds range, counts, table and plot and ends by resetting the zoom. clear
 * removes only the plots: the vectors stay, and a later recompute draws them again.
 */
#include "src/VtkExtensions/Plots/HistogramPlot.h"

#include <vtkCommand.h>
#include <vtkContextMouseEvent.h>
#include <vtkContextScene.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPen.h>
#include <vtkPlot.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTable.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "src/VtkExtensions/Plots/ChartAxisRanges.h"
#include "src/VtkExtensions/vtkOwnChartXY.h"

HistogramPlot::HistogramPlot(QWidget* parent)
    : VtkPlotBase(parent), histogramChart_(vtkSmartPointer<vtkOwnChartXY>::New()) {
  getScene()->AddItem(histogramChart_);
  histogramChart_->SetActionToButton(vtkChart::PAN, vtkContextMouseEvent::RIGHT_BUTTON);
  histogramChart_->SetActionToButton(vtkChart::SELECT, vtkContextMouseEvent::LEFT_BUTTON);
}

HistogramPlot::~HistogramPlot() = default;

vtkOwnChartXY& HistogramPlot::getHistogramChart() const {
  return *histogramChart_;
}

void HistogramPlot::setData(const std::vector<double>& data) {
  if (data.empty()) return;
  data_ = data;
  recompute();
}

void HistogramPlot::setReferenceData(const std::vector<double>& reference) {
  reference_.clear();
  // The bars already drawn keep the range they were counted over until the next recompute.
  if (reference.empty()) return;
  reference_ = reference;
  recompute();
}

void HistogramPlot::recompute() {
  histogramChart_->ClearPlots();
  bool any = false;
  double lo = 0.0;
  double hi = 0.0;
  for (const auto* values : {&data_, &reference_}) {
    for (double v : *values) {
      // A single NaN or infinity would spoil the range for all bins. If no finite value is found,
      // lo and hi stay 0 and the plot gets empty bins.
      if (!std::isfinite(v)) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  // Dividing by 254 rather than 255 leaves the last bin to the maximum: for a range of 0 to 254
  // the width is 1, 3.7 falls into bin 3 and 254 into bin 254.
  const double width = (hi - lo) / (binCount - 1);
  std::array<double, binCount> counts{};
  for (double v : data_) {
    if (!std::isfinite(v)) continue;
    // Rounding may not carry the maximum beyond the last bin, nor anything below the first.
    const double position = width > 0 ? std::floor((v - lo) / width) : 0.0;
    // Clamped as a double before the cast, since converting a value outside int's range is
    // undefined.
    const int bin = static_cast<int>(std::clamp(position, 0.0, static_cast<double>(binCount - 1)));
    counts[static_cast<std::size_t>(bin)] += 1;
  }

  vtkNew<vtkTable> table;
  vtkNew<vtkDoubleArray> x;
  x->SetName("X-Axis");
  vtkNew<vtkFloatArray> y;
  y->SetName("Y-Axis");
  table->AddColumn(x);
  table->AddColumn(y);
  table->SetNumberOfRows(binCount);
  for (int i = 0; i < binCount; ++i) {
    // A bar stands at its bin's lower edge: with lo = 10 and width = 0.5, bin 4 is drawn at 12.
    x->SetValue(i, lo + i * width);
    y->SetValue(i, static_cast<float>(counts[static_cast<std::size_t>(i)]));
  }
  vtkPlot* bars = histogramChart_->AddPlot(vtkChart::BAR);
  bars->SetInputData(table, 0, 1);
  const auto red = static_cast<unsigned char>(color_.red());
  const auto green = static_cast<unsigned char>(color_.green());
  const auto blue = static_cast<unsigned char>(color_.blue());
  bars->SetColor(red, green, blue, 255);
  bars->SetTooltipLabelFormat("%i");
  // A bar plot's SetColor sets the fill, so the outline pen gets the same colour separately.
  bars->GetPen()->SetColor(red, green, blue, 255);
  resetZoom();
}

void HistogramPlot::clear() {
  histogramChart_->ClearPlots();
  repaintChart();
}

void HistogramPlot::resetZoom() {
  resetZoomOf(histogramChart_);
}

void HistogramPlot::setAxisTitle(const QString& title, int axis) {
  setAxisTitleOf(histogramChart_, title, axis);
}

void HistogramPlot::setTitle(const QString& title) {
  setTitleOf(histogramChart_, title);
}

void HistogramPlot::disableLeftButton() {
  // Removes every observer of these events from the interactor, not just the chart's, and nothing
  // in this class adds them back.
  interactor_->RemoveObservers(vtkCommand::LeftButtonPressEvent);
  interactor_->RemoveObservers(vtkCommand::LeftButtonReleaseEvent);
}

void HistogramPlot::saveToBookmark(tavri::ms::MetaInformation& info) {
  ChartAxisRanges::of(*histogramChart_).write(info, "HistogramPlot");
}

void HistogramPlot::restoreBookmark(tavri::ms::MetaInformation& info) {
  // Only the axis ranges come back, not the data. A later recompute resets the zoom and so
  // replaces them, which means the data has to be set before the bookmark is restored.
  ChartAxisRanges::read(info, "HistogramPlot", "HistogramPlot").applyTo(*histogramChart_);
  repaintChart();
}
